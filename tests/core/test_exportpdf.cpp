// Headless PDF export: arguments, unreadable documents and unwritable outputs, and a small book
// checked for its page count, each page's size and how text and photos are stored.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "headless/exportpdf.h"
#include "imaging/bmp.h"
#include "imaging/jpeg.h"
#include "io/worklayout.h"
#include "store/itemfile.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Runs the PDF export inside the test process and checks exit code, messages, the bytes of the PDF
// and the exact contents of the folder around it. The failure tests list that folder before and
// after the run, so a leftover temporary file or a lost old output shows up as a difference.
// ExportPdfTest writes the stored form of a small book directly, photo files included, and packs
// it into a document. The full export is then measured twice, from the raw PDF and, where
// installed, by Poppler's pdfinfo.
struct RunResult {
    int rc;
    QString out, err;
};

RunResult runPdf(const QStringList& args) {
    RunResult r;
    QTextStream out(&r.out), err(&r.err);
    r.rc = runExportPdfCommand(args, out, err);
    out.flush();
    err.flush();
    return r;
}

QStringList entriesOf(const QString& dir) {
    // Hidden and system entries are included so that a temporary file with a leading dot cannot go
    // unnoticed.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// The MediaBox of every page object in file order, in points.
std::vector<QSizeF> mediaBoxes(const QByteArray& pdf) {
    std::vector<QSizeF> boxes;
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
    // Latin-1 maps each byte to one character, so the compressed binary parts of the file pass
    // through without disturbing the search.
    auto it = box.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const auto m = it.next();
        boxes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return boxes;
}

double points(int units) {
    // A unit is a tenth of a millimetre, 254 to the inch, and a point is 1/72 inch: 1480 units
    // give 419.53 points.
    return units / 254.0 * 72.0;
}

class ExportPdfTest : public ModelTest {
  protected:
    // This is only a path; the file exists once a test or the export writes it.
    QString pdfPath() const { return tmp.path() + QStringLiteral("/book.pdf"); }
    // A "Basic" book: a text on the cover, a red rectangle on inner page 2 and a photo on
    // inner page 3 (page index 2), every other page empty.
    QString writeBook() {
        f->book().bookTypeName = QStringLiteral("Basic");
        // Page folders written as they are stored; a photo keeps its slot picture (the load
        // drops photos without one).
        auto put = [&](int page, std::vector<TItemStatus> items) {
            // Slot 0 of a stored list is a filler entry, and the count passed to writeItemFile
            // leaves it out: the cover has two entries and a count of 1.
            items.insert(items.begin(), TItemStatus());
            const QString folder = f->layout().pageFolder(page);
            const QByteArray slot = encodeBmp(solidImage(40, 30, qRgb(0, 128, 255)));
            if (!QDir().mkpath(folder)) return false;
            // Each photo needs two pictures in its page folder, named after imageNo: 1.bmp and
            // t1.bmp for the photo below. The folder must exist before they are written.
            for (const TItemStatus& it : items)
                if (it.kind == kPhoto &&
                    (!writeFile(folder + QStringLiteral("/%1.bmp").arg(it.imageNo), slot) ||
                     !writeFile(folder + QStringLiteral("/t%1.bmp").arg(it.imageNo), slot)))
                    return false;
            return writeItemFile(WorkLayout::itemFileIn(folder), items, int(items.size()) - 1) == 0;
        };
        TItemStatus text = makeItem(kText, 0, 0, 777, 35);
        text.text = QStringLiteral("表紙の題名");
        TItemStatus red = makeItem(kRectangle, -700, 0, 400, 300);
        red.color = 0x000000FF;
        TItemStatus photo = makeItem(kPhoto, 700, 0, 400, 300);
        // The two numbers point to different places: photoNo 0 selects the JPEG and t0_.bmp in the
        // photo store, imageNo 1 the slot pictures in the page folder.
        photo.photoNo = 0;
        photo.imageNo = 1;
        const QString jpeg = f->layout().photoStoreFile(WorkLayout::photoName(0, true));
        QDir().mkpath(QFileInfo(jpeg).path());
        // The store holds each photo with its thumbnail.
        if (!writeFile(jpeg, encodeJpeg(solidImage(120, 90, qRgb(0, 128, 255)))) ||
            !writeFile(QFileInfo(jpeg).path() + QStringLiteral("/t0_.bmp"),
                       encodeBmp(solidImage(40, 30, qRgb(0, 128, 255)))))
            return {};
        // An empty string reports failure at any step. The callers assert on it before exporting,
        // since an empty path would make the export fail for the wrong reason.
        if (!put(0, {text}) || !put(2, {red, photo})) return {};
        for (int p : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
            if (!put(p, {})) return {};
        f->book().bookCodeFromType(f->book().bookTypeName);
        const QString doc = tmp.path() + QStringLiteral("/book.tvx");
        return f->writeDocument(doc) == 0 ? doc : QString();
    }
};

TEST_F(ExportPdfTest, BadArgumentsExitWithTwoAndWriteNothing) {
    const QString out = pdfPath();
    const QStringList before = entriesOf(tmp.path());
    // The cases cover missing and surplus paths, a resolution of zero, one above the accepted
    // range, one that is no number, and an option that the PNG export takes but this one refuses.
    const std::vector<QStringList> cases = {
        {},
        {"a.tvx"},
        {"a.tvx", out, "b.pdf"},
        {"a.tvx", out, "--dpi", "0"},
        {"a.tvx", out, "--dpi", "1201"},
        {"a.tvx", out, "--dpi", "x"},
        {"a.tvx", out, "--view", "print"},
    };
    for (const QStringList& args : cases) {
        const RunResult r = runPdf(args);
        EXPECT_EQ(r.rc, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    EXPECT_EQ(entriesOf(tmp.path()), before);
}

TEST_F(ExportPdfTest, UnreadableDocumentFailsWithItsMessageAndKeepsTheOldFile) {
    // An earlier export already sits at the output path. A failed run must leave its bytes alone,
    // so the output may not be opened for writing until the document has been read.
    ASSERT_TRUE(writeFile(pdfPath(), "old"));
    const QString shortDoc = tmp.path() + QStringLiteral("/short.tvx");
    ASSERT_TRUE(writeFile(shortDoc, QByteArray(16, 'x')));
    const QStringList before = entriesOf(tmp.path());
    for (const QString& doc : {tmp.path() + QStringLiteral("/none.tvx"), shortDoc}) {
        const RunResult r = runPdf({doc, pdfPath()});
        EXPECT_EQ(r.rc, 1);
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(readFile(pdfPath()), QByteArray("old"));
    EXPECT_EQ(entriesOf(tmp.path()), before);
}

TEST_F(ExportPdfTest, UnwritableOutputFailsAndLeavesNoFile) {
    const QString doc = writeBook();
    ASSERT_FALSE(doc.isEmpty());
    const QStringList before = entriesOf(tmp.path());
    // The entry inside keeps folder.pdf from being an empty directory, which could be removed or
    // replaced more easily. It is made after the listing was taken, so the expected result adds it
    // by hand.
    ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/folder.pdf/inside")));
    // Two separate failures: the parent folder does not exist, and the target name belongs to a
    // directory. The comparison below also shows that the missing parent is not created.
    for (const QString& out : {tmp.path() + QStringLiteral("/missing/book.pdf"),
                               tmp.path() + QStringLiteral("/folder.pdf")}) {
        const RunResult r = runPdf({doc, out, "--dpi", "30"});
        EXPECT_EQ(r.rc, 1) << out.toStdString();
        // Only the start is compared, which leaves room for a reason after the path.
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("cannot write ") + out)) << r.err.toStdString();
    }
    QStringList after = QStringList(before) << QStringLiteral("folder.pdf");
    after.sort();
    EXPECT_EQ(entriesOf(tmp.path()), after);
    EXPECT_EQ(entriesOf(tmp.path() + QStringLiteral("/folder.pdf")), QStringList{"inside"});
}

TEST_F(ExportPdfTest, WholeBookOnePagePerBookPageAtItsOwnSize) {
    const QString doc = writeBook();
    ASSERT_FALSE(doc.isEmpty());
    // The expected listing is fixed before the run. The new name is appended at the end, so the
    // list is sorted again to match the order of entriesOf.
    QStringList after = entriesOf(tmp.path()) << QStringLiteral("book.pdf");
    after.sort();
    const RunResult r = runPdf({doc, pdfPath(), "--dpi", "100"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), pdfPath());
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QByteArray pdf = readFile(pdfPath());
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    // The cover 257 x 182 mm, then 30 inner pages of 148 x 148 mm, in book order (Qt's PDF
    // engine writes page sizes in whole points).
    const std::vector<QSizeF> boxes = mediaBoxes(pdf);
    ASSERT_EQ(boxes.size(), 31u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const QSizeF want =
            i == 0 ? QSizeF(points(2570), points(1820)) : QSizeF(points(1480), points(1480));
        // Half a point admits just the nearest whole number: 419.53 may be written as 420 (off by
        // 0.47) but not as 419 (off by 0.53).
        EXPECT_NEAR(boxes[i].width(), want.width(), 0.5) << "page " << i;
        EXPECT_NEAR(boxes[i].height(), want.height(), 0.5) << "page " << i;
    }
    // Text stays text (a font is embedded), shapes are paths; the one photo is the only image.
    EXPECT_TRUE(pdf.contains("/FontFile")) << "no embedded font";
    EXPECT_TRUE(pdf.contains("/Subtype /Image"));
    EXPECT_EQ(entriesOf(tmp.path()), after);  // no temporary file left beside it

    // Poppler reads the file as the same 31 pages.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // The checks on the raw file have run by now, so only the second opinion is skipped.
    if (pdfinfo.isEmpty()) GTEST_SKIP() << "pdfinfo is not installed";
    QProcess info;
    // Given a page range, pdfinfo prints a size line for each page in it and not a single one for
    // the document.
    info.start(pdfinfo, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                         QStringLiteral("31"), pdfPath()});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+31\n)"))));
    static const QRegularExpression sizeLine(
        QStringLiteral(R"(Page\s+(\d+) size:\s+([0-9.]+) x ([0-9.]+) pts)"));
    int pages = 0;
    for (auto it = sizeLine.globalMatch(text); it.hasNext(); ++pages) {
        const auto m = it.next();
        // pdfinfo counts pages from 1 and boxes from 0. A page number of 0 would wrap to a huge
        // index, which the next check stops before boxes is read.
        const size_t i = m.captured(1).toUInt() - 1;
        ASSERT_LT(i, boxes.size());
        EXPECT_EQ(QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble()), boxes[i]);
    }
    // Guards against output in which no size line matches, where the loop would compare nothing
    // and still pass.
    EXPECT_EQ(pages, 31);
}

}  // namespace
}  // namespace tav::test
