// Seed corpora for the fuzz targets, written into <build>/fuzz-seeds/<target>/: for each
// format one complete file that has every section, files cut off inside each section, and
// files whose counts, lengths and sizes are hostile (negative, just past what remains, the
// int32 maximum). Every hostile seed is also checked here: it is refused, and reading it
// writes nothing but what the good part of the file holds.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <cstdint>
#include <functional>

#include "imaging/bmp.h"
#include "imaging/jpeg.h"
#include "store/itemfile.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

QString seedFolder(const char* target) {
    const QString dir = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                        QStringLiteral("/../fuzz-seeds/") + QLatin1String(target));
    QDir().mkpath(dir);
    return dir;
}

void putI32(QByteArray& b, qsizetype at, std::int32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = char((std::uint32_t(v) >> (8 * k)) & 0xFF);
}

std::int32_t getI32(const QByteArray& b, qsizetype at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t(uchar(b[at + k])) << (8 * k);
    return static_cast<std::int32_t>(v);
}

// Where the fields of a document file lie, found by walking its layout.
struct DocumentMap {
    qsizetype version = 0, pageInfo = 0, pageImage = 0, original = 0, thumb = 0;
    qsizetype firstPictureCount = -1;  // the count of the first page with pictures
    qsizetype originalCount = 0, thumbCount = 0;
    qsizetype firstEntry = 0;     // name length of page 0's item file entry
    qsizetype firstPicture = -1;  // name length of the first picture entry
};

DocumentMap mapDocument(const QByteArray& d) {
    DocumentMap m;
    qsizetype pos = 17;
    auto tag = [&](const char* t) {
        const qsizetype at = pos;
        pos += qsizetype(qstrlen(t)) + 1;
        return at;
    };
    auto entry = [&]() {
        const qsizetype at = pos;
        pos += 4 + getI32(d, pos) + 1;
        pos += 4 + getI32(d, pos);
        return at;
    };
    m.version = tag("Version");
    pos += 16;
    m.pageInfo = tag("PageInfo");
    for (int p = 0; p < 17; ++p) {
        pos += 4;
        const qsizetype at = entry();
        if (p == 0) m.firstEntry = at;
    }
    m.pageImage = tag("PageImage");
    for (int p = 0; p < 17; ++p) {
        pos += 4;
        const int n = getI32(d, pos);
        if (n > 0 && m.firstPictureCount < 0) m.firstPictureCount = pos;
        pos += 4;
        for (int k = 0; k < 2 * n; ++k) {
            const qsizetype at = entry();
            if (m.firstPicture < 0) m.firstPicture = at;
        }
    }
    m.original = tag("OriginalImage");
    m.originalCount = pos;
    const int photos = getI32(d, pos);
    pos += 4;
    for (int k = 0; k < 2 * photos; ++k) entry();
    m.thumb = tag("Thumb");
    m.thumbCount = pos;
    return m;
}

// Every regular file below folder with its size, as "relative path:size".
QStringList filesBelow(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << QDir(folder).relativeFilePath(it.filePath()) + QLatin1Char(':') +
                   QString::number(it.fileInfo().size());
    }
    out.sort();
    return out;
}

class DocumentSeeds : public ModelTest {
  protected:
    void put(const QString& rel, const QByteArray& bytes) {
        const QString p = workPath(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        ASSERT_TRUE(writeFile(p, bytes));
    }
    // A book with something in every section: item files of two pages, a picture with its
    // thumbnail on page 3, a JPEG photo and a bitmap photo with their thumbnails, and two
    // files in the browser's thumbnail cache (one with a CP932 name).
    QByteArray completeBook() {
        std::vector<TItemStatus> page(1);
        TItemStatus text = makeItem(kText, 10, 20, 300, 35);
        text.text = QStringLiteral("縦書き\r\nABC");
        text.fontName = QStringLiteral("@ＭＳ 明朝");
        page.push_back(text);
        TItemStatus photo = makeItem(kPhoto, -500, 0, 400, 300);
        photo.imageNo = 1;
        page.push_back(photo);
        put("0/tav.dat", encodeItemFile(page, 2));
        put("3/tav.dat", encodeItemFile({TItemStatus(), makeItem(kEllipse, 0, 0, 90, 60)}, 1));
        put("3/1.bmp", encodeBmp(solidImage(8, 6, qRgb(200, 10, 10))));
        put("3/t1.bmp", encodeBmp(solidImage(2, 2, qRgb(200, 10, 10))));
        put("img/0_.jpg", encodeJpeg(solidImage(16, 16, qRgb(10, 200, 10))));
        put("img/t0_.bmp", encodeBmp(solidImage(4, 4, qRgb(10, 200, 10))));
        put("img/1.bmp", encodeBmp(solidImage(5, 3, qRgb(10, 10, 200))));
        put("img/t1.bmp", encodeBmp(solidImage(2, 1, qRgb(10, 10, 200))));
        put("thumb/a.cache", QByteArray(40, 'a'));
        put("thumb/写真.cache", QByteArray(12, 'b'));
        f->book().documentTypeCode = QStringLiteral("TavBasic");
        const QString path = tmp.path() + QStringLiteral("/complete.tvx");
        EXPECT_EQ(f->writeDocument(path), 0);
        return readFile(path);
    }
    // Reads bytes as a document into a fresh work folder; the result code and the folder's
    // files.
    int read(const QByteArray& bytes, QStringList* files = nullptr) {
        const QString path = tmp.path() + QStringLiteral("/probe.tvx");
        EXPECT_TRUE(writeFile(path, bytes));
        QTemporaryDir sandbox;
        const QString work = sandbox.path() + QStringLiteral("/tav_backup_editor");
        QDir().mkpath(work);
        RecordingFeedback fb2;
        TForm2 form(fb2, work);
        const int rc = form.readDocument(path);
        const QStringList top =
            QDir(sandbox.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(top, QStringList{QStringLiteral("tav_backup_editor")});
        if (files) *files = filesBelow(work);
        return rc;
    }
};

TEST_F(DocumentSeeds, EverySectionCutOrHostileIsRefused) {
    const QByteArray good = completeBook();
    ASSERT_FALSE(good.isEmpty());
    const DocumentMap m = mapDocument(good);
    ASSERT_GT(m.firstPicture, 0);
    ASSERT_EQ(getI32(good, m.originalCount), 2);
    ASSERT_EQ(getI32(good, m.thumbCount), 2);
    QStringList full;
    ASSERT_EQ(read(good, &full), 0);
    EXPECT_TRUE(full.contains(QStringLiteral("3/1.bmp:") +
                              QString::number(encodeBmp(solidImage(8, 6, 0)).size())));
    EXPECT_TRUE(full.contains(QStringLiteral("thumb/写真.cache:12")));

    const QString dir = seedFolder("document");
    ASSERT_TRUE(writeFile(dir + QStringLiteral("/complete.tvx"), good));

    auto patched = [&](qsizetype at, std::int32_t v) {
        QByteArray b = good;
        putI32(b, at, v);
        return b;
    };
    QByteArray legacy = patched(m.version + 8 + 8, 0);  // 2.0.0.0
    QByteArray badName = good;
    badName.replace(m.firstEntry + 4, 7, QByteArray("../x.da"));
    QByteArray badCp932 = good;
    badCp932[m.firstEntry + 4] = char(0x81);  // a lead byte before "av.dat": not CP932
    badCp932[m.firstEntry + 5] = char(0x20);
    QByteArray pageOrder = patched(m.pageInfo + 9, 1);  // page 0 announced as page 1

    struct Case {
        const char* name;
        QByteArray bytes;
        int rc;
    };
    const std::int32_t kMax = 2147483647;
    const qsizetype nameLen = m.firstEntry, size = m.firstEntry + 4 + 8;
    const std::vector<Case> cases = {
        {"cut-type-code.tvx", good.left(10), 255},
        {"cut-version.tvx", good.left(m.version + 12), 254},
        {"legacy-version.tvx", legacy, 254},
        {"cut-page-info.tvx", good.left(m.pageInfo + 40), 253},
        {"cut-page-image.tvx", good.left(m.firstPicture + 20), 253},
        {"cut-original.tvx", good.left(m.originalCount + 30), 253},
        {"page-order.tvx", pageOrder, 253},
        {"name-dotdot.tvx", badName, 253},
        {"name-not-cp932.tvx", badCp932, 253},
        {"name-length-max.tvx", patched(nameLen, kMax), 253},
        {"name-length-negative.tvx", patched(nameLen, -1), 253},
        {"name-length-1025.tvx", patched(nameLen, 1025), 253},
        {"entry-size-max.tvx", patched(size, kMax), 253},
        {"entry-size-negative.tvx", patched(size, -8), 253},
        {"entry-size-past-end.tvx", patched(size, int(good.size())), 253},
        {"picture-count-max.tvx", patched(m.firstPictureCount, kMax), 253},
        {"picture-count-wraps.tvx", patched(m.firstPictureCount, 0x40000001), 253},
        {"photo-count-max.tvx", patched(m.originalCount, kMax), 253},
        {"photo-count-past-end.tvx", patched(m.originalCount, 3), 253},
        {"picture-size-max.tvx", patched(m.firstPicture + 4 + 6, kMax), 253},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(dir + QLatin1Char('/') + QLatin1String(c.name), c.bytes));
        QStringList files;
        EXPECT_EQ(read(c.bytes, &files), c.rc);
        // Whatever was unpacked is a file of the complete book, byte for byte as long.
        for (const QString& file : files) EXPECT_TRUE(full.contains(file)) << file.toStdString();
    }

    // The thumbnail cache can be rebuilt: a hostile count there still reads the rest.
    for (std::int32_t count : {kMax, -1, 3}) {
        SCOPED_TRACE(count);
        const QByteArray b = patched(m.thumbCount, count);
        ASSERT_TRUE(writeFile(dir + QStringLiteral("/thumb-count-%1.tvx").arg(count), b));
        QStringList files;
        EXPECT_EQ(read(b, &files), 0);
        for (const QString& file : full)
            if (!file.startsWith(QStringLiteral("thumb/"))) {
                EXPECT_TRUE(files.contains(file)) << file.toStdString();
            }
    }
}

TEST(ItemFileSeeds, HostileCountsAndLengthsReadOnlyWhatIsThere) {
    std::vector<TItemStatus> items(1);
    for (int kind : {kText, kPhoto, kEllipse, kRectangle})
        items.push_back(makeItem(kind, 1, 2, 30, 40));
    items[1].text = QStringLiteral("一行目\r\n二行目");
    items[1].fontName = QStringLiteral("@ＭＳ ゴシック");
    TItemStatus extreme = makeItem(kRectangle, -2147483647 - 1, 2147483647, 2147483647, -1);
    extreme.angle = -2147483647 - 1;
    extreme.kind = 99;  // no such kind
    items.push_back(extreme);
    const QByteArray good = encodeItemFile(items, 5);
    const qsizetype fontLength = 4 + 13 * 4;  // after N and the 13 fields before fontName
    const qsizetype textLength = fontLength + 4 + getI32(good, fontLength) + 1 + 4 * 4;

    auto patched = [&](qsizetype at, std::int32_t v) {
        QByteArray b = good;
        putI32(b, at, v);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        int records;  // records that read completely
    };
    const std::vector<Case> cases = {
        {"all-kinds.dat", good, 5},
        {"count-max.dat", patched(0, 2147483647), 5},
        {"count-negative.dat", patched(0, -5), 0},
        {"count-zero-with-records.dat", patched(0, 0), 0},
        {"font-length-max.dat", patched(fontLength, 2147483647), 0},
        {"font-length-negative.dat", patched(fontLength, -1), 0},
        {"text-length-max.dat", patched(textLength, 2147483647), 0},
        {"text-length-negative.dat", patched(textLength, -2), 0},
        {"cut-in-record.dat", good.left(good.size() - 7), 4},
        {"cut-in-count.dat", good.left(3), 0},
    };
    const QString dir = seedFolder("itemfile");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(dir + QLatin1Char('/') + QLatin1String(c.name), c.bytes));
        ItemFileReader r;
        int complete = 0;
        if (r.openItemData(c.bytes) == 0) {
            const int limit = r.recordLimit();
            EXPECT_LE(limit, c.bytes.size() / r.minimumRecordBytes() + 1);
            TItemStatus rec;
            for (int i = 0; i < limit && r.readItem(rec) == 0; ++i) ++complete;
        }
        EXPECT_EQ(complete, c.records);
    }
}

// Inserts a marker segment (code, payload) right after the SOI marker.
QByteArray withSegment(const QByteArray& jpeg, unsigned char code, const QByteArray& payload) {
    QByteArray seg;
    seg.append(char(0xFF)).append(char(code));
    const int len = int(payload.size()) + 2;
    seg.append(char(len >> 8)).append(char(len & 0xFF)).append(payload);
    return jpeg.left(2) + seg + jpeg.mid(2);
}

// Offset of the first marker (0xFF code) at or after from, skipping stuffed bytes and
// restart markers inside entropy-coded data.
qsizetype nextMarker(const QByteArray& b, qsizetype from, unsigned char code) {
    for (qsizetype i = from; i + 1 < b.size(); ++i)
        if (uchar(b[i]) == 0xFF && uchar(b[i + 1]) == code) return i;
    return -1;
}

TEST(JpegSeeds, HostileStructuresAreRefusedOrDecodeSmall) {
    QImage picture(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) picture.setPixel(x, y, qRgb(x * 5, y * 7, (x + y) * 3));
    const QByteArray good = encodeJpeg(picture);
    ASSERT_FALSE(good.isEmpty());
    const qsizetype sof = nextMarker(good, 2, 0xC0);
    const qsizetype sos = nextMarker(good, 2, 0xDA);
    const qsizetype eoi = good.lastIndexOf(QByteArray("\xFF\xD9", 2));
    ASSERT_GT(sof, 0);
    ASSERT_GT(sos, sof);
    ASSERT_GT(eoi, sos);

    auto sized = [&](int w, int h) {
        QByteArray b = good;
        b[sof + 5] = char(h >> 8);
        b[sof + 6] = char(h & 0xFF);
        b[sof + 7] = char(w >> 8);
        b[sof + 8] = char(w & 0xFF);
        return b;
    };
    // The one scan repeated: a baseline file may hold one scan only, so 600 copies of it are
    // what a scan bomb looks like to a baseline decoder.
    QByteArray manyScans = good.left(eoi);
    const QByteArray scan = good.mid(sos, eoi - sos);
    for (int k = 0; k < 600; ++k) manyScans += scan;
    manyScans += QByteArray("\xFF\xD9", 2);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool decodes;
    };
    const std::vector<Case> cases = {
        {"comment.jpg", withSegment(good, 0xFE, QByteArray("a comment")), true},
        {"restart-interval-without-markers.jpg", withSegment(good, 0xDD, QByteArray("\x00\x01", 2)),
         false},
        {"zero-width.jpg", sized(0, 32), false},
        {"zero-height.jpg", sized(48, 0), false},
        {"claims-65535-square.jpg", sized(65535, 65535), false},
        {"repeated-scans.jpg", manyScans, false},
        {"no-scan.jpg", good.left(sos) + QByteArray("\xFF\xD9", 2), false},
        {"empty-exif.jpg", withSegment(good, 0xE1, QByteArray("Exif\0\0", 6)), true},
        {"exif-offset-past-end.jpg",
         withSegment(good, 0xE1, QByteArray("Exif\0\0II*\0\xFF\xFF\xFF\x7F", 14)), true},
    };
    const QString dir = seedFolder("jpeg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(dir + QLatin1Char('/') + QLatin1String(c.name), c.bytes));
        const QImage img = decodeJpeg(c.bytes, 1, true);
        EXPECT_EQ(!img.isNull(), c.decodes);
        if (!img.isNull()) {
            EXPECT_EQ(img.size(), QSize(48, 32));
        }
    }
}

}  // namespace
}  // namespace tav::test
