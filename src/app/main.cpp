// Entry point of the editor. Headless commands (--info, --export-png, --export-pdf) run without
// a window; otherwise the main window starts, optionally opening the document given as first
// argument.
#include <QApplication>
#include <QGuiApplication>
#include <QLockFile>
#include <QMessageBox>
#include <QTextStream>

#include "headless/exportcommand.h"
#include "headless/exportpdf.h"
#include "headless/infocommand.h"
#include "mainwindow.h"

int main(int argc, char** argv) {
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (first == QLatin1String("--info") || first == QLatin1String("--export-png") ||
        first == QLatin1String("--export-pdf")) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QStringList args = QCoreApplication::arguments().mid(2);
        QTextStream out(stdout), err(stderr);
        int rc = first == QLatin1String("--info")         ? tav::runInfoCommand(args, out, err)
                 : first == QLatin1String("--export-pdf") ? tav::runExportPdfCommand(args, out, err)
                                                          : tav::runExportCommand(args, out, err);
        out.flush();
        err.flush();
        return rc;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrio"));
    QApplication::setApplicationDisplayName(tav::kAppTitle);

    // Single instance: a lock file named after the original's mutex, in the work base (stale
    // locks of dead processes are taken over).
    tav::ensureFolder(tav::workBase());
    QLockFile lock(tav::workBase() + QStringLiteral("TAV_EDITOR.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(100)) {
        QMessageBox::critical(nullptr, QString(), QStringLiteral("すでに起動しています。"));
        return 1;
    }
    tav::MainWindow w(first);
    w.show();
    return app.exec();
}
