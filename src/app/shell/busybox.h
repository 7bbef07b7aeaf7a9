#pragma once
// The busy box `GridSet`: a grey panel with bold text, centred on the main window, with the
// progress bar `PBar` inside `PanelPBar` for counted work. Hidden unless work is running. It
// stands in a holder of its own, a child of the window (see busybox.cpp).

#include <QFrame>

class QProgressBar;

namespace tav {

class CachedTextLabel;

class BusyBox : public QFrame {
    Q_OBJECT
  public:
    // A box over `window` (none: a box of its own, for tests).
    explicit BusyBox(QWidget* window);

    void setText(const QString& text);
    QString text() const;
    QFont textFont() const;
    // Paints the text or the progress bar at once, and nothing else of the box: what a step
    // of counted work changes.
    void repaintText();
    // Has the text painted when the event loop next runs.
    void updateText();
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

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void placeParts();

    QWidget* holder_ = nullptr;
    CachedTextLabel* label_;
    QWidget* barPanel_;
    QProgressBar* bar_;
};

}  // namespace tav
