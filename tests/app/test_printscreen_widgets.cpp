// The print screen's widgets on the in-memory printer and a real model: the step column shows
// the printer and the paper chosen for the page, a paper picked by hand rebuilds the sheet
// preview, a page change on the screen rebuilds it too, the print button's odd run prints the
// right-hand pages 1 to 15, a run without odd or even is refused, a printer added or removed
// while the screen is shown reaches the lists (also through the poll's worker thread), a
// system without printers shows the message, and the PDF button writes the book.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "print/bookpdf.h"
#include "print/memoryprinterlayer.h"
#include "print/modelprintsource.h"
#include "print/printscreen.h"
#include "print/printscreenmodel.h"
#include "shell/imagelabel.h"
#include "support/fixtures.h"

namespace tav {
namespace {

// The model's page pictures, with the pages a run loads recorded.
class RecordingSource : public ModelPrintSource {
  public:
    using ModelPrintSource::ModelPrintSource;
    bool loadPageForPrint(int pageIndex, int pageSide) override {
        loads.emplace_back(pageIndex, pageSide);
        return ModelPrintSource::loadPageForPrint(pageIndex, pageSide);
    }
    std::vector<std::pair<int, int>> loads;
};

MemoryPrinter printerNamed(const QString& name, bool userSizes) {
    // 254 dpi: one device pixel is 0.1 mm.
    return MemoryPrinterLayer::standardPrinter(name, 254, userSizes);
}

class PrintScreenWidgetTest : public test::ModelTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(f->workFolder()));
        ASSERT_TRUE(test::storeRedBoxBook(*f));  // a red box on every right-hand page
        ASSERT_TRUE(f->switchToPage(5, 2, TForm2::kDiscardPage));
        printer.printers = {printerNamed(QStringLiteral("Photo"), true),
                            printerNamed(QStringLiteral("Office"), false)};
        printer.keepImages = false;
        renderer = std::make_unique<PageRenderer>(*f);
        auto src = std::make_unique<RecordingSource>(*f, *renderer);
        source = src.get();
        screen = std::make_unique<PrintScreen>(nullptr);
        screen->attach(printer, std::move(src), fb);
        screen->observe(*f);
        screen->resize(900, 600);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    void TearDown() override { screen.reset(); }

    template <class T>
    T* find(const char* name) const {
        T* w = screen->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QImage shownPreview() const { return find<QLabel>("printImage")->pixmap().toImage(); }
    void pickPaper(const QString& name) {
        auto* combo = find<QComboBox>("papreCombo");
        const int i = combo->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }

    MemoryPrinterLayer printer;
    std::unique_ptr<PageRenderer> renderer;
    RecordingSource* source = nullptr;
    std::unique_ptr<PrintScreen> screen;
};

TEST_F(PrintScreenWidgetTest, FirstVisitShowsPrinterPaperAndPreview) {
    screen->prepare();
    EXPECT_EQ(find<QPushButton>("printerLabel")->text(), QStringLiteral(" Photo"));
    EXPECT_EQ(find<QComboBox>("printerCombo")->count(), 2);
    EXPECT_TRUE(find<QCheckBox>("CB1")->isChecked());
    // The turned "Basic" page: the user-defined size of the page itself.
    EXPECT_EQ(find<QPushButton>("paperLabel")->text(), QStringLiteral(" 148 x 148 mm"));
    EXPECT_FALSE(find<QComboBox>("papreCombo")->isVisible());
    const QImage shown = shownPreview();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), screen->model()->previewLayout.sceneRect.size());
    EXPECT_TRUE(screen->model()->previewLayout.hasBack);
    EXPECT_EQ(f->book().currentPage, 5);  // the back of the leaf was drawn and left again
    EXPECT_TRUE(fb.messages().isEmpty()) << fb.messages().join('|').toStdString();
}

TEST_F(PrintScreenWidgetTest, PaperPickedByHandRebuildsThePreview) {
    screen->prepare();
    const QImage before = shownPreview();
    const QRect sheetBefore = screen->model()->previewLayout.waku;
    QTest::mouseClick(find<QCheckBox>("CB1"), Qt::LeftButton);
    EXPECT_FALSE(find<QCheckBox>("CB1")->isChecked());
    EXPECT_TRUE(find<QComboBox>("papreCombo")->isVisible());  // the list offered
    pickPaper(QStringLiteral("A4"));
    EXPECT_FALSE(find<QComboBox>("papreCombo")->isVisible());
    EXPECT_EQ(find<QPushButton>("paperLabel")->text(), QStringLiteral(" A4"));
    EXPECT_EQ(screen->model()->state.metrics.paperSize01, QSize(2100, 2970));
    // The A4 sheet is drawn 300 pixels high and narrower than the square one.
    const QRect sheetAfter = screen->model()->previewLayout.waku;
    EXPECT_EQ(sheetAfter.height(), 300);
    EXPECT_LT(sheetAfter.width(), sheetBefore.width());
    EXPECT_NE(shownPreview(), before);

    // "自動選択" again: the paper fitted to the page comes back.
    QTest::mouseClick(find<QCheckBox>("CB1"), Qt::LeftButton);
    EXPECT_EQ(find<QPushButton>("paperLabel")->text(), QStringLiteral(" 148 x 148 mm"));
    EXPECT_EQ(screen->model()->previewLayout.waku, sheetBefore);
}

TEST_F(PrintScreenWidgetTest, PageChangeOnTheScreenRebuildsThePreview) {
    screen->prepare();
    ASSERT_TRUE(screen->model()->previewLayout.hasBack);
    f->switchToPage(0, kSideKeep, TForm2::kSavePage);  // the cover (never stored: empty)
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->model()->previewLayout.hasBack; }));
    EXPECT_FALSE(screen->model()->previewLayout.inner);
    EXPECT_EQ(f->book().currentPage, 0);
}

TEST_F(PrintScreenWidgetTest, OddRunPrintsTheRightHandPagesOneJobEach) {
    screen->prepare();
    QTest::mouseClick(find<QCheckBox>("chkPrintCont"), Qt::LeftButton);
    // Neither odd nor even chosen: the warning, and nothing printed.
    QTest::mouseClick(find<ImageLabel>("printLabel"), Qt::LeftButton);
    EXPECT_EQ(fb.messages(), QStringList{kChooseOddEvenText});
    EXPECT_TRUE(printer.jobs.empty());

    fb.clear();
    QTest::mouseClick(find<QRadioButton>("rdoOdd"), Qt::LeftButton);
    QTest::mouseClick(find<ImageLabel>("printLabel"), Qt::LeftButton);
    EXPECT_TRUE(fb.messages().isEmpty()) << fb.messages().join('|').toStdString();
    ASSERT_EQ(printer.jobs.size(), 15u);
    std::vector<std::pair<int, int>> rightPages;
    for (int i = 1; i <= 15; ++i) rightPages.emplace_back(i, 2);
    EXPECT_EQ(source->loads, rightPages);
    for (const MemoryJob& job : printer.jobs) {
        EXPECT_TRUE(job.ended);
        ASSERT_EQ(job.sizes.size(), 1u);
        EXPECT_EQ(job.sizes[0], QSize(1480, 1480));  // the whole 148 mm sheet
    }
    EXPECT_EQ(f->book().currentPage, 15);
    EXPECT_EQ(f->book().pageSide, 2);
    EXPECT_EQ(fb.totalPauseMs(), 15 * 1000);
}

TEST_F(PrintScreenWidgetTest, SinglePrintSendsTheCurrentPageTurned) {
    screen->prepare();
    printer.keepImages = true;
    QTest::mouseClick(find<ImageLabel>("printLabel"), Qt::LeftButton);
    ASSERT_EQ(printer.jobs.size(), 1u);
    ASSERT_EQ(printer.jobs[0].images.size(), 1u);
    const QImage sheet = printer.jobs[0].images[0];
    // Page 9 (right-hand page of index 5) turned counter-clockwise: its top-left red box lies
    // at the sheet's bottom left, above the spine strip along the bottom edge.
    EXPECT_EQ(sheet.pixel(int(sheet.width() * 0.12), int(sheet.height() * 0.78)), qRgb(255, 0, 0));
    EXPECT_EQ(sheet.pixel(int(sheet.width() * 0.12), int(sheet.height() * 0.97)),
              qRgb(255, 255, 255));
    EXPECT_TRUE(source->loads.empty());
}

TEST_F(PrintScreenWidgetTest, SetUpDialogThatResetsThePaperIsFollowedByTheFittedPaper) {
    screen->prepare();
    // The printer's own dialog, when confirmed, puts the queue's default paper back (as CUPS
    // queues do).
    int dialogs = 0;
    bool answer = false;
    screen->setupDialog = [&](QWidget*) {
        ++dialogs;
        if (answer) {
            printer.SetPaperSizeIndex(0);
            printer.ApplySettings();
        }
        return answer;
    };
    QTest::mouseClick(find<ImageLabel>("initLabel"), Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    // Cancelled: nothing changes.
    EXPECT_EQ(find<QPushButton>("paperLabel")->text(), QStringLiteral(" 148 x 148 mm"));
    EXPECT_EQ(printer.paperExtent(), QSize(1480, 1480));
    answer = true;
    QTest::mouseClick(find<ImageLabel>("initLabel"), Qt::LeftButton);
    EXPECT_EQ(dialogs, 2);
    // Confirmed: with "自動選択" on the paper is fitted to the page again and the metrics
    // read anew.
    EXPECT_EQ(find<QPushButton>("paperLabel")->text(), QStringLiteral(" 148 x 148 mm"));
    EXPECT_EQ(screen->model()->state.metrics.paperSize01, QSize(1480, 1480));
}

TEST_F(PrintScreenWidgetTest, PrintersAddedOrRemovedReachTheLists) {
    screen->prepare();
    // A printer added: the poll's answer differs from the list shown.
    printer.printers.push_back(printerNamed(QStringLiteral("Added"), true));
    screen->printerListPolled({"Photo", "Office", "Added"});
    EXPECT_EQ(find<QComboBox>("printerCombo")->count(), 3);
    EXPECT_EQ(find<QComboBox>("printerCombo")->itemText(2), QStringLiteral("Added"));
    EXPECT_FALSE(shownPreview().isNull());

    // All printers gone: the lists are disabled and the screen says why.
    printer.printers.clear();
    screen->printerListPolled({});
    EXPECT_FALSE(find<QComboBox>("printerCombo")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("printerLabel")->text().isEmpty());
    EXPECT_EQ(find<QLabel>("printImage")->text(),
              QStringLiteral("プリンタがインストールされていません"));
    EXPECT_TRUE(printer.jobs.empty());
}

TEST_F(PrintScreenWidgetTest, PollOnAWorkerThreadNoticesANewPrinter) {
    screen->prepare();
    QMutex lock;
    QStringList system{"Photo", "Office"};
    screen->listPrinters = [&] {
        QMutexLocker hold(&lock);
        return system;
    };
    screen->pollIntervalMs = 20;
    screen->hide();
    screen->show();  // the poll runs only while the screen is shown
    {
        QMutexLocker hold(&lock);
        printer.printers.push_back(printerNamed(QStringLiteral("Late"), false));
        system << QStringLiteral("Late");
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<QComboBox>("printerCombo")->count() == 3; }));
    screen->hide();
    QTest::qWait(50);  // hidden: no more polls
    screen.reset();    // an answer still on its way has nobody to go to
}

TEST_F(PrintScreenWidgetTest, EveryControlHasAJapaneseAccessibleName) {
    screen->prepare();
    for (const char* name :
         {"printerCombo", "printerLabel", "CB1", "paperLabel", "papreCombo", "initLabel",
          "printLabel", "pdfLabel", "chkPrintCont", "rdoOdd", "rdoEven", "PrtFrame"}) {
        auto* w = find<QWidget>(name);
        ASSERT_NE(w, nullptr);
        // (A screen reader takes a list's name from its caption: its own Name is its text.)
        const QString text = w->accessibleName();
        EXPECT_FALSE(text.isEmpty()) << name;
        EXPECT_TRUE(
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x3000; }))
            << name << ": " << text.toStdString();
    }
}

TEST_F(PrintScreenWidgetTest, PdfButtonWritesTheBookAndKeepsTheCurrentPage) {
    screen->exportPdf = [this](const QString& path) { return exportBookPdf(*f, path, 50, fb); };
    screen->prepare();
    const QString out = tmp.path() + QStringLiteral("/book.pdf");
    fb.dialogAnswers = {out};
    QTest::mouseClick(find<ImageLabel>("pdfLabel"), Qt::LeftButton);
    QFile pdf(out);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(bytes.count("/MediaBox"), 31);  // one page per book page
    EXPECT_EQ(f->book().currentPage, 5);
    EXPECT_EQ(f->book().pageSide, 2);
    EXPECT_EQ(fb.count("progressStep"), 31);
    EXPECT_FALSE(fb.busyVisible);

    // Cancelled: nothing written, nothing shown.
    fb.clear();
    fb.dialogAnswers = {QString()};
    QTest::mouseClick(find<ImageLabel>("pdfLabel"), Qt::LeftButton);
    EXPECT_TRUE(fb.messages().isEmpty());
}

TEST(PrintScreenNoPrinter, ShowsTheMessageAndPrintsNothing) {
    MemoryPrinterLayer none;
    EXPECT_EQ(printerProblem(none), QStringLiteral("プリンタがインストールされていません"));
    MemoryPrinterLayer broken;
    broken.printers = {printerNamed(QStringLiteral("Photo"), true)};
    broken.listBroken = true;
    EXPECT_EQ(printerProblem(broken), QStringLiteral("プリンタエラー"));
}

}  // namespace
}  // namespace tav
