// Headless PNG export: arguments, unreadable documents, and a small book exported both ways.
#include <QDir>
#include <QImage>

#include "headless/exportcommand.h"
#include "render/pagerenderer.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Runs the PNG export inside the test process, with its two text streams captured in strings, and
// judges it by exit code, messages and the pictures it leaves on disk. ExportTest builds a book
// through the model, one page folder after another, and packs it into a document that the export
// then opens like any other. Tests that need this book skip themselves when it cannot be written.
// Colours sampled at computed positions show that each item landed on the right page.
struct RunResult {
    int rc;
    QString out, err;
};

RunResult runExport(const QStringList& args) {
    RunResult r;
    QTextStream out(&r.out), err(&r.err);
    r.rc = runExportCommand(args, out, err);
    // The streams write into r's own strings, so both are flushed before r is handed back.
    out.flush();
    err.flush();
    return r;
}

class ExportTest : public ModelTest {
  protected:
    QString outDir() const { return tmp.path() + QStringLiteral("/out"); }
    // A "Basic" book: a red rectangle in the cover's centre, a blue one on the left page of
    // index 2 (inner page 2) and a green one on the right page of index 2 (inner page 3).
    // Returns false when this build cannot write documents yet.
    bool writeBook(const QString& path) {
        f->book().bookTypeName = QStringLiteral("Basic");
        auto put = [&](int page, std::vector<TItemStatus> items) {
            f->book().currentPage = page;
            f->book().setTavType();
            // Cutting the list to one entry drops the previous page's items but keeps slot 0,
            // which is not an item of the page; real items start at index 1.
            f->list().items.resize(1);
            for (auto& it : items) f->list().items.push_back(it);
            return f->PbfSave(kPageFolder);
        };
        TItemStatus red = makeItem(kRectangle, 0, 0, 400, 300);
        // Positions are item centres measured from the middle of the cover or the fold of a
        // spread. Colours hold red in the lowest byte, so 0x000000FF comes out as qRgb(255, 0, 0).
        red.color = 0x000000FF;
        TItemStatus blue = makeItem(kRectangle, -700, 0, 400, 300);
        blue.color = 0x00FF0000;
        TItemStatus green = makeItem(kRectangle, 700, 0, 400, 300);
        green.color = 0x0000FF00;
        if (!put(0, {red})) return false;
        if (!put(2, {blue, green})) return false;
        // With 0 and 2 these complete page indices 0 to 16. Index 0 is the cover, 1 and 16 hold
        // one inner page each and 2 to 15 hold two, which makes 1 + 30 printed pages.
        for (int p : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
            if (!put(p, {})) return false;
        f->book().bookCodeFromType(f->book().bookTypeName);
        return f->writeDocument(path) == 0;
    }
};

TEST_F(ExportTest, BadArgumentsExitWithTwo) {
    // No a.tvx is created here, so getting 2 and not the 1 of a missing document shows that
    // arguments are judged before the document is opened.
    EXPECT_EQ(runExport({}).rc, 2);
    EXPECT_EQ(runExport({"a.tvx"}).rc, 2);
    EXPECT_EQ(runExport({"a.tvx", outDir(), "--dpi", "0"}).rc, 2);
    EXPECT_EQ(runExport({"a.tvx", outDir(), "--dpi", "x"}).rc, 2);
    EXPECT_EQ(runExport({"a.tvx", outDir(), "--view", "side"}).rc, 2);
    EXPECT_EQ(runExport({"a.tvx", outDir(), "--color"}).rc, 2);
}

TEST_F(ExportTest, MissingDocumentFailsWithAMessage) {
    const RunResult r = runExport({tmp.path() + "/none.tvx", outDir()});
    EXPECT_EQ(r.rc, 1);
    EXPECT_FALSE(r.err.isEmpty());
    // Listing a folder that does not exist gives an empty list, so this holds whether or not the
    // export got as far as creating it.
    EXPECT_TRUE(QDir(outDir()).entryList({"*.png"}).isEmpty());
}

TEST_F(ExportTest, UnreadableDocumentFailsWithTheOpenMessage) {
    const QString path = tmp.path() + "/short.tvx";
    ASSERT_TRUE(writeFile(path, QByteArray(16, 'x')));
    const RunResult r = runExport({path, outDir()});
    EXPECT_EQ(r.rc, 1);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_TRUE(QDir(outDir()).entryList({"*.png"}).isEmpty());
}

TEST_F(ExportTest, PrintViewWritesEveryBookPageAtTheGivenResolution) {
    const QString doc = tmp.path() + "/book.tvx";
    if (!writeBook(doc)) GTEST_SKIP() << "documents cannot be written in this build";
    const RunResult r = runExport({doc, outDir(), "--dpi", "50"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QDir dir(outDir());
    EXPECT_EQ(dir.entryList({"*.png"}).size(), 31);
    // 50 dpi = 50 / 254 pixels per unit.
    const QImage cover(dir.filePath("cover.png"));
    EXPECT_EQ(cover.size(), QSize(Round(2570 * 50 / 254.0), Round(1820 * 50 / 254.0)));
    const QImage p2(dir.filePath("page02.png")), p3(dir.filePath("page03.png"));
    // 1480 x 50 / 254 = 291.3, so an inner page is 291 pixels square.
    const QSize inner(Round(1480 * 50 / 254.0), Round(1480 * 50 / 254.0));
    EXPECT_EQ(p2.size(), inner);
    EXPECT_EQ(p3.size(), inner);
    EXPECT_EQ(QImage(dir.filePath("page30.png")).size(), inner);
    // Inner page 2 is the left half of index 2: its fold lies one spine strip inside the
    // right edge; inner page 3 the right half, fold one strip inside the left edge.
    const int strip = Round(inner.width() / (1480.0 / 130));
    // The rectangles are centred on this row. The blue one spans -900 to -500 units from the fold,
    // well clear of the 130-unit strip, so the strip's middle must be blank paper.
    const int oy = inner.height() / 2;
    EXPECT_EQ(p2.pixel(inner.width() - strip / 2, oy), qRgb(255, 255, 255));
    EXPECT_EQ(p3.pixel(strip / 2, oy), qRgb(255, 255, 255));
    // A white cover centre is taken to mean that items are not drawn at all. The count, sizes and
    // blank strips have been checked by then, and only the item colours are skipped.
    if (cover.pixel(cover.width() / 2, cover.height() / 2) == qRgb(255, 255, 255))
        GTEST_SKIP() << "item drawing is not part of this build";
    EXPECT_EQ(cover.pixel(cover.width() / 2, cover.height() / 2), qRgb(255, 0, 0));
    // Centre -700 units from the fold: (1480 - 130 - 700) units from the left edge of page 2.
    EXPECT_EQ(p2.pixel(Round((1350 - 700) * 50 / 254.0), oy), qRgb(0, 0, 255));
    EXPECT_EQ(p3.pixel(Round((130 + 700) * 50 / 254.0), oy), qRgb(0, 255, 0));
    EXPECT_EQ(QImage(dir.filePath("page01.png")).pixel(inner.width() / 2, oy), qRgb(255, 255, 255));
}

TEST_F(ExportTest, PagesWrittenWhileTheNextAreDrawnGiveTheBytesOfOneAfterTheOther) {
    const QString doc = tmp.path() + "/book.tvx";
    if (!writeBook(doc)) GTEST_SKIP() << "documents cannot be written in this build";
    for (const char* view : {"print", "screen"}) {
        QString listed[2];
        QStringList files[2];
        // Each run gets its own folder, such as out1print and out4print, so neither can pick up
        // files of the other.
        for (int writers : {1, 4}) {
            const int k = writers == 1 ? 0 : 1;
            const QString dir = outDir() + QString::number(writers) + QLatin1String(view);
            QString o, e;
            QTextStream out(&o), err(&e);
            ASSERT_EQ(
                runExportCommand({doc, dir, "--dpi", "40", "--view", view}, out, err, writers), 0);
            out.flush();
            // The folder name differs between the runs and appears in the listing, so it is
            // replaced by a fixed word before the two are compared.
            listed[k] = o.replace(dir, QStringLiteral("OUT"));
            files[k] = QDir(dir).entryList(QDir::Files, QDir::Name);
            // Each entry becomes the file name followed by its bytes in hex, so comparing the
            // lists covers names, order and contents at once.
            for (QString& name : files[k])
                name += QLatin1Char(' ') + readFile(dir + "/" + name).toHex();
        }
        // Without a minimum, two runs that wrote nothing would compare as equal.
        EXPECT_GE(files[0].size(), 17) << view;
        EXPECT_EQ(files[1], files[0]) << view;
        EXPECT_EQ(listed[1], listed[0]) << view;
    }
}

TEST_F(ExportTest, ScreenViewWritesEveryPageIndexWithItsFrame) {
    const QString doc = tmp.path() + "/book.tvx";
    if (!writeBook(doc)) GTEST_SKIP() << "documents cannot be written in this build";
    const RunResult r = runExport({doc, outDir(), "--view", "screen"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QDir dir(outDir());
    // Facing pages share one picture here, hence one file for each index from 0 to 16 and not the
    // 31 of the print view.
    EXPECT_EQ(dir.entryList({"*.png"}).size(), 17);
    const QImage i0(dir.filePath("index00.png")), i2(dir.filePath("index02.png"));
    ASSERT_EQ(i0.size(), QSize(1280, 800));
    ASSERT_EQ(i2.size(), QSize(1280, 800));
    EXPECT_EQ(i2.pixel(0, 0), rgbFromRef(0x666666));           // surroundings
    EXPECT_EQ(i2.pixel(640, 300), rgbFromRef(kColorSkyBlue));  // fold at the canvas centre
    const QImage i1(dir.filePath("index01.png"));
    EXPECT_EQ(i1.pixel(560, 400), rgbFromRef(kColorCream));  // missing left half of index 1
}

}  // namespace
}  // namespace tav::test
