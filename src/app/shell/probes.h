#pragma once
// Hooks for benchmarks and process tests of the real program, each switched on by an
// environment variable and inactive otherwise:
//
//   TAV_READY_REPORT=1     when the window becomes interactive (the first activation has
//                          finished: the restore's steps, the document of the command line,
//                          the navigator, the photo screen; and the event loop waits for the
//                          first time after it), print on stdout one line
//                            tav-ready t_ns=<T> main_ns=<M> loop_ns=<L> paused_ms=<P>
//                                      stall_ms=<S>
//                          T, M, L: CLOCK_MONOTONIC (std::chrono::steady_clock) in ns at that
//                          moment, at the entry of main and when the event loop started; P:
//                          the fixed pauses slept so far; S: the longest stall of the event
//                          loop since it started, pauses excluded (-1 without the stall probe).
//   TAV_STALL_PROBE=1      a 1 ms timer on the user-interface thread records the longest gap
//                          between its ticks, less the fixed pauses slept within the gap.
//   TAV_STALL_TRACE=MS     with the stall probe: every gap longer than MS milliseconds is
//                          printed as it ends, "stall <S> ms at <A> ms" (A: the gap's start,
//                          counted from the start of the event loop), to find what stalls.
//   TAV_TEST_SCRIPT=FILE   once interactive, run the edits of FILE one a line, each from the
//                          event loop: "addphoto PATH" (add to the photo list as the picker
//                          does), "design" (the design tab), "drop ROW X Y" (photo strip row
//                          onto the canvas at pixel X, Y), "page P SIDE" (the navigator's page
//                          change to page index P, side 1 or 2), "navigator" (the navigator's
//                          rebuild of a book type change: every page loaded for its thumbnail),
//                          "key SEQUENCE" (a key press to the canvas, e.g. "key Right"), "wait MS".
//                          Each prints
//                            step <n> begin <line>
//                            step <n> done ok|failed t_ns=<T>
//                            step <n> stall_ms=<S> paused_ms=<P>
//                          (T as above; S: the longest stall from the step's start until the
//                          loop has painted after it; P: the pauses slept in that time) and
//                          the script ends with "script done t_ns=<T> paused_ms=<P>". The
//                          steps run one after the other with a turn of the event loop
//                          between them.
//   TAV_EXIT_WHEN_READY=1  end at once once interactive and the script (if any) has run: the
//                          process leaves without the normal end, as a crash would, so the
//                          work folder stays for the next start.
//
// While any of them is set, messages and questions go to stdout ("message <text>"; a question
// is answered No, a file dialog cancelled) instead of boxes nobody would answer.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "shell/widgetfeedback.h"

class QTimer;

namespace tav {

class TForm1;

struct ProbeSettings {
    bool readyReport = false;
    bool stallProbe = false;
    int stallTraceMs = 0;  // 0: no trace
    bool exitWhenReady = false;
    QString script;

    static ProbeSettings fromEnvironment();
    bool any() const { return readyReport || stallProbe || exitWhenReady || !script.isEmpty(); }
};

// Monotonic nanoseconds, the clock the lines above print.
qint64 monotonicNs();

// The window's feedback with the pauses counted and the boxes turned into stdout lines.
class ProbeFeedback : public WidgetFeedback {
  public:
    explicit ProbeFeedback(QWidget* owner) : WidgetFeedback(owner) {}
    void showmess(const QString& text) override;
    void information(const QString& text) override;
    void warning(const QString& text) override;
    bool confirm(const QString& text) override;
    void errorBox(const QString& text) override;
    void pause(int ms) override;
    bool fileDialog(bool save, const QString& filter, const QString& defaultExt,
                    const QString& initialPath, QString& chosenPath) override;

    // Nanoseconds slept in fixed pauses since the start of the process.
    static qint64 pausedNs();
};

// The hooks at work for one window: the stall probe, the ready report, the script.
class ProbeSession : public QObject {
  public:
    // Installs the hooks of `settings` on the window, before its first activation; mainNs is
    // monotonicNs() at the entry of main. The window outlives the session.
    ProbeSession(const ProbeSettings& settings, TForm1& window, qint64 mainNs);
    ~ProbeSession() override;

    // Called when the event loop starts.
    void loopStarted();

  private:
    void tick();
    void becameReady(qint64 readyNs);
    void runNextStep();
    bool runStep(const QString& line);
    void finish();
    double takeStallMs();  // the longest stall since the last call, in ms; -1 without probe

    ProbeSettings settings_;
    TForm1& window_;
    qint64 mainNs_, loopNs_ = 0;
    QTimer* timer_ = nullptr;
    qint64 lastTickNs_ = 0, pausedAtLastTick_ = 0, longestStallNs_ = 0;
    bool watching_ = false;  // the first activation is done; waiting for the idle loop
    qint64 candidateNs_ = 0;
    QStringList steps_;
    int next_ = 0;
};

}  // namespace tav
