#pragma once
// The one way core talks to the user: message boxes, the busy box with its progress bar,
// the hourglass cursor, file dialogs and the fixed pauses. The app implements it over widgets;
// tests and headless commands use RecordingFeedback, which records everything and never sleeps.

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace tav {

class UserFeedback {
  public:
    virtual ~UserFeedback() = default;

    // Plain message box with a single OK button.
    virtual void showmess(const QString& text) = 0;
    // Information / warning boxes with an OK button, and a Yes/No question (true = Yes).
    virtual void information(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual bool confirm(const QString& text) = 0;
    // The framework-level error box (an error the original reported through its runtime).
    virtual void errorBox(const QString& text) = 0;

    // Busy box `GridSet`: set its text, show it (`GridSetOn`), hide it.
    virtual void setBusyText(const QString& text) = 0;
    virtual void busyOn() = 0;
    virtual void busyOff() = 0;
    // Progress bar `PBar` of the busy box.
    virtual void progressStart(int maximum) = 0;
    virtual void progressStep() = 0;
    virtual void progressHide() = 0;

    // Hourglass cursor: push with true, pop with false.
    virtual void hourglass(bool on) = 0;

    // A fixed pause of the behaviour (start-up, page moves, busy-mark waits), in milliseconds.
    virtual void pause(int ms) = 0;

    // Common open/save dialog. filter is "text|pattern|text|pattern"; defaultExt without dot.
    // Returns true and the chosen path when the user confirmed.
    virtual bool fileDialog(bool save, const QString& filter, const QString& defaultExt,
                            const QString& initialPath, QString& chosenPath) = 0;
};

// Records every call; answers questions and dialogs from queues set up by the caller.
class RecordingFeedback : public UserFeedback {
  public:
    struct Event {
        QString kind;  // "showmess", "information", "warning", "confirm", "error", "busyText",
                       // "busyOn", "busyOff", "progressStart", "progressStep", "progressHide",
                       // "hourglassOn", "hourglassOff", "pause", "dialog"
        QString text;
        int value = 0;
    };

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

    // Every message box text (showmess, information, warning, confirm, error), in order.
    QStringList messages() const;
    bool shown(const QString& text) const { return messages().contains(text); }
    int count(const QString& kind) const;
    int totalPauseMs() const;
    void clear() { events.clear(); }

    std::vector<Event> events;
    bool busyVisible = false;
    int hourglassDepth = 0;
    std::deque<bool> confirmAnswers;    // empty: answer Yes
    std::deque<QString> dialogAnswers;  // empty string entry or empty queue: cancelled
};

}  // namespace tav
