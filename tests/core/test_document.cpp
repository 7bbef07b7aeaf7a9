// Document file: byte layout, round trip of the work folder, hostile input, save with backups
// (including a write that fails halfway), open flow messages, rebuild.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <csignal>
#include <map>

#include "imaging/bmp.h"
#include "imaging/jpeg.h"
#include "io/byteorder.h"
#include "store/itemfile.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Little-endian builder for expected and hand-made document bytes.
struct Bytes {
    QByteArray b;
    Bytes& i32(qint32 v) {
        io::appendLe32(b, quint32(v));
        return *this;
    }
    Bytes& tag(const char* t) {
        b.append(t, int(qstrlen(t)) + 1);
        return *this;
    }
    Bytes& raw(const QByteArray& x) {
        b.append(x);
        return *this;
    }
    Bytes& entry(const QByteArray& name, const QByteArray& content) {
        i32(name.size()).raw(name).raw(QByteArray(1, '\0')).i32(content.size()).raw(content);
        return *this;
    }
    Bytes& header(const char* code = "TavBasic        ", std::array<int, 4> v = {2, 0, 2, 0}) {
        raw(QByteArray(code, 16)).raw(QByteArray(1, '\0')).tag("Version");
        for (int x : v) i32(x);
        return *this;
    }
};

// Relative path -> content of every file below root.
std::map<QString, QByteArray> tree(const QString& root) {
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out[QDir(root).relativeFilePath(p)] = readFile(p);
    }
    return out;
}

QByteArray pattern(int size, int seed) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = char((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return b;
}

const QString kNotTav = QStringLiteral("タヴリオ用のファイルではありません。");
const QString kOtherVersion = QStringLiteral("異なるバージョンのファイルです。");
const QString kReadFailed = QStringLiteral("読込みに失敗しました。");

class DocumentTest : public ModelTest {
  protected:
    void put(const QString& rel, const QByteArray& bytes) {
        const QString p = workPath(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        ASSERT_TRUE(writeFile(p, bytes));
    }
    // A small but complete book: pictures of several sizes (one beyond the 1 MiB copy chunk),
    // JPEG and bitmap photos, a thumbnail cache, and a page folder without item file.
    void fillBook() {
        put("0/tav.dat", QByteArray(4, '\0'));
        put("3/tav.dat", pattern(300, 1));
        put("3/1.bmp", pattern(70000, 2));
        put("3/t1.bmp", pattern(500, 3));
        put("3/2.bmp", pattern((1 << 20) + 12345, 4));
        put("3/t2.bmp", pattern(1, 5));
        put("16/tav.dat", pattern(90, 6));
        QDir().mkpath(workPath("7"));  // no item file: not recreated
        put("img/0_.jpg", pattern(4000, 7));
        put("img/t0_.bmp", pattern(300, 8));
        put("img/1.bmp", pattern(2000, 9));
        put("img/t1.bmp", pattern(200, 10));
        put("thumb/a.cache", pattern(77, 11));
        put("thumb/b", pattern(0, 12));
        put("thumb/写真キャッシュ", pattern(33, 13));  // a CP932 name
    }
    QString docPath(const QString& name = QStringLiteral("book.tvx")) const {
        return tmp.path() + QLatin1Char('/') + name;
    }
    void emptyWorkFolder() {
        QDir(f->workFolder()).removeRecursively();
        QDir().mkpath(f->workFolder());
    }
    // Nothing but the work folder and documents may appear next to it.
    void expectNothingOutsideWork() {
        QDirIterator it(tmp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        while (it.hasNext()) {
            const QString p = it.next();
            if (p == f->workFolder() || p.endsWith(QLatin1String(".tvx"))) continue;
            ADD_FAILURE() << "unexpected " << p.toStdString();
        }
    }
};

TEST_F(DocumentTest, HeaderAndEntryLayout) {
    put("0/tav.dat", QByteArray(4, '\0'));
    f->book().documentTypeCode = QStringLiteral("TavGrand        ");
    ASSERT_EQ(f->writeDocument(docPath()), 0);

    Bytes e;
    e.header("TavGrand        ").tag("PageInfo");
    for (int p = 0; p < 17; ++p)
        e.i32(p).entry("tav.dat", p == 0 ? QByteArray(4, '\0') : QByteArray());
    e.tag("PageImage");
    for (int p = 0; p < 17; ++p) e.i32(p).i32(0);
    e.tag("OriginalImage").i32(0).tag("Thumb").i32(0);
    EXPECT_EQ(readFile(docPath()), e.b);
    EXPECT_EQ(e.b.left(17), QByteArray("TavGrand        \0", 17));
    EXPECT_EQ(e.b.mid(17, 24), QByteArray("Version\0\2\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0", 24));
}

TEST_F(DocumentTest, RoundTripReproducesEveryFile) {
    fillBook();
    std::map<QString, QByteArray> before = tree(f->workFolder());
    ASSERT_EQ(f->writeDocument(docPath()), 0);
    emptyWorkFolder();
    ASSERT_EQ(f->readDocument(docPath()), 0);
    before.erase(QStringLiteral("thumb/b"));  // an empty file comes back as no file
    EXPECT_EQ(tree(f->workFolder()), before);
    EXPECT_FALSE(QFileInfo::exists(workPath("7")));
    EXPECT_TRUE(QFileInfo::exists(workPath("16/tav.dat")));
    EXPECT_EQ(f->document().documentVersion, (std::array<int, 4>{2, 0, 2, 0}));
}

TEST_F(DocumentTest, CacheFileWithNameOutsideCp932IsLeftOut) {
    put("thumb/ok", "1");
    put("thumb/\xF0\x9F\x98\x80", "2");  // U+1F600 has no CP932 form
    ASSERT_EQ(f->writeDocument(docPath()), 0);
    emptyWorkFolder();
    ASSERT_EQ(f->readDocument(docPath()), 0);
    EXPECT_EQ(tree(workPath("thumb")).size(), 1u);
}

// Save and open through the full flows: page folders and the thumbnail cache come back byte
// for byte (item files pass the layout conversion unchanged), bitmap photos too; JPEG photos
// are compressed again by the restore of the photo list.
TEST_F(DocumentTest, SaveThenOpenRestoresTheBook) {
    f->book().bookTypeName = QStringLiteral("Extra");
    std::vector<TItemStatus> page(1);
    TItemStatus text = makeItem(kText, 100, -200, 300, 35);
    text.text = QStringLiteral("表紙の文字\r\n二行目");
    text.selected = true;  // stored as it is
    page.push_back(text);
    TItemStatus photo = makeItem(kPhoto, 0, 0, 500, 400);
    photo.imageNo = 1;
    page.push_back(photo);
    QDir().mkpath(workPath("3"));
    ASSERT_EQ(writeItemFile(workPath("3/tav.dat"), page, 2), 0);
    ASSERT_TRUE(writeBmpFile(workPath("3/1.bmp"), solidImage(30, 20, qRgb(1, 2, 3))));
    ASSERT_TRUE(writeBmpFile(workPath("3/t1.bmp"), solidImage(6, 4, qRgb(1, 2, 3))));
    QDir().mkpath(workPath("9"));  // a page folder without item file
    const QString jpg = tmp.path() + QStringLiteral("/a.jpg");
    ASSERT_TRUE(saveJpeg(jpg, solidImage(64, 48, qRgb(200, 10, 10)), 90));
    ASSERT_TRUE(f->FileExtSub(jpg, 0));
    const QString bmp = tmp.path() + QStringLiteral("/b.bmp");
    ASSERT_TRUE(writeBmpFile(bmp, solidImage(10, 10, qRgb(0, 90, 0))));
    ASSERT_TRUE(f->FileExtSub(bmp, 0));
    put("thumb/cache.dat", pattern(5000, 1));

    fb.dialogAnswers = {docPath()};
    ASSERT_TRUE(f->SaveFile());
    auto kept = [&](std::map<QString, QByteArray> t) {
        std::erase_if(t, [](const auto& kv) {
            return kv.first.startsWith(QLatin1String("undo/")) ||
                   kv.first == QLatin1String("tav_std.dat") ||
                   kv.first.endsWith(QLatin1String(".jpg"));
        });
        return t;
    };
    const auto before = tree(f->workFolder());
    for (const char* name : {"0/tav.dat", "3/tav.dat", "3/1.bmp", "3/t1.bmp", "img/1.bmp",
                             "img/t0_.bmp", "img/t1.bmp", "thumb/cache.dat"})
        EXPECT_TRUE(kept(before).count(QLatin1String(name))) << name;

    f->book().bookTypeName = QStringLiteral("Basic");
    f->document().documentPath.clear();
    fb.clear();
    ASSERT_TRUE(f->openDocument(docPath()));
    EXPECT_TRUE(fb.messages().isEmpty()) << fb.messages().join(QLatin1Char('|')).toStdString();
    const auto after = tree(f->workFolder());
    EXPECT_EQ(kept(after), kept(before));
    EXPECT_TRUE(after.count(QStringLiteral("img/0_.jpg")));
    EXPECT_FALSE(QFileInfo::exists(workPath("9")));
    EXPECT_EQ(f->book().bookTypeName, QStringLiteral("Extra"));
    EXPECT_EQ(f->document().documentPath, docPath());
    EXPECT_EQ(f->document().windowCaption, QStringLiteral("タヴリオ ") + docPath());
    EXPECT_EQ(f->document().documentVersion, (std::array<int, 4>{2, 0, 1, 0}));
    EXPECT_EQ(f->book().currentPage, 0);
    EXPECT_EQ(f->photos().gaCount(), 2);
    EXPECT_FALSE(f->document().modified);
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_EQ(fb.hourglassDepth, 0);
}

// Opening a book must not redo its photo store: after open and a second save every stored
// JPEG and the document itself are byte for byte what the first save wrote.
TEST_F(DocumentTest, OpenAndSaveKeepEveryStoredJpeg) {
    for (int i = 0; i < 5; ++i) {
        QImage img(120 + 40 * i, 90 + 7 * i, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb((x * 9 + i) & 255, (y * 5) & 255, (x ^ y) & 255));
        const QString jpg = tmp.path() + QStringLiteral("/p%1.jpg").arg(i);
        ASSERT_TRUE(saveJpeg(jpg, img, 75 + 4 * i));
        ASSERT_TRUE(f->FileExtSub(jpg, 0));
    }
    fb.dialogAnswers = {docPath()};
    ASSERT_TRUE(f->SaveFile());
    const QByteArray firstSave = readFile(docPath());
    std::map<QString, QByteArray> stored;
    for (const auto& [name, bytes] : tree(f->workFolder()))
        if (name.startsWith(QLatin1String("img/"))) stored[name] = bytes;
    ASSERT_EQ(stored.size(), 10u);

    fb.clear();
    ASSERT_TRUE(f->openDocument(docPath()));
    EXPECT_TRUE(fb.messages().isEmpty()) << fb.messages().join(QLatin1Char('|')).toStdString();
    std::map<QString, QByteArray> reopened;
    for (const auto& [name, bytes] : tree(f->workFolder()))
        if (name.startsWith(QLatin1String("img/"))) reopened[name] = bytes;
    EXPECT_EQ(reopened, stored);
    EXPECT_EQ(f->photos().gaCount(), 5);

    fb.dialogAnswers = {docPath(QStringLiteral("again.tvx"))};
    f->document().documentPath.clear();
    ASSERT_TRUE(f->SaveFile());
    EXPECT_EQ(readFile(docPath(QStringLiteral("again.tvx"))), firstSave);
}

TEST_F(DocumentTest, LegacyItemFilesAreConverted) {
    // A one-record file in the layout without `align`: 78 + 0 + 3 bytes.
    Bytes rec;
    rec.i32(1);  // N
    rec.i32(kRectangle).i32(0).i32(0).i32(10).i32(20).i32(30).i32(40).i32(0).i32(0);
    rec.i32(0xFF).i32(0).i32(0).i32(0);   // colours, imageNo
    rec.i32(0).raw(QByteArray(1, '\0'));  // no font name
    rec.i32(1).i32(0).i32(0);             // lineCount, fontSize, linePitch
    rec.i32(3).raw(QByteArray("abc\0", 4)).i32(0);
    put("4/tav.dat", rec.b);
    f->document().documentVersion = {2, 0, 0, 0};
    f->ConvertFileVer2000to2010();
    EXPECT_EQ(f->document().documentVersion, (std::array<int, 4>{2, 0, 1, 0}));
    EXPECT_EQ(readFile(workPath("4/tav.dat")).size(), 4 + 82 + 3);
    ASSERT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->list().items[1].text, QStringLiteral("abc"));
    EXPECT_EQ(f->list().items[1].width, 30);
    EXPECT_EQ(fb.totalPauseMs(), 100);  // one page converted
}

TEST_F(DocumentTest, PictureWithoutThumbnailKeepsReaderAligned) {
    put("2/tav.dat", QByteArray(4, '\0'));
    put("2/1.bmp", pattern(10, 1));
    put("2/2.bmp", pattern(20, 2));
    put("2/t1.bmp", pattern(5, 3));     // t2.bmp missing: 3 files, counted as 2 pairs
    put("img/0_.jpg", pattern(40, 4));  // no thumbnail
    put("img/1.bmp", pattern(30, 5));
    put("img/t1.bmp", pattern(6, 6));
    ASSERT_EQ(f->writeDocument(docPath()), 0);
    const auto before = tree(f->workFolder());
    emptyWorkFolder();
    ASSERT_EQ(f->readDocument(docPath()), 0);
    EXPECT_EQ(tree(f->workFolder()), before);
}

TEST_F(DocumentTest, PhotoStoreCountRoundsHalvesToEvenButKeepsEveryListedPhoto) {
    // Five files: 2.5 pairs, written as 2 (halves to even) while the list is shorter.
    put("img/0.bmp", pattern(10, 1));
    put("img/t0.bmp", pattern(5, 2));
    put("img/1.bmp", pattern(11, 3));
    put("img/t1.bmp", pattern(6, 4));
    put("img/2.bmp", pattern(12, 5));  // a leftover without list entry or thumbnail
    ASSERT_EQ(f->writeDocument(docPath()), 0);
    const QByteArray doc = readFile(docPath());
    const int at = doc.indexOf(QByteArray("OriginalImage\0", 14)) + 14;
    EXPECT_EQ(doc.mid(at, 4), QByteArray("\2\0\0\0", 4));

    // Three listed photos whose last thumbnail could not be written: all three are packed.
    for (int i = 0; i < 3; ++i)
        f->photos().photoList.push_back({QStringLiteral("画像"), true, 10, 10});
    ASSERT_EQ(f->writeDocument(docPath()), 0);
    const auto before = tree(f->workFolder());
    emptyWorkFolder();
    ASSERT_EQ(f->readDocument(docPath()), 0);
    EXPECT_EQ(tree(f->workFolder()), before);
}

TEST_F(DocumentTest, EveryTruncationEndsInItsCode) {
    put("0/tav.dat", QByteArray(4, '\0'));
    put("3/tav.dat", pattern(30, 1));
    put("3/1.bmp", pattern(20, 2));
    put("3/t1.bmp", pattern(5, 3));
    put("img/0_.jpg", pattern(25, 7));
    put("img/t0_.bmp", pattern(6, 8));
    put("thumb/a.cache", pattern(7, 11));
    ASSERT_EQ(f->writeDocument(docPath()), 0);
    const QByteArray full = readFile(docPath());
    const int thumbTagEnd = full.lastIndexOf(QByteArray("Thumb\0", 6)) + 6;
    // Every cut in the header, then a stride through the sections, and the cuts around the
    // last tag.
    std::vector<int> lengths;
    for (int len = 0; len <= full.size(); len += len < 80 ? 1 : 5) lengths.push_back(len);
    for (int len : {thumbTagEnd - 1, thumbTagEnd, int(full.size()) - 1, int(full.size())})
        lengths.push_back(len);
    for (int len : lengths) {
        writeFile(docPath(QStringLiteral("cut.tvx")), full.left(len));
        const int want = len < 17 ? 255 : len < 41 ? 254 : len < thumbTagEnd ? 253 : 0;
        ASSERT_EQ(f->readDocument(docPath(QStringLiteral("cut.tvx"))), want) << len;
    }
}

TEST_F(DocumentTest, HostileEntriesFailWithoutWritingOutside) {
    struct Case {
        const char* what;
        QByteArray doc;
    };
    auto withPage0 = [](auto&& addEntry) {
        Bytes b;
        b.header().tag("PageInfo").i32(0);
        addEntry(b);
        return b.b;
    };
    const std::vector<Case> cases = {
        {"parent", withPage0([](Bytes& b) { b.entry("../x", "abc"); })},
        {"parent-sep", withPage0([](Bytes& b) { b.entry("..\\x", "abc"); })},
        {"slash", withPage0([](Bytes& b) { b.entry("a/b", "abc"); })},
        {"absolute", withPage0([](Bytes& b) { b.entry("/tmp/x", "abc"); })},
        {"drive", withPage0([](Bytes& b) { b.entry("c:x", "abc"); })},
        {"empty name", withPage0([](Bytes& b) { b.entry("", "abc"); })},
        {"dot", withPage0([](Bytes& b) { b.entry(".", "abc"); })},
        {"negative size",
         withPage0([](Bytes& b) { b.i32(3).raw(QByteArray("abc\0", 4)).i32(-5); })},
        {"huge size", withPage0([](Bytes& b) {
             b.i32(3).raw(QByteArray("abc\0", 4)).i32(0x7FFFFFFF).raw("xy");
         })},
        {"negative name length", withPage0([](Bytes& b) { b.i32(-1).raw("abc"); })},
        {"huge name length", withPage0([](Bytes& b) { b.i32(0x7FFFFFF0).raw("abc"); })},
        {"wrong page index", Bytes().header().tag("PageInfo").i32(1).entry("tav.dat", "x").b},
        {"garbage after header", Bytes().header().raw(pattern(5000, 3)).b},
    };
    for (const Case& c : cases) {
        emptyWorkFolder();
        writeFile(docPath(), c.doc);
        EXPECT_EQ(f->readDocument(docPath()), 253) << c.what;
        expectNothingOutsideWork();
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/x"))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(workPath("0/abc"))) << c.what;  // partial file removed
    }
}

TEST_F(DocumentTest, CountsTheFileCannotHoldFailAtOnce) {
    Bytes b;
    b.header().tag("PageInfo");
    for (int p = 0; p < 17; ++p) b.i32(p).entry("tav.dat", {});
    b.tag("PageImage").i32(0).i32(0x3FFFFFFF).raw(pattern(100, 1));
    writeFile(docPath(), b.b);
    EXPECT_EQ(f->readDocument(docPath()), 253);

    Bytes s;
    s.header().tag("PageInfo");
    for (int p = 0; p < 17; ++p) s.i32(p).entry("tav.dat", {});
    s.tag("PageImage");
    for (int p = 0; p < 17; ++p) s.i32(p).i32(-4);  // a negative count is no pictures
    s.tag("OriginalImage").i32(0x7FFFFFFF);
    emptyWorkFolder();
    writeFile(docPath(), s.b);
    EXPECT_EQ(f->readDocument(docPath()), 253);
}

TEST_F(DocumentTest, ThumbCacheErrorsAreIgnored) {
    Bytes s;
    s.header().tag("PageInfo");
    for (int p = 0; p < 17; ++p) s.i32(p).entry("tav.dat", {});
    s.tag("PageImage");
    for (int p = 0; p < 17; ++p) s.i32(p).i32(0);
    s.tag("OriginalImage").i32(0).tag("Thumb").i32(3).entry("ok", "1").entry("../bad", "2");
    writeFile(docPath(), s.b);
    EXPECT_EQ(f->readDocument(docPath()), 0);
    EXPECT_EQ(readFile(workPath("thumb/ok")), QByteArray("1"));
    expectNothingOutsideWork();
}

TEST_F(DocumentTest, OpenReportsUnreadableFiles) {
    struct Case {
        QByteArray bytes;
        QString message;
        QString bookType;
    };
    QByteArray random16(16, '\0');
    QRandomGenerator rng(7);
    for (auto& c : random16) c = char(rng.bounded(256));
    const std::vector<Case> cases = {
        {random16, kNotTav, QStringLiteral("Basic")},
        {pattern(400, 9), kOtherVersion, QStringLiteral("Basic")},
        {Bytes().header("TavGrand        ", {2, 0, 0, 0}).b, kOtherVersion,
         QStringLiteral("Grand")},
        {Bytes().header("TavExtra        ").tag("PageInfo").i32(0).entry("a/b", "z").b, kReadFailed,
         QStringLiteral("Extra")},
    };
    // A document that cannot be read leaves the current book as it was, on disk and in memory,
    // with the document's path and version of before; only what it unpacked goes.
    put("3/tav.dat", pattern(30, 1));
    put("img/0_.jpg", pattern(25, 7));
    const auto before = tree(f->workFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bookType.toStdString());
        fb.clear();
        f->book().bookTypeName = QStringLiteral("Basic");
        f->document().modified = true;
        f->document().documentPath = QStringLiteral("/books/before.tvx");
        f->document().documentVersion = {2, 0, 1, 0};
        writeFile(docPath(), c.bytes);
        EXPECT_FALSE(f->openDocument(docPath()));
        EXPECT_EQ(fb.messages(), QStringList{c.message});
        EXPECT_EQ(f->book().bookTypeName, QStringLiteral("Basic"));
        EXPECT_TRUE(f->document().modified);
        EXPECT_EQ(f->document().documentPath, QStringLiteral("/books/before.tvx"));
        EXPECT_EQ(f->document().documentVersion, (std::array<int, 4>{2, 0, 1, 0}));
        EXPECT_EQ(tree(f->workFolder()), before);
        EXPECT_FALSE(fb.busyVisible);
        EXPECT_EQ(fb.hourglassDepth, 0);
        expectNothingOutsideWork();
    }
    // A document read through replaces the book; the book kept aside meanwhile is gone.
    ASSERT_EQ(f->writeDocument(docPath(QStringLiteral("good.tvx"))), 0);
    put("5/tav.dat", pattern(30, 2));
    fb.clear();
    EXPECT_TRUE(f->openDocument(docPath(QStringLiteral("good.tvx"))));
    EXPECT_TRUE(fb.messages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(workPath("5/tav.dat")));
    EXPECT_EQ(readFile(workPath("3/tav.dat")), pattern(30, 1));
    expectNothingOutsideWork();
}

TEST_F(DocumentTest, OpenMissingFileLeavesWorkFolder) {
    put("0/tav.dat", QByteArray(4, '\0'));
    EXPECT_FALSE(f->openDocument(docPath(QStringLiteral("none.tvx"))));
    EXPECT_EQ(fb.messages(),
              QStringList{QStringLiteral("指定されたファイルが見つかりません。ファイル名=") +
                          docPath(QStringLiteral("none.tvx"))});
    EXPECT_TRUE(QFileInfo::exists(workPath("0/tav.dat")));
    // A document inside the work folder would be deleted before it is read: refused.
    ASSERT_EQ(f->writeDocument(workPath("inside.tvx")), 0);
    fb.clear();
    EXPECT_FALSE(f->openDocument(workPath("inside.tvx")));
    EXPECT_EQ(fb.messages(), QStringList{kReadFailed});
    EXPECT_TRUE(QFileInfo::exists(workPath("inside.tvx")));
    EXPECT_TRUE(QFileInfo::exists(workPath("0/tav.dat")));
    fb.clear();
    EXPECT_FALSE(f->openDocument(QString()));  // dialog cancelled
    EXPECT_EQ(fb.count("dialog"), 1);
    EXPECT_EQ(fb.hourglassDepth, 0);
}

TEST_F(DocumentTest, SaveAddsExtensionAndLeavesNoBackup) {
    fillBook();
    fb.dialogAnswers = {docPath(QStringLiteral("mybook"))};
    f->document().modified = true;
    ASSERT_TRUE(f->SaveFile());
    const QString saved = docPath(QStringLiteral("mybook.tvx"));
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(f->document().documentPath, saved);
    EXPECT_EQ(f->document().windowCaption, QStringLiteral("タヴリオ ") + saved);
    EXPECT_FALSE(f->document().modified);
    EXPECT_EQ(readFile(workPath("tav_std.dat")), QByteArray(1, '\1'));

    // Saving over it: the new content replaces it and no backup stays behind.
    put("img/1.bmp", pattern(2500, 99));
    fb.dialogAnswers = {saved};
    ASSERT_TRUE(f->SaveFile());
    EXPECT_FALSE(QFileInfo::exists(docPath(QStringLiteral("mybook.BAK"))));
    emptyWorkFolder();
    ASSERT_EQ(f->readDocument(saved), 0);
    EXPECT_EQ(readFile(workPath("img/1.bmp")), pattern(2500, 99));
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_EQ(fb.hourglassDepth, 0);
}

TEST_F(DocumentTest, ExistingBackupStopsTheSave) {
    writeFile(docPath(), "old document");
    writeFile(docPath(QStringLiteral("book.BAK")), "older backup");
    fb.dialogAnswers = {docPath()};
    f->document().modified = true;
    EXPECT_FALSE(f->SaveFile());
    EXPECT_EQ(fb.messages(),
              QStringList{QStringLiteral("バックアップファイルの作成に失敗しました")});
    EXPECT_EQ(readFile(docPath()), QByteArray("old document"));
    EXPECT_EQ(readFile(docPath(QStringLiteral("book.BAK"))), QByteArray("older backup"));
    EXPECT_TRUE(f->document().modified);
    EXPECT_EQ(fb.hourglassDepth, 0);
}

// A current page that cannot be written to its folder would be missing from the document:
// the save stops with the failure message before anything is written.
TEST_F(DocumentTest, UnflushedCurrentPageStopsTheSave) {
    writeFile(docPath(), "old document");
    f->book().currentPage = 4;
    put("4", "a file where the page folder belongs");
    f->document().modified = true;
    fb.dialogAnswers = {docPath()};
    EXPECT_FALSE(f->SaveFile());
    EXPECT_EQ(fb.messages(), QStringList{QStringLiteral("保存できませんでした。")});
    EXPECT_EQ(readFile(docPath()), QByteArray("old document"));
    EXPECT_TRUE(f->document().modified);
    EXPECT_EQ(fb.count("dialog"), 0);
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_EQ(fb.hourglassDepth, 0);
}

// The work folder is deleted at exit: a document saved into it (directly, or through a
// link to a folder inside it) would be lost, so the save refuses.
TEST_F(DocumentTest, SaveIntoTheWorkFolderIsRefused) {
    QDir().mkpath(workPath("thumb"));
    ASSERT_TRUE(QFile::link(workPath("thumb"), docPath(QStringLiteral("link"))));
    for (const QString& target :
         {workPath("thumb/book.tvx"), docPath(QStringLiteral("link/book.tvx"))}) {
        fb.clear();
        f->document().modified = true;
        fb.dialogAnswers = {target};
        EXPECT_FALSE(f->SaveFile()) << target.toStdString();
        EXPECT_EQ(fb.messages(), QStringList{QStringLiteral("保存できませんでした。")});
        EXPECT_FALSE(QFileInfo::exists(workPath("thumb/book.tvx")));
        EXPECT_TRUE(f->document().modified);
        EXPECT_TRUE(f->document().documentPath.isEmpty());
        EXPECT_EQ(fb.hourglassDepth, 0);
    }
}

TEST_F(DocumentTest, CancelledDialogSavesNothing) {
    EXPECT_FALSE(f->SaveFile());
    EXPECT_EQ(fb.hourglassDepth, 0);
    EXPECT_TRUE(fb.messages().isEmpty());
}

// The file size limit makes the write fail halfway, as a full disk would; it applies to root
// too, and SIGXFSZ is ignored so the write returns an error instead of ending the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = saved_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(DocumentTest, FailedWriteKeepsPreviousVersionAsTvw) {
    put("0/tav.dat", QByteArray(4, '\0'));
    fb.dialogAnswers = {docPath()};
    ASSERT_TRUE(f->SaveFile());
    const QByteArray previous = readFile(docPath());

    put("img/0_.jpg", pattern(300000, 1));
    put("img/t0_.bmp", pattern(100, 2));
    f->document().modified = true;
    fb.clear();
    fb.dialogAnswers = {docPath()};
    bool saved = true;
    {
        FileSizeLimit limit(64 * 1024);
        saved = f->SaveFile();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(fb.messages(), QStringList{QStringLiteral("保存できませんでした。")});
    EXPECT_FALSE(QFileInfo::exists(docPath()));  // the partial file is gone
    EXPECT_FALSE(QFileInfo::exists(docPath(QStringLiteral("book.BAK"))));
    EXPECT_EQ(readFile(docPath(QStringLiteral("book.tvw"))), previous);
    EXPECT_TRUE(f->document().modified);
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_EQ(fb.hourglassDepth, 0);

    // Another failure while that .tvw exists: it is not replaced, and the newer previous
    // version stays under its .BAK name.
    writeFile(docPath(), "second version");
    fb.dialogAnswers = {docPath()};
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(f->SaveFile());
    }
    EXPECT_EQ(readFile(docPath(QStringLiteral("book.tvw"))), previous);
    EXPECT_EQ(readFile(docPath(QStringLiteral("book.BAK"))), QByteArray("second version"));
}

TEST_F(DocumentTest, WriteToFullDeviceFails) {
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    put("img/0_.jpg", pattern(200000, 1));
    EXPECT_EQ(f->writeDocument(QStringLiteral("/dev/full")), -1);
}

TEST_F(DocumentTest, RebuildShowsItsBusyTextsAndEndsOnPageZero) {
    f->book().currentPage = 9;
    EXPECT_TRUE(f->rebuildFromWorkFolder());
    EXPECT_EQ(f->book().currentPage, 0);
    EXPECT_EQ(f->book().pageWidth, 2570);
    QStringList texts;
    for (const auto& e : fb.events)
        if (e.kind == "busyText") texts << e.text;
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts.front(), QStringLiteral("処理中.."));
    EXPECT_TRUE(texts.contains(QStringLiteral("ページ処理中..")));
    EXPECT_FALSE(fb.busyVisible);
}

// Seeds for fuzz_document: a couple of small valid documents next to the test binary.
TEST_F(DocumentTest, WritesFuzzSeeds) {
    const QString dir =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../fuzz-seeds/document");
    ASSERT_TRUE(QDir().mkpath(dir));
    put("0/tav.dat", QByteArray(4, '\0'));
    ASSERT_EQ(f->writeDocument(dir + QStringLiteral("/empty-book.tvx")), 0);
    fillBook();
    put("3/2.bmp", pattern(300, 4));
    ASSERT_EQ(f->writeDocument(dir + QStringLiteral("/small-book.tvx")), 0);
    EXPECT_GT(QFileInfo(dir + QStringLiteral("/small-book.tvx")).size(), 0);
}

}  // namespace
}  // namespace tav::test
