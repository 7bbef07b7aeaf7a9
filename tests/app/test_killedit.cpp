// The real program killed (SIGKILL) while the user edits, then started again: every page that
// had reached the page store before the kill comes back whole, and the restart neither fails
// its restore nor crashes.
//
// The program runs offscreen on a private work base and edits through its own code paths by
// its test script hook (TAV_TEST_SCRIPT, see src/app/shell/probes.h): photos added as the
// picker adds them, dropped on the canvas as from the photo strip, pages changed as a
// navigator click changes them. Each photo is one plain colour, so a picture that belongs to
// another photo or another page shows.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "store/restoreguard.h"

namespace tav {
namespace {

const QRgb kPhotoColours[] = {qRgb(200, 30, 30), qRgb(30, 160, 40), qRgb(40, 60, 210),
                              qRgb(220, 200, 40)};

// One line of the edit script and what it does to the page store once it has run.
struct Step {
    QString line;
    int dropOnPage = -1;  // a drop onto this page (unsaved until the page is left)
    int pageTo = -1;      // a page change to this page: the page left is saved first
};

// The session: four photos, then page 0 gets one photo, page 1 two, page 2 three, page 3 one
// that is never saved.
std::vector<Step> editScript(const QString& photos) {
    std::vector<Step> s;
    for (int i = 0; i < 4; ++i)
        s.push_back({QStringLiteral("addphoto %1/p%2.jpg").arg(photos).arg(i)});
    s.push_back({QStringLiteral("design")});
    auto drops = [&](int page, int count) {
        for (int i = 0; i < count; ++i)
            s.push_back({QStringLiteral("drop %1 %2 300").arg(i).arg(250 + 120 * i), page});
    };
    drops(0, 1);
    s.push_back({QStringLiteral("page 1 2"), -1, 1});
    drops(1, 2);
    s.push_back({QStringLiteral("page 2 1"), -1, 2});
    drops(2, 3);
    s.push_back({QStringLiteral("page 3 1"), -1, 3});
    s.push_back({QStringLiteral("drop 3 300 300"), 3});
    s.push_back({QStringLiteral("wait 60000")});
    return s;
}

int stepNumber(const std::vector<Step>& s, const QString& line) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].line == line) return static_cast<int>(i) + 1;
    return -1;
}

struct KillMoment {
    const char* name;
    const char* stepLine;  // the step the kill is timed from
    bool afterDone;        // from its "done" line (else from its "begin" line)
    int delayMs;
};

// One program run of the test: its own work base, its lines, its kill.
struct ProgramRun {
    KillMoment moment;
    QString base;
    std::unique_ptr<QProcess> process;
    QStringList lines;
    QString trigger;     // the line the kill is timed from
    qint64 killAt = -1;  // elapsed ms of the test clock; -1 until the trigger was seen
    bool ended = false;  // killed (first run) or ready (restart)

    QString work() const { return base + QStringLiteral("/tav_backup_editor"); }
};

class KillWhileEditing : public ::testing::Test {
  protected:
    QTemporaryDir tmp;
    QString photos() const { return tmp.path() + QStringLiteral("/photos"); }

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        for (const QString& d : {photos(), tmp.path() + QStringLiteral("/home")}) QDir().mkpath(d);
        QDir().mkdir(tmp.path() + QStringLiteral("/run"),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (int i = 0; i < 4; ++i) {
            QImage img(480, 360, QImage::Format_RGB32);
            img.fill(kPhotoColours[i]);
            ASSERT_TRUE(img.save(photos() + QStringLiteral("/p%1.jpg").arg(i), "JPEG", 95));
        }
    }

    // Starts the program on `base`: with the script, or to end as soon as it is interactive.
    std::unique_ptr<QProcess> startProgram(const QString& base, const QString& script) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = tmp.path() + QStringLiteral("/home");
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TAV_WORK_BASE"), base);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local"));
        env.insert(QStringLiteral("TAV_READY_REPORT"), QStringLiteral("1"));
        for (const char* v : {"TAV_TEST_SCRIPT", "TAV_EXIT_WHEN_READY", "TAV_STALL_PROBE"})
            env.remove(QLatin1String(v));
        if (script.isEmpty())
            env.insert(QStringLiteral("TAV_EXIT_WHEN_READY"), QStringLiteral("1"));
        else
            env.insert(QStringLiteral("TAV_TEST_SCRIPT"), script);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(TAV_EDITOR_BINARY), {});
        return p;
    }

    // Reads the lines of every run until each has ended: a kill run is killed `delayMs` after
    // its trigger line, a restart ends by itself after its ready line. False on a time-out.
    static bool drive(std::vector<ProgramRun>& runs, bool kill) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            bool all = true;
            for (ProgramRun& r : runs) {
                if (r.ended) continue;
                all = false;
                QProcess& p = *r.process;
                p.waitForReadyRead(5);
                while (p.canReadLine()) {
                    const QString line = QString::fromUtf8(p.readLine()).trimmed();
                    r.lines << line;
                    if (kill && r.killAt < 0 && line.startsWith(r.trigger))
                        r.killAt = clock.elapsed() + r.moment.delayMs;
                }
                if (kill && r.killAt >= 0 && clock.elapsed() >= r.killAt) {
                    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
                    p.waitForFinished(10000);
                    while (p.canReadLine()) r.lines << QString::fromUtf8(p.readLine()).trimmed();
                    r.ended = true;
                } else if (p.state() == QProcess::NotRunning) {
                    p.waitForFinished(0);
                    while (p.canReadLine()) r.lines << QString::fromUtf8(p.readLine()).trimmed();
                    r.ended = true;
                }
            }
            if (all) return true;
        }
        return false;
    }
};

TEST_F(KillWhileEditing, EveryPageSavedBeforeTheKillComesBackWhole) {
    const std::vector<Step> steps = editScript(photos());
    const QString script = tmp.path() + QStringLiteral("/edits.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const Step& s : steps) f.write((s.line + QLatin1Char('\n')).toUtf8());
    }
    // The navigator's page change sleeps 100 ms before its save and 500 ms after it; the
    // delays land before, around and after the save. The runs go side by side, each on its
    // own work base.
    const KillMoment moments[] = {
        {"right after a page change saved page 1", "page 2 1", true, 0},
        {"mid-edit: a second photo dropped on page 1, unsaved", "drop 1 370 300", true, 0},
        {"in the pause before a page change's save", "page 3 1", false, 30},
        {"around the save of a page change", "page 3 1", false, 110},
        {"in the pause after a page change's save", "page 3 1", false, 350},
        {"mid-edit on page 3 after the last save", "drop 3 300 300", true, 0},
    };
    std::vector<ProgramRun> runs;
    for (const KillMoment& m : moments) {
        ProgramRun r;
        r.moment = m;
        r.base = tmp.path() + QStringLiteral("/base%1").arg(runs.size());
        QDir().mkpath(r.base);
        const int n = stepNumber(steps, QLatin1String(m.stepLine));
        ASSERT_GT(n, 0) << m.stepLine;
        r.trigger = QStringLiteral("step %1 %2").arg(n).arg(m.afterDone ? "done ok" : "begin");
        r.process = startProgram(r.base, script);
        runs.push_back(std::move(r));
    }
    ASSERT_TRUE(drive(runs, true));
    for (ProgramRun& r : runs) {
        SCOPED_TRACE(r.moment.name);
        EXPECT_EQ(r.process->exitStatus(), QProcess::CrashExit)
            << "never reached its kill: " << r.lines.join(QLatin1Char('\n')).toStdString()
            << r.process->readAllStandardError().toStdString();
    }

    // The next start restores each work folder and becomes interactive.
    std::vector<ProgramRun> restarts;
    for (const ProgramRun& r : runs) {
        ProgramRun again;
        again.moment = r.moment;
        again.base = r.base;
        again.process = startProgram(r.base, QString());
        restarts.push_back(std::move(again));
    }
    ASSERT_TRUE(drive(restarts, false));

    for (size_t k = 0; k < runs.size(); ++k) {
        const ProgramRun& r = runs[k];
        const ProgramRun& again = restarts[k];
        SCOPED_TRACE(r.moment.name);

        // What the page store must hold: the pages left by a completed page change exactly;
        // the page being left by a page change under way, either its new or its previous
        // state; the page shown at the kill, as last saved (photo counts per page).
        std::map<int, int> dropped, saved;
        std::map<int, std::set<int>> allowed;
        int current = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            const QString n = QStringLiteral("step %1 ").arg(i + 1);
            if (!r.lines.contains(n + QStringLiteral("begin ") + steps[i].line)) break;
            const bool done =
                !r.lines
                     .filter(QRegularExpression(QLatin1Char('^') + n + QStringLiteral("done ok")))
                     .isEmpty();
            if (steps[i].dropOnPage >= 0 && done) ++dropped[current];
            if (steps[i].pageTo >= 0) {
                if (done) {
                    saved[current] = dropped[current];
                    current = steps[i].pageTo;
                } else {
                    allowed[current] = {saved.count(current) ? saved[current] : 0,
                                        dropped[current]};
                    current = steps[i].pageTo;
                }
            }
            if (!done) break;
        }
        for (const auto& [page, count] : saved) allowed[page] = {count};
        if (!allowed.count(current)) allowed[current] = {saved.count(current) ? saved[current] : 0};

        EXPECT_TRUE(again.lines.filter(QStringLiteral("tav-ready")).size() == 1)
            << again.lines.join(QLatin1Char('\n')).toStdString()
            << again.process->readAllStandardError().toStdString();
        EXPECT_EQ(again.process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(again.process->exitCode(), 0);
        for (const QString& l : again.lines)
            EXPECT_FALSE(l.startsWith(QLatin1String("message"))) << l.toStdString();
        EXPECT_TRUE(
            QDir(r.base).entryList({QStringLiteral("tav_backup_editor-*")}, QDir::Dirs).isEmpty())
            << "the restore failed and kept the work aside";
        EXPECT_FALSE(
            QFileInfo::exists(r.work() + QLatin1Char('/') + QLatin1String(kRestoreMarkName)));

        // Every page as the page store holds it now: its photos, each with its own picture.
        RecordingFeedback fb;
        TForm2 f(fb, r.work());
        for (const auto& [page, counts] : allowed) {
            SCOPED_TRACE(page);
            f.switchToPage(page, kSideKeep, TForm2::kDiscardPage);
            int photosOnPage = 0;
            for (int i = 1; i <= f.list().High(); ++i) {
                const TItemStatus& it = f.list().items[i];
                if (it.kind != kPhoto) continue;
                ++photosOnPage;
                const QImage& pic = f.pages().cache.picture(it.imageNo);
                ASSERT_FALSE(pic.isNull()) << "photo item without its picture";
                ASSERT_TRUE(it.photoNo >= 0 && it.photoNo < 4);
                const QRgb c = pic.pixel(pic.width() / 2, pic.height() / 2),
                           want = kPhotoColours[it.photoNo];
                EXPECT_LE(std::abs(qRed(c) - qRed(want)) + std::abs(qGreen(c) - qGreen(want)) +
                              std::abs(qBlue(c) - qBlue(want)),
                          24)
                    << "picture of another photo";
            }
            EXPECT_TRUE(counts.count(photosOnPage)) << photosOnPage << " photos";
        }
        for (const RecordingFeedback::Event& e : fb.events)
            EXPECT_NE(e.kind, QStringLiteral("error")) << e.text.toStdString();
    }
}

}  // namespace
}  // namespace tav
