// Printing through a real CUPS scheduler with a cups-pdf queue, started and stopped by
// scripts/cups-test-env.sh: the odd run of a "Basic" book reaches CUPS as 15 one-page jobs on
// the chosen sheet, the page turned as printed; the printer set-up dialog leaves the paper
// and the page set alone; a queue added or removed is noticed. Needs root; skips only when
// no scheduler can run here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QPrintEngine>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "feedback/userfeedback.h"
#include "print/imposition.h"
#include "print/papersetup.h"
#include "print/printjob.h"
#include "print/qtprinterlayer.h"

namespace tav {
namespace {

const QString kQueue = QStringLiteral("TavTestPDF");
const QString kTitle = QStringLiteral("tav-print-test");

struct ProcessResult {
    int code = -1;
    QString output;
};

ProcessResult run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                  int timeoutMs = 240000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ProcessResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.output = QStringLiteral("timed out: ") + program;
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

// The project's CUPS fixture, stopped again when this goes out of scope.
class CupsFixture {
  public:
    explicit CupsFixture(const QString& stateDir) {
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAV_CUPS_STATE"), stateDir);
        env.insert(QStringLiteral("TAV_CUPS_QUEUE"), kQueue);
        script = QFileInfo(QStringLiteral(__FILE__))
                     .absoluteDir()
                     .absoluteFilePath(QStringLiteral("../../scripts/cups-test-env.sh"));
    }
    ~CupsFixture() {
        if (started) script_({QStringLiteral("stop")});
    }
    ProcessResult start(const QString& outDir) {
        ProcessResult r = script_({QStringLiteral("start"), outDir});
        started = r.code == 0;
        return r;
    }
    ProcessResult wait(const QString& outDir, int count) {
        return script_({QStringLiteral("wait"), outDir, QString::number(count), "180"});
    }
    QProcessEnvironment env;

  private:
    ProcessResult script_(QStringList args) {
        args.prepend(script);
        return run(QStringLiteral("bash"), args, env);
    }
    QString script;
    bool started = false;
};

// Paints the page's top-left quarter red, as the renderer draws items.
bool paintMarker(QImage& page, double, double) {
    QPainter p(&page);
    p.fillRect(QRect(0, 0, page.width() / 4, page.height() / 4), Qt::red);
    return true;
}

class Host : public PrintRunHost {
  public:
    Host(PrinterLayer& p, const PrinterMetrics& m, UserFeedback& f)
        : printer(p), metrics(m), fb(f) {}
    void highlightPage(int, bool) override {}
    bool loadPageForPrint(int index, int s) override {
        current = index;
        side = s;
        return true;
    }
    PrintResult preparePrint() override {
        return PrintCurrentPage({QStringLiteral("Basic"), current, side, 1480, 1480, kTitle},
                                metrics, paintMarker, printer, fb);
    }
    PrinterLayer& printer;
    PrinterMetrics metrics;
    UserFeedback& fb;
    int current = 0, side = 0;
};

QStringList pdfsIn(const QString& dir) {
    QStringList files = QDir(dir).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    for (QString& f : files) f = QDir(dir).absoluteFilePath(f);
    return files;
}

// Pages and page size (points) of a PDF, from pdfinfo.
struct PdfInfo {
    int pages = 0;
    double width = 0, height = 0;
};
PdfInfo pdfInfo(const QString& file, const QProcessEnvironment& env) {
    const ProcessResult r = run(QStringLiteral("pdfinfo"), {file}, env);
    PdfInfo info;
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(r.output);
    if (pages.hasMatch()) info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                          .match(r.output);
    if (size.hasMatch()) {
        info.width = size.captured(1).toDouble();
        info.height = size.captured(2).toDouble();
    }
    return info;
}

bool reddish(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90;
}
bool whitish(QRgb c) {
    return qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230;
}

TEST(Cups, OddRunOfABasicBookReachesCupsAsFifteenOnePageJobs) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString out = tmp.filePath(QStringLiteral("pdf"));
    CupsFixture cups(tmp.filePath(QStringLiteral("state")));
    const ProcessResult started = cups.start(out);
    if (started.code == 3)
        GTEST_SKIP() << "no CUPS scheduler can run here: " << started.output.toStdString();
    ASSERT_EQ(started.code, 0) << started.output.toStdString();

    QtPrinterLayer printer(100);
    const std::optional<QStringList> names = printer.printerNames();
    ASSERT_TRUE(names && names->contains(kQueue));
    ASSERT_TRUE(printer.SetIndex(int(names->indexOf(kQueue))));

    // The print screen: the paper is chosen for the turned "Basic" page, 148 x 148 mm.
    PrintScreenState screen;
    RecordingFeedback fb;
    ASSERT_EQ(PrintStart(printer, screen, fb, QStringLiteral("Basic"), 1480, 1480, {}),
              PrinterStatus::Ok);
    EXPECT_EQ(screen.printerLabel, QLatin1Char(' ') + kQueue);
    EXPECT_NEAR(screen.metrics.paperSize01.width(), 1480, 2);
    EXPECT_NEAR(screen.metrics.paperSize01.height(), 1480, 2);

    // The set-up dialog resets the queue's page size, and a page set left in the job options
    // would break one-page jobs: neither may survive it.
    ASSERT_NE(printer.printer()->printEngine(), nullptr);
    printer.printer()->printEngine()->setProperty(QPrintEngine::PrintEnginePropertyKey(0xfe00),
                                                  QStringList{"page-set", "even"});
    QTimer::singleShot(300, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->accept();
    });
    EXPECT_TRUE(printer.execSetupDialog(nullptr));
    EXPECT_FALSE(printer.printer()
                     ->printEngine()
                     ->property(QPrintEngine::PrintEnginePropertyKey(0xfe00))
                     .toStringList()
                     .contains(QStringLiteral("page-set")));
    FillPrinterInfo(printer, screen, fb);
    EXPECT_NEAR(screen.metrics.paperSize01.width(), 1480, 2);
    EXPECT_NEAR(screen.metrics.paperSize01.height(), 1480, 2);

    Host host(printer, screen.metrics, fb);
    const RunOutcome outcome =
        runContinuousPrint(RunChoice::Odd, QStringLiteral("Basic"), 0, host, fb);
    EXPECT_EQ(outcome.printed, 15);
    EXPECT_TRUE(fb.messages().isEmpty()) << fb.messages().join('|').toStdString();

    const ProcessResult waited = cups.wait(out, 15);
    ASSERT_EQ(waited.code, 0) << waited.output.toStdString();
    const QStringList pdfs = pdfsIn(out);
    ASSERT_EQ(pdfs.size(), 15);
    const double sheetPt = 148.0 / 25.4 * 72;
    for (const QString& pdf : pdfs) {
        SCOPED_TRACE(pdf.toStdString());
        const PdfInfo info = pdfInfo(pdf, cups.env);
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.width, sheetPt, 2);
        EXPECT_NEAR(info.height, sheetPt, 2);
    }

    // Each page is a right-hand page turned counter-clockwise: its top-left corner lies at
    // the sheet's bottom left.
    const QString png = tmp.filePath(QStringLiteral("page"));
    const ProcessResult raster =
        run(QStringLiteral("pdftoppm"), {"-r", "40", "-png", "-singlefile", pdfs.first(), png},
            cups.env);
    ASSERT_EQ(raster.code, 0) << raster.output.toStdString();
    const QImage sheet(png + QStringLiteral(".png"));
    ASSERT_FALSE(sheet.isNull());
    const int W = sheet.width(), H = sheet.height();
    EXPECT_TRUE(reddish(sheet.pixel(W / 10, H - 1 - H / 10)));
    EXPECT_TRUE(whitish(sheet.pixel(W / 10, H / 10)));
    EXPECT_TRUE(whitish(sheet.pixel(W - 1 - W / 10, H - 1 - H / 10)));

    // A queue added and removed while the program runs is noticed.
    int notices = 0;
    printer.setChangeHandler([&] { ++notices; });
    EXPECT_FALSE(printer.checkPrintersChanged());
    const QString extra = QStringLiteral("TavTestExtra");
    ASSERT_EQ(run(QStringLiteral("lpadmin"),
                  {"-p", extra, "-E", "-v", "cups-pdf:/tavtest", "-m",
                   "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"},
                  cups.env)
                  .code,
              0);
    EXPECT_TRUE(printer.checkPrintersChanged());
    run(QStringLiteral("lpadmin"), {"-x", extra}, cups.env);
    EXPECT_TRUE(printer.checkPrintersChanged());
    EXPECT_EQ(notices, 2);
}

}  // namespace
}  // namespace tav
