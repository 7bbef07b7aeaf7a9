#pragma once
// The window's feedback for widget tests of the whole window (test_shell, test_windowhost,
// test_designscreen), and the start of the window they share.

#include <QStringList>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "shell/form1.h"
#include "shell/widgetfeedback.h"

namespace tav {

// Answers the boxes and dialogs from queues and records what was shown; never sleeps. The busy
// box stays the real one.
class ScriptedFeedback : public WidgetFeedback {
  public:
    using WidgetFeedback::WidgetFeedback;
    void showmess(const QString& t) override { messages << t; }
    void information(const QString& t) override { messages << t; }
    void warning(const QString& t) override { messages << t; }
    void errorBox(const QString& t) override { messages << t; }
    bool confirm(const QString& t) override {
        messages << t;
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void pause(int ms) override {
        pauses.push_back(ms);
        if (duringPause) duringPause(ms);
    }
    bool fileDialog(bool, const QString&, const QString&, const QString&,
                    QString& chosen) override {
        if (paths.empty() || paths.front().isEmpty()) {
            if (!paths.empty()) paths.pop_front();
            return false;
        }
        chosen = paths.front();
        paths.pop_front();
        return true;
    }
    QStringList messages;
    std::deque<bool> answers;
    std::deque<QString> paths;
    std::vector<int> pauses;
    std::function<void(int ms)> duringPause;  // what happens while the program would sleep
};

// Makes the window as the program does, with scripted feedback (handed out through `feedback`
// when given), shows it and waits for its first activation to end; false when it never does.
inline bool startScriptedWindow(std::unique_ptr<TForm1>& window, const QString& document = {},
                                ScriptedFeedback** feedback = nullptr) {
    window = std::make_unique<TForm1>(document, [feedback](QWidget* owner) {
        auto fb = std::make_unique<ScriptedFeedback>(owner);
        if (feedback) *feedback = fb.get();
        return fb;
    });
    window->show();
    return QTest::qWaitForWindowExposed(window.get()) &&
           QTest::qWaitFor([&window] { return window->firstActivationDone(); });
}

}  // namespace tav
