// Printing through a real CUPS scheduler with cups-pdf queues, started and stopped by
// scripts/cups-test-env.sh (one test, so one scheduler per run):
// - the odd run of a "Basic" book, drawn by the renderer from the page store, reaches CUPS as
//   15 one-page jobs on the chosen 148 x 148 mm sheet, each page turned as printed;
// - the printer set-up dialog leaves the paper and the page set alone;
// - on a printer with unprintable margins the page is placed from the sheet's corner and cut,
//   not shifted;
// - a printer that disappears in the middle of a run ends it with the message;
// - the print screen's own print button sends the current page to the queue chosen in its list;
// - a queue added or removed is noticed.
// Needs root; skips only when no scheduler can run here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QPrintEngine>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "feedback/userfeedback.h"
#include "print/modelprintsource.h"
#include "print/printscreen.h"
#include "print/printscreenmodel.h"
#include "print/qtprinterlayer.h"
#include "shell/imagelabel.h"
#include "support/fixtures.h"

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

// The project's CUPS fixture, stopped again when this goes out of scope. The scheduler, the
// queue names and the cups-pdf device settings are shared by every process on the machine, so
// the fixture holds a machine-wide lock for its whole life: two printing tests (of one ctest
// run or of two checkouts) take turns instead of removing each other's queue.
class CupsFixture {
  public:
    explicit CupsFixture(const QString& stateDir) {
        lockFd_ = ::open("/tmp/tav-cups-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lockFd_ >= 0) ::flock(lockFd_, LOCK_EX);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAV_CUPS_STATE"), stateDir);
        env.insert(QStringLiteral("TAV_CUPS_QUEUE"), kQueue);
        script = QFileInfo(QStringLiteral(__FILE__))
                     .absoluteDir()
                     .absoluteFilePath(QStringLiteral("../../scripts/cups-test-env.sh"));
    }
    ~CupsFixture() {
        if (started) script_({QStringLiteral("stop")});
        if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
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
    int lockFd_ = -1;
};

// Adds a queue on the cups-pdf device of the fixture; its name starts with the fixture's
// queue name, so the fixture's stop removes it too.
int addQueue(const QString& name, const QStringList& driver, const QProcessEnvironment& env) {
    return run(QStringLiteral("lpadmin"),
               QStringList{"-p", name, "-E", "-v", "cups-pdf:/tavtest", "-o", "TitlePref=1"} +
                   driver,
               env)
        .code;
}

// A scheduler may list a queue it has just started, or just been given, a moment late.
bool waitForPrinter(PrinterLayer& printer, const QString& name) {
    for (int tries = 0; tries < 100; ++tries) {
        const std::optional<QStringList> names = printer.printerNames();
        if (names && names->contains(name)) return true;
        QThread::msleep(100);
    }
    return false;
}

QStringList pdfsIn(const QString& dir, const QString& title = kTitle) {
    QStringList files =
        QDir(dir).entryList({title + QStringLiteral("-job_*.pdf")}, QDir::Files, QDir::Name);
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

// A "Basic" book whose right-hand pages each carry a red box in their top-left corner.
class CupsTest : public test::ModelTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(f->workFolder()));
        ASSERT_TRUE(test::storeRedBoxBook(*f));
        f->book().pageSide = 2;
        ASSERT_TRUE(f->switchToPage(1, kSideKeep, TForm2::kDiscardPage));
    }
};

TEST_F(CupsTest, OddRunMarginsSetupDialogAndPrinterChanges) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString out = tmp.filePath(QStringLiteral("pdf"));
    CupsFixture cups(tmp.filePath(QStringLiteral("state")));
    const ProcessResult started = cups.start(out);
    if (started.code == 3)
        GTEST_SKIP() << "no CUPS scheduler can run here: " << started.output.toStdString();
    ASSERT_EQ(started.code, 0) << started.output.toStdString();

    QtPrinterLayer printer(100);
    ASSERT_TRUE(waitForPrinter(printer, kQueue));
    const std::optional<QStringList> names = printer.printerNames();
    ASSERT_TRUE(names && printer.SetIndex(int(names->indexOf(kQueue))));
    PageRenderer renderer(*f);
    ModelPrintSource source(*f, renderer);
    PrintScreenModel screen(printer, source, fb);
    screen.jobTitle = kTitle;

    // The print screen: the paper is chosen for the turned "Basic" page, 148 x 148 mm.
    ASSERT_EQ(screen.PrintStart(), PrinterStatus::Ok);
    const PrintScreenState& state = screen.state;
    EXPECT_EQ(state.printerLabel, QLatin1Char(' ') + kQueue);
    EXPECT_NEAR(state.metrics.paperSize01.width(), 1480, 2);
    EXPECT_NEAR(state.metrics.paperSize01.height(), 1480, 2);

    // The set-up dialog resets the queue's page size, and a page set left in the job options
    // would break one-page jobs: neither may survive it.
    ASSERT_NE(printer.printer()->printEngine(), nullptr);
    const auto cupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    printer.printer()->printEngine()->setProperty(cupsOptions, QStringList{"page-set", "even"});
    QTimer::singleShot(300, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->accept();
    });
    const bool accepted = printer.execSetupDialog(nullptr);
    EXPECT_TRUE(accepted);
    screen.setupDialogClosed(accepted);
    EXPECT_FALSE(printer.printer()
                     ->printEngine()
                     ->property(cupsOptions)
                     .toStringList()
                     .contains(QStringLiteral("page-set")));
    EXPECT_NEAR(state.metrics.paperSize01.width(), 1480, 2);
    EXPECT_NEAR(state.metrics.paperSize01.height(), 1480, 2);

    const RunOutcome outcome = screen.printLabelClick(true, RunChoice::Odd);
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

    // Each page is a right-hand page turned counter-clockwise: its top-left corner lies near
    // the sheet's bottom left, above the blank spine strip (130 of 1480 units) along the
    // bottom edge.
    const QString png = tmp.filePath(QStringLiteral("page"));
    const ProcessResult raster =
        run(QStringLiteral("pdftoppm"), {"-r", "40", "-png", "-singlefile", pdfs.first(), png},
            cups.env);
    ASSERT_EQ(raster.code, 0) << raster.output.toStdString();
    const QImage sheet(png + QStringLiteral(".png"));
    ASSERT_FALSE(sheet.isNull());
    const auto at = [&](double fx, double fy) {
        return sheet.pixel(int(fx * (sheet.width() - 1)), int(fy * (sheet.height() - 1)));
    };
    EXPECT_TRUE(reddish(at(0.12, 0.78)));
    EXPECT_TRUE(whitish(at(0.12, 0.97)));  // spine strip
    EXPECT_TRUE(whitish(at(0.12, 0.10)));
    EXPECT_TRUE(whitish(at(0.90, 0.78)));

    // A printer with unprintable margins (18 pt at the sides, 36 pt at top and bottom of
    // A4): the page is still placed from the sheet's corner, the margins cut off, not shifted.
    const QString marginsPpd = tmp.filePath(QStringLiteral("margins.ppd"));
    {
        QFile src(QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")), dst(marginsPpd);
        ASSERT_TRUE(src.open(QIODevice::ReadOnly) && dst.open(QIODevice::WriteOnly));
        dst.write(src.readAll().replace("*ImageableArea A4/A4: \"0 0 595 842\"",
                                        "*ImageableArea A4/A4: \"18 36 577 806\""));
    }
    const QString marginsQueue = kQueue + QStringLiteral("Margins");
    ASSERT_EQ(addQueue(marginsQueue, {"-P", marginsPpd}, cups.env), 0);
    ASSERT_TRUE(waitForPrinter(printer, marginsQueue));
    screen.printerComboChange(int(printer.printerNames()->indexOf(marginsQueue)));
    screen.CB1Click(false);
    screen.papreComboChange(int(screen.state.paperNames.indexOf(QStringLiteral("A4"))));
    EXPECT_NEAR(screen.state.metrics.paperSize01.width(), 2100, 3);
    EXPECT_NEAR(screen.state.metrics.paperSize01.height(), 2970, 3);
    EXPECT_EQ(screen.state.metrics.offsetPx, QPoint(25, 50));  // 18 pt, 36 pt at 100 dpi
    EXPECT_EQ(screen.state.metrics.printablePx, screen.state.metrics.paperPx - QSize(50, 100));
    screen.jobTitle = QStringLiteral("tav-print-margins");
    ASSERT_EQ(screen.printLabelClick(false, RunChoice::None).printed, 1);
    const ProcessResult waitedA4 = cups.wait(out, 16);
    ASSERT_EQ(waitedA4.code, 0) << waitedA4.output.toStdString();
    const QStringList marginPdfs = pdfsIn(out, QStringLiteral("tav-print-margins"));
    ASSERT_EQ(marginPdfs.size(), 1);
    const PdfInfo a4 = pdfInfo(marginPdfs[0], cups.env);
    EXPECT_NEAR(a4.width, 595, 2);
    EXPECT_NEAR(a4.height, 842, 2);
    ASSERT_EQ(run(QStringLiteral("pdftoppm"),
                  {"-r", "40", "-png", "-singlefile", marginPdfs[0], png}, cups.env)
                  .code,
              0);
    const QImage onA4(png + QStringLiteral(".png"));
    ASSERT_FALSE(onA4.isNull());
    // The red box of the page lies at 0..37 mm across and 98..135 mm down the sheet.
    const auto mm = [&](double x, double y) {
        return onA4.pixel(int(x * 40 / 25.4), int(y * 40 / 25.4));
    };
    EXPECT_TRUE(reddish(mm(20, 115)));
    EXPECT_TRUE(reddish(mm(35, 115)));
    EXPECT_TRUE(whitish(mm(39.5, 115)));
    EXPECT_TRUE(whitish(mm(3, 115)));  // inside the left margin: cut off
    EXPECT_TRUE(whitish(mm(20, 95)));
    EXPECT_TRUE(whitish(mm(20, 138)));

    // A printer that disappears in the middle of a run ends the run with the message.
    const QString goneQueue = kQueue + QStringLiteral("Gone");
    ASSERT_EQ(addQueue(goneQueue, {"-m", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"}, cups.env), 0);
    ASSERT_TRUE(waitForPrinter(printer, goneQueue));
    screen.printerComboChange(int(printer.printerNames()->indexOf(goneQueue)));
    source.highlight = [&](int index, bool on) {
        if (index == 5 && on) run(QStringLiteral("lpadmin"), {"-x", goneQueue}, cups.env);
    };
    fb.clear();
    screen.jobTitle = QStringLiteral("tav-print-gone");
    const RunOutcome gone = screen.printLabelClick(true, RunChoice::Odd);
    source.highlight = nullptr;
    EXPECT_TRUE(gone.ended);
    EXPECT_EQ(gone.printed, 4);
    EXPECT_EQ(fb.messages(), QStringList{kPrintFailedText});
    EXPECT_EQ(f->book().currentPage, 5);

    // The print screen's own widgets: the queue chosen in its list, its print button pressed.
    {
        PrintScreen prt(nullptr);
        prt.attach(printer, std::make_unique<ModelPrintSource>(*f, renderer), fb);
        prt.model()->jobTitle = QStringLiteral("tav-print-button");
        prt.show();
        prt.prepare();
        auto* printers = prt.findChild<QComboBox*>(QStringLiteral("printerCombo"));
        ASSERT_NE(printers, nullptr);
        const int queue = printers->findText(kQueue);
        ASSERT_GE(queue, 0);
        printers->setCurrentIndex(queue);
        emit printers->activated(queue);
        fb.clear();
        QTest::mouseClick(prt.findChild<ImageLabel*>(QStringLiteral("printLabel")), Qt::LeftButton);
        EXPECT_TRUE(fb.messages().isEmpty()) << fb.messages().join('|').toStdString();
    }
    // (The jobs of the removed queue may or may not have been written: wait for this one.)
    QStringList buttonPdfs;
    PdfInfo button;
    for (int tries = 0; tries < 600 && button.pages == 0; ++tries) {
        QThread::msleep(100);
        buttonPdfs = pdfsIn(out, QStringLiteral("tav-print-button"));
        if (buttonPdfs.size() == 1 && QFileInfo(buttonPdfs[0]).size() > 0)
            button = pdfInfo(buttonPdfs[0], cups.env);
    }
    ASSERT_EQ(buttonPdfs.size(), 1);
    EXPECT_EQ(button.pages, 1);
    EXPECT_NEAR(button.width, sheetPt, 2);
    EXPECT_NEAR(button.height, sheetPt, 2);

    // A queue added and removed while the program runs is noticed.
    printer.checkPrintersChanged();  // the queues of the steps above are seen
    int notices = 0;
    printer.setChangeHandler([&] { ++notices; });
    const QString extra = kQueue + QStringLiteral("Extra");
    ASSERT_EQ(addQueue(extra, {"-m", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"}, cups.env), 0);
    ASSERT_TRUE(waitForPrinter(printer, extra));
    EXPECT_TRUE(printer.checkPrintersChanged());
    run(QStringLiteral("lpadmin"), {"-x", extra}, cups.env);
    EXPECT_TRUE(printer.checkPrintersChanged());
    EXPECT_EQ(notices, 2);
}

}  // namespace
}  // namespace tav
