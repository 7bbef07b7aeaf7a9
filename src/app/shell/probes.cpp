#include "shell/probes.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "canvaswidget.h"
#include "navigator/modelnavigatorhost.h"
#include "navigator/navigatorframe.h"
#include "picker/pickerhost.h"
#include "shell/form1.h"
#include "shell/screens.h"

namespace tav {

namespace {

qint64 g_pausedNs = 0;

// Ticks of the probe timer closer than this follow each other without work between them.
constexpr qint64 kIdleTickNs = 2'000'000;
// After a step, the event loop gets this long to paint what the step changed before the
// step's stall is read and the next step runs.
constexpr int kSettleMs = 30;

void printLine(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString oneLine(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

}  // namespace

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ProbeSettings ProbeSettings::fromEnvironment() {
    ProbeSettings s;
    s.readyReport = qEnvironmentVariableIntValue("TAV_READY_REPORT") != 0;
    s.stallProbe = qEnvironmentVariableIntValue("TAV_STALL_PROBE") != 0;
    s.stallTraceMs = s.stallProbe ? qEnvironmentVariableIntValue("TAV_STALL_TRACE") : 0;
    s.exitWhenReady = qEnvironmentVariableIntValue("TAV_EXIT_WHEN_READY") != 0;
    s.script = qEnvironmentVariable("TAV_TEST_SCRIPT");
    return s;
}

void ProbeFeedback::showmess(const QString& text) {
    printLine(QStringLiteral("message ") + oneLine(text));
}

void ProbeFeedback::information(const QString& text) {
    showmess(text);
}

void ProbeFeedback::warning(const QString& text) {
    showmess(text);
}

bool ProbeFeedback::confirm(const QString& text) {
    showmess(text);
    return false;
}

void ProbeFeedback::errorBox(const QString& text) {
    showmess(text);
}

void ProbeFeedback::pause(int ms) {
    const qint64 start = monotonicNs();
    WidgetFeedback::pause(ms);
    g_pausedNs += monotonicNs() - start;
}

bool ProbeFeedback::fileDialog(bool, const QString&, const QString&, const QString&, QString&) {
    return false;
}

qint64 ProbeFeedback::pausedNs() {
    return g_pausedNs;
}

ProbeSession::ProbeSession(const ProbeSettings& settings, TForm1& window, qint64 mainNs)
    : settings_(settings), window_(window), mainNs_(mainNs) {
    // One timer serves the stall probe and the watch for the idle loop after the first
    // activation: its ticks come late while the thread works and on time once it is idle.
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(1);
    connect(timer_, &QTimer::timeout, this, &ProbeSession::tick);
    timer_->start();
    // Posted before the window is shown, so it runs before the first activation.
    QTimer::singleShot(0, this, [this] { loopStarted(); });
    if (window_.firstActivationDone()) {
        watching_ = true;
    } else {
        connect(&window_, &TForm1::firstActivationFinished, this, [this] { watching_ = true; });
    }
    if (!settings_.script.isEmpty()) {
        QFile f(settings_.script);
        if (f.open(QIODevice::ReadOnly | QIODevice::Text))
            steps_ = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        else
            printLine(QStringLiteral("script unreadable ") + settings_.script);
    }
}

ProbeSession::~ProbeSession() = default;

void ProbeSession::loopStarted() {
    loopNs_ = monotonicNs();
    // Stalls count from here: the first activation runs before the timer's first tick.
    lastTickNs_ = loopNs_;
    pausedAtLastTick_ = ProbeFeedback::pausedNs();
}

void ProbeSession::tick() {
    const qint64 now = monotonicNs();
    const qint64 paused = ProbeFeedback::pausedNs();
    const qint64 gap = lastTickNs_ > 0 ? now - lastTickNs_ - (paused - pausedAtLastTick_) : 0;
    if (gap > longestStallNs_) longestStallNs_ = gap;
    if (settings_.stallTraceMs > 0 && gap > qint64(settings_.stallTraceMs) * 1'000'000)
        printLine(QStringLiteral("stall %1 ms at %2 ms")
                      .arg(static_cast<double>(gap) / 1e6, 0, 'f', 1)
                      .arg(static_cast<double>(lastTickNs_ - loopNs_) / 1e6, 0, 'f', 1));
    if (watching_) {
        // Ready at the first tick that the next one follows on time: the work of the first
        // activation and the paints it asked for are done, the loop only waits.
        if (candidateNs_ > 0 && gap <= kIdleTickNs) {
            watching_ = false;
            becameReady(candidateNs_);
        } else {
            candidateNs_ = now;
        }
    }
    lastTickNs_ = now;
    pausedAtLastTick_ = paused;
}

double ProbeSession::takeStallMs() {
    const double ms = settings_.stallProbe ? static_cast<double>(longestStallNs_) / 1e6 : -1.0;
    longestStallNs_ = 0;
    return ms;
}

void ProbeSession::becameReady(qint64 readyNs) {
    if (settings_.readyReport)
        printLine(QStringLiteral("tav-ready t_ns=%1 main_ns=%2 loop_ns=%3 paused_ms=%4 stall_ms=%5")
                      .arg(readyNs)
                      .arg(mainNs_)
                      .arg(loopNs_)
                      .arg(static_cast<double>(ProbeFeedback::pausedNs()) / 1e6, 0, 'f', 1)
                      .arg(takeStallMs(), 0, 'f', 1));
    takeStallMs();
    if (!settings_.stallProbe) timer_->stop();
    QTimer::singleShot(0, this, [this] { runNextStep(); });
}

void ProbeSession::runNextStep() {
    while (next_ < steps_.size() && (steps_[next_].trimmed().isEmpty() ||
                                     steps_[next_].trimmed().startsWith(QLatin1Char('#'))))
        ++next_;
    if (next_ >= steps_.size()) {
        if (!steps_.isEmpty())
            printLine(QStringLiteral("script done t_ns=%1 paused_ms=%2")
                          .arg(monotonicNs())
                          .arg(static_cast<double>(ProbeFeedback::pausedNs()) / 1e6, 0, 'f', 1));
        finish();
        return;
    }
    const int n = ++next_;
    const QString line = steps_[n - 1].trimmed();
    printLine(QStringLiteral("step %1 begin %2").arg(n).arg(line));
    takeStallMs();
    const qint64 pausedBefore = ProbeFeedback::pausedNs();
    int waitMs = kSettleMs;
    bool ok = false;
    if (line.startsWith(QLatin1String("wait "))) {
        waitMs = line.mid(5).toInt(&ok);
    } else {
        ok = runStep(line);
    }
    printLine(QStringLiteral("step %1 done %2 t_ns=%3")
                  .arg(n)
                  .arg(ok ? "ok" : "failed")
                  .arg(monotonicNs()));
    QTimer::singleShot(waitMs, this, [this, n, pausedBefore] {
        printLine(QStringLiteral("step %1 stall_ms=%2 paused_ms=%3")
                      .arg(n)
                      .arg(takeStallMs(), 0, 'f', 1)
                      .arg(static_cast<double>(ProbeFeedback::pausedNs() - pausedBefore) / 1e6, 0,
                           'f', 1));
        runNextStep();
    });
}

bool ProbeSession::runStep(const QString& line) {
    TForm2& f = window_.model();
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString cmd = w.value(0);
    auto* panel = window_.findChild<MainPanel*>();
    CanvasWidget* canvas = panel ? panel->canvas() : nullptr;
    if (cmd == QLatin1String("addphoto") && w.size() >= 2) {
        Form2PickerHost picker(f);
        return picker.addPhoto(line.mid(line.indexOf(QLatin1Char(' ')) + 1));
    }
    if (cmd == QLatin1String("design")) {
        auto* tab = window_.findChild<QAbstractButton*>(QStringLiteral("LabelH3"));
        if (!tab) return false;
        tab->click();
        return window_.screenMode() == smDesign;
    }
    if (cmd == QLatin1String("drop") && w.size() == 4 && canvas) {
        f.photos().photoStripRow = w[1].toInt();
        if (!canvas->editing().canDropPhoto()) return false;
        const int before = f.list().High();
        canvas->editing().dropPhoto(w[2].toInt(), w[3].toInt());
        return f.list().High() == before + 1;
    }
    if (cmd == QLatin1String("page") && w.size() == 3 && panel) {
        // A click on the navigator's thumbnail of page index P, on its left half for side 1
        // and its right half for side 2, through the navigator's own click handler.
        NavigatorThumbnail* t = panel->navigator()->thumbnail(w[1].toInt());
        if (!t) return false;
        emit t->pressedAt(w[2].toInt() == 2 ? t->width() - 1 : 0);
        panel->navigator()->pageClick(t);
        return f.book().currentPage == w[1].toInt();
    }
    if (cmd == QLatin1String("navigator") && panel) {
        // The window's navigator rebuilt as after a book type change or a document opened:
        // every page loaded in turn for its thumbnail, page 0 left loaded.
        panel->navigator()->RebuildNavigator();
        return f.book().currentPage == 0;
    }
    if (cmd == QLatin1String("key") && w.size() == 2 && canvas) {
        const QKeySequence seq = QKeySequence::fromString(w[1]);
        if (seq.isEmpty()) return false;
        QKeyEvent press(QEvent::KeyPress, seq[0].key(), seq[0].keyboardModifiers());
        QCoreApplication::sendEvent(canvas, &press);
        return true;
    }
    return false;
}

void ProbeSession::finish() {
    if (!settings_.exitWhenReady) return;
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(0);
}

}  // namespace tav
