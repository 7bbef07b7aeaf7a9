#pragma once
// UserFeedback over widgets: message boxes with the program's title and the main window as
// parent, the busy box with its progress bar, the wait cursor, the file dialogs and the fixed
// pauses. Widget tests derive from it to answer the boxes and skip the sleeping.

#include <QElapsedTimer>

#include "feedback/userfeedback.h"

class QWidget;

namespace tav {

class BusyBox;

// A "text|pattern|text|pattern" filter as Qt's file dialogs take it ("text(pattern);;...").
QString qtFileFilter(const QString& filter);

class WidgetFeedback : public UserFeedback {
  public:
    explicit WidgetFeedback(QWidget* owner);
    // The busy box shown by setBusyText / busyOn / busyOff and the progress calls; until one
    // is given those calls change nothing.
    void setBusyBox(BusyBox* box) { box_ = box; }

    void showmess(const QString& text) override;
    void information(const QString& text) override;
    void warning(const QString& text) override;
    bool confirm(const QString& text) override;
    void errorBox(const QString& text) override;
    void setBusyText(const QString& text) override;
    void busyOn() override;
    void busyOff() override;
    void progressStart(int maximum) override;
    void progressStep() override;
    void progressHide() override;
    void hourglass(bool on) override;
    void pause(int ms) override;
    bool fileDialog(bool save, const QString& filter, const QString& defaultExt,
                    const QString& initialPath, QString& chosenPath) override;

  protected:
    QWidget* owner() const { return owner_; }

  private:
    // Paints the box at once: the work that follows runs on this thread without returning to
    // the event loop.
    void repaintBox();

    QWidget* owner_;
    BusyBox* box_ = nullptr;
    QElapsedTimer sinceTextPaint_;  // since the box's text was last painted at once
};

}  // namespace tav
