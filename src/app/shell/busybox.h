#pragma once
// The busy box `GridSet`: a grey panel with bold text, centred on the main window, with the
// progress bar `PBar` inside `PanelPBar` for counted work. Hidden unless work is running.

#include <QFrame>

class QLabel;
class QProgressBar;

namespace tav {

class BusyBox : public QFrame {
    Q_OBJECT
  public:
    explicit BusyBox(QWidget* parent);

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
    // Keeps the box at its size and centred on its parent (integer halves).
    void centre();

  private:
    QLabel* label_;
    QWidget* barPanel_;
    QProgressBar* bar_;
};

}  // namespace tav
