// Entry point of the editor. The command line is read first: --help, --version and a wrong
// option answer on the terminal; --info, --export-png and --export-pdf run without a window;
// otherwise the single editor window starts, opening the document named on the command line.
#include <QApplication>
#include <QGuiApplication>
#include <QLockFile>
#include <QMessageBox>
#include <QTextStream>
#include <cstdio>

#include "headless/exportcommand.h"
#include "headless/exportpdf.h"
#include "headless/infocommand.h"
#include "shell/commandline.h"
#include "shell/form1.h"
#include "shell/language.h"
#include "shell/probes.h"

namespace {

int runHeadless(int argc, char** argv, const tav::CommandLine& cmd) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    using Action = tav::CommandLine::Action;
    const int rc = cmd.action == Action::Info        ? tav::runInfoCommand(cmd.rest, out, err)
                   : cmd.action == Action::ExportPng ? tav::runExportCommand(cmd.rest, out, err)
                                                     : tav::runExportPdfCommand(cmd.rest, out, err);
    out.flush();
    err.flush();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    const qint64 mainNs = tav::monotonicNs();
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const tav::CommandLine cmd = tav::parseCommandLine(args);
    using Action = tav::CommandLine::Action;
    switch (cmd.action) {
        case Action::Help:
            std::fputs(tav::helpText().toLocal8Bit().constData(), stdout);
            return tav::kExitOk;
        case Action::Version:
            std::fputs(tav::versionText().toLocal8Bit().constData(), stdout);
            return tav::kExitOk;
        case Action::BadUsage:
            std::fputs(
                (cmd.error + QLatin1Char('\n') + tav::shortUsage()).toLocal8Bit().constData(),
                stderr);
            return tav::kExitUsage;
        case Action::Info:
        case Action::ExportPng:
        case Action::ExportPdf:
            return runHeadless(argc, argv, cmd);
        case Action::StartWindow:
            break;
    }

    QApplication app(argc, argv);
    // The name decides the per-user data folder; no display name is set, so Qt appends
    // nothing to the window captions.
    QApplication::setApplicationName(QStringLiteral("tavrio"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrio"));
    tav::installJapaneseTranslations(app);

    // Single instance: a lock file in the work base (stale locks of dead processes are taken
    // over). The second process shows the message and ends without a window of its own.
    tav::ensureFolder(tav::workBase());
    QLockFile lock(tav::workBase() + QStringLiteral("TAV_EDITOR.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(100)) {
        QMessageBox box(QMessageBox::Critical, tav::kAppTitle,
                        QStringLiteral("すでに起動しています。"), QMessageBox::Ok);
        box.setAccessibleName(QStringLiteral("すでに起動しています"));
        box.exec();
        return 1;
    }
    // Benchmark and process-test hooks (shell/probes.h); none is active unless asked for.
    const tav::ProbeSettings probes = tav::ProbeSettings::fromEnvironment();
    tav::TForm1::FeedbackFactory feedback;
    if (probes.any())
        feedback = [](QWidget* owner) { return std::make_unique<tav::ProbeFeedback>(owner); };
    tav::TForm1 w(cmd.document, feedback);
    std::unique_ptr<tav::ProbeSession> session;
    if (probes.any()) session = std::make_unique<tav::ProbeSession>(probes, w, mainNs);
    w.show();
    return app.exec();
}
