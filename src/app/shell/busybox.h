#pragma once
// The busy box `GridSet`: a grey panel with bold text, centred on the main window, with the
// progress bar `PBar` inside `PanelPBar` for counted work. Hidden unless work is running. It
// stands in a holder of its own, a child of the window (see busybox.cpp).

#include <QFrame>

#include "shell/lookpictures.h"

class QLabel;
class QProgressBar;

namespace tav {

class BusyBox : public QFrame {
    Q_OBJECT
  public:
    // A box over `window` (none: a box of its own, for tests).
    explicit BusyBox(QWidget* window);

    void setText(const QString& text);
    // Takes `text` as the next step of the text shown (the dots of a load step once per item):
    // it is painted where the text changed, and given to the label, for screen readers and
    // scripts, when the event loop next paints the box or the box is hidden. They cannot ask
    // for it before the loop runs.
    void stepText(const QString& text);
    QString text() const;
    QFont textFont() const;
    // Paints the text at once where the last change of text changed the box (where the old
    // text stood and the new one stands), and nothing else of it: what a step of counted work
    // changes.
    void repaintText();
    void repaintProgress();
    QProgressBar* progressBar() const { return bar_; }
    // The progress bar `PBar`: shown from 0 of `maximum`, one step on, hidden again.
    void startProgress(int maximum);
    void stepProgress();
    void hideProgress();
    // Keeps the box at its size and centred on its window (integer halves).
    void centre();
    // Where the box stands in its window, and the box put above the window's other parts.
    QPoint placeInWindow() const;
    void bringToFront();

    // How many distinct pictures of the box have been drawn so far.
    int picturesDrawn() const { return pictures_.drawn(); }

  protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    // One look of the box: its grey, its frame and its text where the label stands.
    struct Look {
        QString text;
        QFont font;
        QRect textRect;
        QSize size;
        qreal ratio = 0;
        bool enabled = false;
        bool operator==(const Look& o) const = default;
    };
    void placeParts();
    // Takes `text` and notes where the change of text changes the box.
    void takeText(const QString& text);
    // Gives the label the text the box holds.
    void updateLabel();
    // Where `text` stands in the box, with room for the ink beyond its letters' advance.
    QRect textArea(const QString& text);

    QWidget* holder_ = nullptr;
    QLabel* label_;
    QWidget* barPanel_;
    QProgressBar* bar_;
    LookPictures<Look> pictures_;
    QString text_;        // what the box says; its label follows it (see stepText)
    QRegion textChange_;  // where the last change of text changed the box
    // A text where the label stands; the areas of the last few (measuring one lays it out).
    struct PlacedText {
        QString text;
        QRect at;
        bool operator==(const PlacedText& o) const = default;
    };
    RecentValues<PlacedText, QRect> areas_;
};

}  // namespace tav
