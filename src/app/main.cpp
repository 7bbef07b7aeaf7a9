// Entry point of the editor. The command line is read first: --help, --version and a wrong
// option answer on the terminal; --info and --export-png run without a window; otherwise the
// single editor window starts, opening the document named on the command line.
#include <QApplication>
#include <QGuiApplication>
#include <QLockFile>
#include <QMessageBox>
#include <QTextStream>
#include <cstdio>

#include "headless/exportcommand.h"
#include "headless/infocommand.h"
#include "shell/commandline.h"
#include "shell/form1.h"
#include "shell/language.h"

namespace {

int runHeadless(int argc, char** argv, const tav::CommandLine& cmd) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const int rc = cmd.action == tav::CommandLine::Action::Info
                       ? tav::runInfoCommand(cmd.rest, out, err)
                       : tav::runExportCommand(cmd.rest, out, err);
    out.flush();
    err.flush();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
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
    tav::TForm1 w(cmd.document);
    w.show();
    return app.exec();
}
