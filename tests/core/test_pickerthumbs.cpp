// Thumbnails of the folder browser: the decode of one file (scale, orientation, broken files),
// the cache file, and the service on a folder of real JPEGs: every photo delivered once, a
// corrupt, truncated or huge one as failed without stopping the others, visible items first,
// nothing after leaving the folder, the cache served on the second visit and a changed file
// thumbnailed again.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <map>

#include "imaging/bmp.h"
#include "imaging/jpeg.h"
#include "picker/thumbcache.h"
#include "picker/thumbdecode.h"
#include "picker/thumbnailservice.h"
#include "support/exifjpeg.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Left half red, right half blue, so a thumbnail shows which way it was turned.
QImage halves(int w, int h, QRgb left = qRgb(220, 0, 0), QRgb right = qRgb(0, 0, 220)) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? left : right);
    return img;
}

QByteArray jpegOf(const QImage& img) {
    return encodeJpeg(img, 90);
}

// The JPEG with an APP1 EXIF segment (little-endian TIFF, IFD0 with the orientation only)
// right after SOI.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation) {
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const char ifd[] = {1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, char(orientation), 0, 0, 0, 0, 0, 0, 0};
    tiff.append(ifd, sizeof ifd);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray seg("\xFF\xE1", 2);
    const int len = int(payload.size()) + 2;
    seg.append(char(len >> 8)).append(char(len & 0xFF)).append(payload);
    return jpeg.left(2) + seg + jpeg.mid(2);
}

// The JPEG with the frame size in its SOF0 header replaced.
QByteArray withFrameSize(QByteArray jpeg, int w, int h) {
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xFF);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xFF);
    return jpeg;
}

TEST(ThumbDecode, ScaleFitAndOrientation) {
    const struct {
        int w, h, orientation;
        QSize size;
        int denom;
    } cases[] = {
        {4000, 3000, 1, {84, 63}, 8}, {640, 480, 1, {84, 63}, 4},
        {300, 400, 1, {63, 84}, 4},   {60, 40, 1, {60, 40}, 1},  // small pictures are not enlarged
        {640, 480, 6, {63, 84}, 4},                              // turned a quarter: sides swap
        {2000, 20, 1, {84, 1}, 8},                               // never thinner than one pixel
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thumbDecodeDenom(c.w, c.h, 84), c.denom) << c.w << "x" << c.h;
        QByteArray bytes = jpegOf(halves(c.w, c.h));
        if (c.orientation != 1) bytes = withOrientation(bytes, quint16(c.orientation));
        QString error;
        const QImage t = makeThumbnailFromData(bytes, PickerKind::Jpeg, 84, &error);
        ASSERT_FALSE(t.isNull()) << error.toStdString();
        EXPECT_EQ(t.size(), c.size) << c.w << "x" << c.h << " o" << c.orientation;
        EXPECT_EQ(t.format(), QImage::Format_RGB32);
        if (c.orientation == 6) {
            // Orientation 6 turns clockwise: the left (red) half ends on top.
            EXPECT_GT(qRed(t.pixel(t.width() / 2, 2)), 150);
            EXPECT_GT(qBlue(t.pixel(t.width() / 2, t.height() - 3)), 150);
        }
    }
    const QImage bmp = makeThumbnailFromData(encodeBmp(halves(168, 84)), PickerKind::Bitmap);
    EXPECT_EQ(bmp.size(), QSize(84, 42));
}

TEST(ThumbDecode, BrokenFilesGiveNoPicture) {
    const QByteArray good = jpegOf(halves(640, 480));
    const struct {
        const char* what;
        QByteArray bytes;
        PickerKind kind;
    } cases[] = {
        {"empty", QByteArray(), PickerKind::Jpeg},
        {"garbage", QByteArray(5000, 'x'), PickerKind::Jpeg},
        {"truncated", good.left(good.size() / 2), PickerKind::Jpeg},
        {"header only", good.left(200), PickerKind::Jpeg},
        {"huge frame", withFrameSize(good, 20000, 20000), PickerKind::Jpeg},
        {"jpeg named bmp", good, PickerKind::Bitmap},
        {"huge bitmap",
         [] {
             QByteArray b = encodeBmp(halves(8, 8));
             const qint32 big = 20000;
             std::memcpy(b.data() + 18, &big, 4);
             std::memcpy(b.data() + 22, &big, 4);
             return b;
         }(),
         PickerKind::Bitmap},
        {"other kind", good, PickerKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(makeThumbnailFromData(c.bytes, c.kind).isNull()) << c.what;
    QTemporaryDir tmp;
    EXPECT_TRUE(makeThumbnail(tmp.path() + "/missing.jpg", PickerKind::Jpeg).isNull());
    EXPECT_EQ(thumbnailPlaceholder().size(), QSize(84, 84));
}

QImage filled(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A noisy picture, so that its JPEG is far larger than what is read first.
QImage noisy(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    quint32 s = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            const int n = int(s >> 26);  // 0..63
            img.setPixel(x, y, x < w / 2 ? qRgb(190 + n, n, n) : qRgb(n, n, 190 + n));
        }
    return img;
}

bool greenish(const QImage& t) {
    const QRgb c = t.pixel(t.width() / 2, t.height() / 2);
    return qGreen(c) > 150 && qRed(c) < 80 && qBlue(c) < 80;
}

// The camera's copy is used when it fits the photo; anything odd about it sends the browser
// to the photo itself (red and blue halves here, the copy being green).
TEST(ThumbDecode, ExifThumbnailUsedOnlyWhenItFits) {
    const QByteArray green160 = jpegOf(filled(160, 120, qRgb(0, 200, 0)));
    const QByteArray main43 = jpegOf(halves(800, 600));
    QByteArray corrupt = green160;
    for (qsizetype i = 200; i < corrupt.size() - 2; ++i) corrupt[i] = char(0x5A);
    const struct {
        const char* what;
        QByteArray file;
        bool fromCopy;
        QSize size;
    } cases[] = {
        {"camera file", withExifThumbnail(main43, green160), true, {84, 63}},
        {"big-endian", withExifThumbnail(main43, green160, 1, true), true, {84, 63}},
        {"turned copy", withExifThumbnail(main43, green160, 6), true, {63, 84}},
        {"letterboxed copy",
         withExifThumbnail(jpegOf(halves(900, 600)), green160),
         false,
         {84, 55}},
        {"copy too small",
         withExifThumbnail(main43, jpegOf(filled(80, 60, qRgb(0, 200, 0)))),
         false,
         {84, 63}},
        {"corrupt copy", withExifThumbnail(main43, corrupt), false, {84, 63}},
        {"offset past the segment",
         withExifThumbnail(main43, green160, 1, false, 100000),
         false,
         {84, 63}},
        {"no end marker",
         withExifThumbnail(main43, green160) + QByteArray(3, '\0'),
         false,
         {84, 63}},
    };
    for (const auto& c : cases) {
        QString error;
        const QImage t = makeThumbnailFromData(c.file, PickerKind::Jpeg, 84, &error);
        ASSERT_FALSE(t.isNull()) << c.what << ": " << error.toStdString();
        EXPECT_EQ(t.size(), c.size) << c.what;
        EXPECT_EQ(greenish(t), c.fromCopy) << c.what;
        EXPECT_EQ(t.format(), QImage::Format_RGB32) << c.what;
    }
    // The copy of a turned photo is turned as the photo is: its left (red) half ends on top.
    const QImage turned = makeThumbnailFromData(
        withExifThumbnail(jpegOf(filled(800, 600, qRgb(0, 200, 0))), jpegOf(halves(160, 120)), 6),
        PickerKind::Jpeg);
    ASSERT_EQ(turned.size(), QSize(63, 84));
    EXPECT_GT(qRed(turned.pixel(31, 2)), 150);
    EXPECT_GT(qBlue(turned.pixel(31, 81)), 150);
    ExifThumbnailSpan span;
    EXPECT_FALSE(findExifThumbnail(main43, &span));
    EXPECT_FALSE(findExifThumbnail(withOrientation(main43, 6), &span));
}

// From a file, only the beginning is read for the copy; a file cut short gets no thumbnail
// even though its copy is intact, a frame header beyond what is read first is still found, and
// a photo too large is refused.
TEST(ThumbDecode, ExifThumbnailFromFilesKeepsTheBrokenFileRule) {
    QTemporaryDir tmp;
    const QByteArray green160 = jpegOf(filled(160, 120, qRgb(0, 200, 0)));
    const QByteArray plain = jpegOf(noisy(1200, 900));
    const QByteArray camera = withExifThumbnail(plain, green160);
    ASSERT_GT(camera.size(), kThumbProbeBytes * 2);
    // Comment segments push the frame header past the first read.
    QByteArray padded = camera;
    const qsizetype afterExif = 4 + ((uchar(camera[4]) << 8) | uchar(camera[5]));
    for (int i = 0; i < 4; ++i)
        padded.insert(afterExif, QByteArray("\xFF\xFE\xFF\xF0", 4) + QByteArray(0xFFF0 - 2, 'c'));
    const struct {
        const char* name;
        QByteArray bytes;
        bool good, fromCopy;
    } cases[] = {
        {"camera.jpg", camera, true, true},
        {"cut.jpg", camera.left(camera.size() * 4 / 5), false, false},
        {"padded.jpg", padded, true, true},
        {"plain.jpg", plain, true, false},
        {"huge.jpg", withFrameSize(plain, 30000, 30000), false, false},
    };
    for (const auto& c : cases) {
        const QString path = tmp.path() + "/" + c.name;
        ASSERT_TRUE(writeFile(path, c.bytes));
        const QImage t = makeThumbnail(path, PickerKind::Jpeg);
        EXPECT_EQ(!t.isNull(), c.good) << c.name;
        if (!t.isNull()) {
            EXPECT_EQ(t.size(), QSize(84, 63)) << c.name;
            EXPECT_EQ(greenish(t), c.fromCopy) << c.name;
        }
    }
}

TEST(ThumbCache, RoundTripAndDamagedFiles) {
    ThumbCacheMap m;
    m.insert(QStringLiteral("写真1.jpg"),
             {1234, 1700000000123LL, false, QByteArray("\xFF\xD8jpeg", 6)});
    m.insert(QStringLiteral("bad.jpg"), {7, -5, true, {}});
    const QByteArray bytes = encodeThumbCache(m);
    ThumbCacheMap back;
    ASSERT_TRUE(decodeThumbCache(bytes, &back));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.value(QStringLiteral("写真1.jpg")).jpeg,
              m.value(QStringLiteral("写真1.jpg")).jpeg);
    EXPECT_EQ(back.value(QStringLiteral("写真1.jpg")).mtimeMs, 1700000000123LL);
    EXPECT_TRUE(back.value(QStringLiteral("bad.jpg")).failed);

    // Every cut and a few flipped bytes read as nothing rather than as a wrong entry.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        ASSERT_FALSE(decodeThumbCache(bytes.left(n), &back)) << n;
        EXPECT_TRUE(back.isEmpty());
    }
    QByteArray lie = bytes;
    lie[8] = char(0xFF);  // count
    EXPECT_FALSE(decodeThumbCache(lie, &back));
    EXPECT_FALSE(decodeThumbCache(bytes + "x", &back));

    // File names: ASCII, the same for the same folder, different for same-named folders.
    const QString a = thumbCacheFileName("/media/card1/DCIM"),
                  b = thumbCacheFileName("/media/card2/DCIM");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, thumbCacheFileName("/media/card1/DCIM/"));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{20}\\.tvc$").match(a).hasMatch()) << a.toStdString();
}

// A folder of photos made in code, and the service run over it.
class ThumbServiceTest : public ::testing::Test {
  protected:
    QTemporaryDir tmp;
    QString photos, cache;
    void SetUp() override {
        photos = tmp.path() + "/photos";
        cache = tmp.path() + "/cache";
        QDir().mkpath(photos);
        QDir().mkpath(cache);
    }
    void put(const QString& name, const QByteArray& bytes, qint64 mtimeSecs = 1700000000) {
        const QString path = photos + "/" + name;
        ASSERT_TRUE(writeFile(path, bytes));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(mtimeSecs),
                                  QFileDevice::FileModificationTime));
    }
    std::vector<PickerEntry> list() { return listPickerFolder(photos).value(); }

    struct Delivery {
        quint64 generation;
        int index;
        QImage image;
        bool failed;
    };
    // Runs the service over the folder until it reports the folder done.
    std::vector<Delivery> visit(ThumbnailService& s, int firstVisible = 0) {
        std::vector<Delivery> got;
        bool done = false;
        auto c1 = QObject::connect(&s, &ThumbnailService::thumbnailReady,
                                   [&](quint64 g, int i, const QImage& img, bool failed) {
                                       EXPECT_EQ(QThread::currentThread(), qApp->thread());
                                       got.push_back({g, i, img, failed});
                                   });
        auto c2 =
            QObject::connect(&s, &ThumbnailService::folderDone, [&](quint64) { done = true; });
        const quint64 g = s.setFolder(photos, list(), firstVisible);
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(done);
        EXPECT_TRUE(s.waitForIdle(60000));
        QCoreApplication::processEvents();
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        for (const Delivery& d : got) EXPECT_EQ(d.generation, g);
        return got;
    }
    static std::map<int, Delivery> byIndex(const std::vector<Delivery>& v) {
        std::map<int, Delivery> m;
        for (const Delivery& d : v)
            EXPECT_TRUE(m.emplace(d.index, d).second) << "twice: " << d.index;
        return m;
    }
};

TEST_F(ThumbServiceTest, CorruptFilesDoNotStopTheOthers) {
    const QByteArray good = jpegOf(halves(640, 480));
    for (int i = 0; i < 8; ++i) put(QString("p%1.jpg").arg(i), good);
    put("bad_garbage.jpg", QByteArray(3000, 'z'));
    put("bad_truncated.jpg", good.left(good.size() / 3));
    put("bad_huge.jpg", withFrameSize(good, 30000, 30000));
    put("pic.bmp", encodeBmp(halves(100, 50)));
    put("readme.txt", "text");
    QDir(photos).mkdir("sub");

    ThumbnailService s(cache, 3);
    const auto items = list();
    const auto got = byIndex(visit(s));
    int photosSeen = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const PickerEntry& e = items[i];
        if (!isImageKind(e.kind)) {
            EXPECT_EQ(got.count(int(i)), 0u) << e.name.toStdString();
            continue;
        }
        ++photosSeen;
        ASSERT_EQ(got.count(int(i)), 1u) << e.name.toStdString();
        const Delivery& d = got.at(int(i));
        EXPECT_EQ(d.failed, e.name.startsWith("bad_")) << e.name.toStdString();
        EXPECT_EQ(d.image.isNull(), d.failed);
        if (!d.failed) {
            EXPECT_EQ(d.image.size(), e.kind == PickerKind::Bitmap ? QSize(84, 42) : QSize(84, 63));
        }
    }
    EXPECT_EQ(photosSeen, 12);
    EXPECT_EQ(got.size(), 12u);
}

// Batches carry exactly what the one-by-one signal carries, in the same order, each result once.
TEST_F(ThumbServiceTest, BatchesHoldEveryResultOnceInDeliveryOrder) {
    const QByteArray good = jpegOf(halves(320, 240));
    for (int i = 0; i < 30; ++i) put(QString("p%1.jpg").arg(i, 2, 10, QChar('0')), good);
    put("bad.jpg", QByteArray(500, 'b'));
    ThumbnailService s(cache, 4);
    std::vector<std::pair<int, bool>> batched;
    int batches = 0;
    QObject::connect(&s, &ThumbnailService::thumbnailsReady,
                     [&](quint64 g, const QList<ThumbnailResult>& results) {
                         EXPECT_EQ(g, s.generation());
                         EXPECT_FALSE(results.isEmpty());
                         ++batches;
                         for (const ThumbnailResult& r : results)
                             batched.emplace_back(r.index, r.failed);
                     });
    const auto got = visit(s);
    std::vector<std::pair<int, bool>> single;
    for (const Delivery& d : got) single.emplace_back(d.index, d.failed);
    EXPECT_EQ(batched, single);
    EXPECT_EQ(byIndex(got).size(), 31u);
    EXPECT_GE(batches, 1);
}

TEST_F(ThumbServiceTest, VisibleItemsFirstThenOnwardsThenBack) {
    const QByteArray good = jpegOf(halves(320, 240));
    for (int i = 0; i < 10; ++i) put(QString("p%1.jpg").arg(i), good);
    ThumbnailService s(cache, 1);
    std::vector<int> order;
    for (const Delivery& d : visit(s, 6)) order.push_back(d.index);
    EXPECT_EQ(order, (std::vector<int>{6, 7, 8, 9, 5, 4, 3, 2, 1, 0}));
}

TEST_F(ThumbServiceTest, SecondVisitServedFromCacheChangedFileMadeAgain) {
    put("a.jpg", jpegOf(halves(640, 480)));
    put("b.jpg", jpegOf(halves(640, 480)));
    put("c.jpg", QByteArray(100, 'q'));  // fails, and the failure is cached too
    {
        ThumbnailService s(cache, 2);
        visit(s);
    }
    const QString cacheFile = cache + "/" + thumbCacheFileName(photos);
    ThumbCacheMap m;
    ASSERT_TRUE(readThumbCache(cacheFile, &m));
    EXPECT_EQ(m.size(), 3);
    EXPECT_TRUE(m.value("c.jpg").failed);

    // a.jpg: same size and time but unreadable content: only the cache can give its thumbnail.
    const qint64 aSize = QFileInfo(photos + "/a.jpg").size();
    put("a.jpg", QByteArray(aSize, 'x'));
    // b.jpg: changed (other picture, other time): made again from the new content.
    put("b.jpg", jpegOf(halves(640, 480, qRgb(0, 200, 0), qRgb(0, 200, 0))), 1700000100);
    // c.jpg: now a good photo with a new time.
    put("c.jpg", jpegOf(halves(480, 640)), 1700000200);

    ThumbnailService s(cache, 2);
    const auto got = byIndex(visit(s));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FALSE(got.at(0).failed);
    EXPECT_GT(qRed(got.at(0).image.pixel(10, 30)), 150);  // the red half of the cached thumbnail
    ASSERT_FALSE(got.at(1).failed);
    EXPECT_GT(qGreen(got.at(1).image.pixel(10, 30)), 150);
    EXPECT_LT(qRed(got.at(1).image.pixel(10, 30)), 60);
    ASSERT_FALSE(got.at(2).failed);
    EXPECT_EQ(got.at(2).image.size(), QSize(63, 84));
    // The cache file now holds the new versions.
    ASSERT_TRUE(readThumbCache(cacheFile, &m));
    EXPECT_EQ(m.value("b.jpg").mtimeMs, 1700000100000LL);
    EXPECT_FALSE(m.value("c.jpg").failed);
}

TEST_F(ThumbServiceTest, NothingArrivesAfterLeavingTheFolder) {
    const QByteArray good = jpegOf(halves(1600, 1200));
    for (int i = 0; i < 40; ++i) put(QString("p%1.jpg").arg(i), good);
    ThumbnailService s(cache, 2);
    int after = 0;
    bool cancelled = false;
    QObject::connect(&s, &ThumbnailService::thumbnailReady, [&](quint64, int, const QImage&, bool) {
        if (cancelled) ++after;
    });
    s.setFolder(photos, list());
    QThread::msleep(5);
    s.cancel();
    cancelled = true;
    EXPECT_TRUE(s.waitForIdle(60000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(after, 0);
    // What was made before leaving is cached; a new visit delivers all 40.
    ThumbnailService again(cache, 4);
    EXPECT_EQ(byIndex(visit(again)).size(), 40u);
}

TEST_F(ThumbServiceTest, NoCacheFolderStillMakesThumbnails) {
    put("a.jpg", jpegOf(halves(640, 480)));
    ThumbnailService s(tmp.path() + "/nowhere", 1);
    const auto got = visit(s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].failed);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/nowhere"));
}

TEST_F(ThumbServiceTest, FolderWithoutPhotosIsDoneAtOnce) {
    put("a.txt", "x");
    ThumbnailService s(cache, 2);
    EXPECT_TRUE(visit(s).empty());
}

}  // namespace
}  // namespace tav::test
