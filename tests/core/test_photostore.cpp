// Photo list and photo store: store names, re-encoding and halving, thumbnails, unreadable
// sources, error codes 40/41, restore with gaps and duplicates, deletion with renumbering,
// and addImg sizing and placement.
#include <QDir>
#include <QFileInfo>

#include "book/booktype.h"
#include "imaging/bmp.h"
#include "imaging/downscale.h"
#include "imaging/jpeg.h"
#include "io/byteorder.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// A picture with some texture, so JPEG files are not trivial.
QImage texture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Format_RGB32 keeps one 32-bit QRgb per pixel, so a scan line can be written as an array
        // of them. The three channels repeat at different rates, which gives neighbouring pixels
        // different values in both directions.
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255);
    }
    return img;
}

// Sorted by name so that the result can be compared with a literal list. Folders are left out, so
// a folder standing in for a store file does not show up here.
QStringList storeFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

const QString kCannotRead = QStringLiteral("画像を読み込めませんでした。");
const QString kError40 = QStringLiteral("画像が保存できませんでした(エラーコード:40)");
const QString kError41 = QStringLiteral("画像が保存できませんでした(エラーコード:41)");

// Sources are written straight into the temporary folder and reach the photo store through
// FileExtSub, or a test puts files into the store itself and lets infosLoad find them. Keeping the
// two places apart lets the tests compare a source with its stored copy.
class PhotoStoreTest : public ModelTest {
  protected:
    QString src(const QString& name) const { return tmp.path() + QLatin1Char('/') + name; }
    QString jpegSource(const QString& name, int w, int h) {
        // EXPECT rather than ASSERT, because the fatal macros return without a value and so cannot
        // be used in a function that returns a QString.
        EXPECT_TRUE(saveJpeg(src(name), texture(w, h), 90));
        return src(name);
    }
    QString bmpSource(const QString& name, int w, int h) {
        EXPECT_TRUE(writeBmpFile(src(name), texture(w, h)));
        return src(name);
    }
    QString store(const QString& name) const {
        return f->photoStorePath() + QLatin1Char('/') + name;
    }
    // Measures the stored file itself. The width and height in the photo list cannot stand in for
    // it, since for a large JPEG they are those of a reduced preview.
    QSize jpegSize(const QString& path) const {
        QByteArray d = readFile(path);
        QImage img = decodeJpeg(d, 1, false);
        return img.size();
    }
};

TEST_F(PhotoStoreTest, JpegThenBitmapGetTheirStoreNames) {
    const QString jpg = jpegSource(QStringLiteral("a.JPG"), 640, 480);
    const QString bmp = bmpSource(QStringLiteral("b.Bmp"), 40, 30);
    // The store number is the photo's index in the list, so the order of these two calls decides
    // that the JPEG becomes 0 and the bitmap 1. The mixed-case extensions must not matter.
    ASSERT_TRUE(f->FileExtSub(jpg, 0));
    ASSERT_TRUE(f->FileExtSub(bmp, 0));
    // JPEG photos carry an underscore after the number, bitmaps do not, and the thumbnail repeats
    // that mark behind its "t". Thumbnails are BMP files for both kinds.
    EXPECT_EQ(storeFiles(f->photoStorePath()),
              (QStringList{"0_.jpg", "1.bmp", "t0_.bmp", "t1.bmp"}));
    // Fatal on a wrong count, because the checks below index into the list.
    ASSERT_EQ(f->photos().gaCount(), 2);
    EXPECT_EQ(f->photos().photoList[0].caption, QStringLiteral("写真"));
    EXPECT_FALSE(f->photos().photoList[0].isBitmap);
    EXPECT_EQ(QSize(f->photos().photoList[0].width, f->photos().photoList[0].height),
              QSize(320, 240));  // 1/2 preview
    EXPECT_EQ(f->photos().photoList[1].caption, QStringLiteral("画像"));
    EXPECT_TRUE(f->photos().photoList[1].isBitmap);
    EXPECT_EQ(readFile(store("1.bmp")), readFile(bmp));     // byte copy
    EXPECT_EQ(jpegSize(store("0_.jpg")), QSize(640, 480));  // compressed again, full size
    // Thumbnails: at most a fifth of the inner page width (1480 / 5 = 296 pixels).
    EXPECT_EQ(readBmpFile(store("t0_.bmp")).size(), QSize(296, 222));
    // 40 pixels are already under the limit of 296, so the thumbnail keeps the size of the picture
    // and is not enlarged. The JPEG above is reduced in proportion: 296 * 480 / 640 = 222.
    EXPECT_EQ(readBmpFile(store("t1.bmp")).size(), QSize(40, 30));
    EXPECT_EQ(f->photos().photoStripRowCount, 2);
    EXPECT_TRUE(fb.messages().isEmpty());
    EXPECT_FALSE(fb.busyVisible);
}

TEST_F(PhotoStoreTest, UnreadableSourcesLeaveListAndStoreInStep) {
    const QByteArray jpegHead = readFile(jpegSource(QStringLiteral("ok.jpg"), 64, 64)).left(300);
    // A bitmap header claiming 100000 x 100000 pixels.
    QByteArray hugeBmp = encodeBmp(texture(4, 4));
    // In a BMP file the width is the 32-bit little-endian value at byte 18 and the height the one
    // at byte 22. Just these change; the pixel data stays that of a 4 x 4 picture, so the claimed
    // size has nothing behind it.
    io::storeLe32(hugeBmp.data() + 18, 100000);
    io::storeLe32(hugeBmp.data() + 22, 100000);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"empty.jpg", {}},
        {"text.jpg", "this is not a picture"},
        {"truncated.jpg", jpegHead},
        {"garbage.bmp", QByteArray(500, '\x42')},
        {"huge.bmp", hugeBmp},
        {"photo.jpeg", readFile(src(QStringLiteral("ok.jpg")))},  // no store name for .jpeg
    };
    // One good photo goes in first, so that a failed import which removed or overwrote something
    // would be noticed as well as one which added something.
    ASSERT_TRUE(f->FileExtSub(src(QStringLiteral("ok.jpg")), 0));
    const QStringList before = storeFiles(f->photoStorePath());
    for (const Case& c : cases) {
        fb.clear();
        ASSERT_TRUE(writeFile(src(c.name), c.bytes));
        EXPECT_FALSE(f->FileExtSub(src(c.name), 0)) << c.name;
        // Exactly one message per failure, with the bare file name on its second line and not the
        // whole path.
        EXPECT_EQ(fb.messages(), QStringList{kCannotRead + QLatin1Char('\n') + c.name});
        EXPECT_EQ(f->photos().gaCount(), 1) << c.name;
        EXPECT_EQ(storeFiles(f->photoStorePath()), before) << c.name;
        EXPECT_FALSE(fb.busyVisible);
    }
    EXPECT_EQ(f->photos().photoStripRowCount, 1);
}

TEST_F(PhotoStoreTest, FailedPictureAndThumbnailWritesAreReported) {
    // Folders in place of the two store files make both writes fail (also for root).
    QDir().mkpath(store("0.bmp"));
    QDir().mkpath(store("t0.bmp"));
    // The import still counts as successful when neither file could be written. The messages come
    // in the order of the writes: picture first (40), then thumbnail (41).
    EXPECT_TRUE(f->FileExtSub(bmpSource(QStringLiteral("p.bmp"), 8, 8), 0));
    EXPECT_EQ(fb.messages(), (QStringList{kError40, kError41}));
    EXPECT_EQ(f->photos().gaCount(), 1);  // the entry stays
}

TEST_F(PhotoStoreTest, ListIsLimitedTo150) {
    // The list is filled with default entries that have no files, which is enough because the
    // limit depends on the number of entries. Valid numbers end at 149, so a photo let through by
    // mistake would be stored as 150.bmp.
    f->photos().photoList.resize(kMaxPhotos);
    EXPECT_FALSE(f->FileExtSub(bmpSource(QStringLiteral("p.bmp"), 8, 8), 0));
    EXPECT_EQ(f->photos().gaCount(), kMaxPhotos);
    EXPECT_EQ(fb.messages(), QStringList{QStringLiteral("最大数を超えました")});
    EXPECT_FALSE(QFileInfo::exists(store("150.bmp")));
}

TEST_F(PhotoStoreTest, DeletingRenumbersTheLaterPhotos) {
    ASSERT_TRUE(f->FileExtSub(jpegSource(QStringLiteral("a.jpg"), 50, 40), 0));
    ASSERT_TRUE(f->FileExtSub(bmpSource(QStringLiteral("b.bmp"), 30, 20), 0));
    ASSERT_TRUE(f->FileExtSub(jpegSource(QStringLiteral("c.jpg"), 60, 44), 0));
    // The contents are kept under their old numbers to show after the deletion that the files were
    // moved as they are and not encoded again.
    const QByteArray bitmap = readFile(store("1.bmp"));
    const QByteArray third = readFile(store("2_.jpg"));
    // gaDelete takes the photo from the picker cell; column 0 of row 0 is photo 0. Photos 1 and 2
    // then move down by one, files and thumbnails together, each keeping the name form of its
    // kind.
    f->photos().pickerCol = 0;
    f->photos().pickerRow = 0;
    f->gaDelete();
    EXPECT_EQ(storeFiles(f->photoStorePath()),
              (QStringList{"0.bmp", "1_.jpg", "t0.bmp", "t1_.bmp"}));
    EXPECT_EQ(readFile(store("0.bmp")), bitmap);
    EXPECT_EQ(readFile(store("1_.jpg")), third);
    ASSERT_EQ(f->photos().gaCount(), 2);
    EXPECT_TRUE(f->photos().photoList[0].isBitmap);
    EXPECT_EQ(f->photos().photoList[1].width, 60);
    EXPECT_EQ(f->photos().photoStripRowCount, 2);
    EXPECT_EQ(f->photos().pickerRowCount, 1);

    // With two photos left the cells of row 0 end at column 1, so column 3 refers to no photo.
    f->photos().pickerCol = 3;  // an empty cell: nothing happens
    f->gaDelete();
    EXPECT_EQ(f->photos().gaCount(), 2);
}

TEST_F(PhotoStoreTest, RestorePrefersBitmapAndClosesGaps) {
    QDir().mkpath(f->photoStorePath());
    // Number 0 exists both as a JPEG and as a bitmap. The bitmap wins, and the JPEG and its
    // thumbnail are removed from the store, as the file list below shows.
    saveJpeg(store("0_.jpg"), texture(40, 30), 90);
    writeBmpFile(store("t0_.bmp"), texture(4, 3));
    writeBmpFile(store("0.bmp"), texture(20, 10));
    saveJpeg(store("1_.jpg"), texture(50, 30), 90);
    saveJpeg(store("3_.jpg"), texture(70, 30), 90);  // gap at 2
    f->infosLoad();
    // Numbers 0, 1 and 3 give three entries: photo 3 closes the gap and becomes 2, which its width
    // of 70 identifies.
    ASSERT_EQ(f->photos().gaCount(), 3);
    EXPECT_TRUE(f->photos().photoList[0].isBitmap);
    EXPECT_EQ(f->photos().photoList[0].width, 20);
    EXPECT_FALSE(f->photos().photoList[1].isBitmap);
    EXPECT_EQ(f->photos().photoList[2].width, 70);
    // The moved photo's old files are gone, so it cannot come back twice.
    EXPECT_EQ(storeFiles(f->photoStorePath()),
              (QStringList{"0.bmp", "1_.jpg", "2_.jpg", "t0.bmp", "t1_.bmp", "t2_.bmp"}));
    EXPECT_EQ(jpegSize(store("2_.jpg")), QSize(70, 30));
    QStringList busy;
    for (const auto& e : fb.events)
        if (e.kind == "busyText") busy << e.text;
    EXPECT_EQ(busy, QStringList{QStringLiteral("画像庫処理中..")});
    EXPECT_EQ(fb.count("progressStart"), 1);
    for (const auto& e : fb.events)
        if (e.kind == "progressStart") {
            // The progress range counts the photos found, not the picture files: four pictures lie
            // in the store, but the two numbered 0 make one photo.
            EXPECT_EQ(e.value, 3);
        }
    EXPECT_EQ(fb.count("progressStep"), 3);
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_EQ(fb.hourglassDepth, 0);
    EXPECT_EQ(f->photos().pickerRowCount, 1);
}

TEST_F(PhotoStoreTest, BigJpegIsHalvedWhileItsSidesExceed4096) {
    // One side over the limit is enough: 6000 exceeds 4096 although 4000 does not. A single
    // halving gives 3000 x 2000, where both sides fit, so it stops there.
    ASSERT_TRUE(f->FileExtSub(jpegSource(QStringLiteral("big.jpg"), 6000, 4000), 0));
    EXPECT_EQ(jpegSize(store("0_.jpg")), QSize(3000, 2000));
    // The list entry made by the import is an eighth of the source (6000 / 8 = 750), while after a
    // restore it is an eighth of the stored copy (3000 / 8 = 375). The size in the list therefore
    // changes although the file does not.
    EXPECT_EQ(QSize(f->photos().photoList[0].width, f->photos().photoList[0].height),
              QSize(750, 500));
    // A restore leaves the stored copy as it is: it is not halved or compressed again.
    const QByteArray stored = readFile(store("0_.jpg"));
    f->infosLoad();
    f->infosLoad();
    // Two restores in a row, so that a change which builds up from one load to the next would show
    // too.
    EXPECT_EQ(readFile(store("0_.jpg")), stored);
    EXPECT_EQ(QSize(f->photos().photoList[0].width, f->photos().photoList[0].height),
              QSize(375, 250));
    EXPECT_EQ(f->photos().gaCount(), 1);
    EXPECT_TRUE(fb.messages().isEmpty());
}

// The restore decodes on worker threads; its list and the thumbnails it makes for missing ones
// must equal a plain one-by-one decode of the same files, and existing files stay untouched.
TEST_F(PhotoStoreTest, RestoreKeepsStoredFilesAndMatchesAOneByOneDecode) {
    // Both kinds appear with and without a thumbnail, in very different shapes down to a single
    // pixel row. Four entries have dropThumb set, which the file count at the end relies on.
    const struct {
        int w, h;
        bool bitmap;
        bool dropThumb;
    } photos[] = {{640, 480, false, false},  {90, 1400, false, true}, {33, 17, true, true},
                  {2000, 1500, false, true}, {300, 300, true, false}, {17, 1, false, true},
                  {1200, 900, false, false}};
    int n = 0;
    for (const auto& p : photos) {
        const QString name = QStringLiteral("s%1").arg(n++);
        ASSERT_TRUE(f->FileExtSub(
            p.bitmap ? bmpSource(name + ".bmp", p.w, p.h) : jpegSource(name + ".jpg", p.w, p.h),
            0));
    }
    const int pageW = bookTypeSizes(f->book().bookTypeName).innerWidth;
    std::vector<QByteArray> keptThumbs;
    n = 0;
    for (const auto& p : photos) {
        const QString th = store(WorkLayout::photoThumbName(n++, !p.bitmap));
        // A dropped thumbnail leaves an empty entry, so that keptThumbs keeps the same indices as
        // photos.
        keptThumbs.push_back(p.dropThumb ? QByteArray() : readFile(th));
        if (p.dropThumb) {
            ASSERT_TRUE(QFile::remove(th));
        }
    }
    // Taken after the thumbnails were removed, so it describes the store as the restore finds it.
    const auto before = storeFiles(f->photoStorePath());
    std::vector<QByteArray> pictures;
    for (n = 0; n < int(std::size(photos)); ++n)
        pictures.push_back(readFile(store(WorkLayout::photoName(n, !photos[n].bitmap))));

    fb.clear();
    f->infosLoad();
    EXPECT_TRUE(fb.messages().isEmpty());
    ASSERT_EQ(f->photos().gaCount(), int(std::size(photos)));
    for (n = 0; n < int(std::size(photos)); ++n) {
        SCOPED_TRACE(n);
        const bool jpeg = !photos[n].bitmap;
        const QString pic = store(WorkLayout::photoName(n, jpeg));
        EXPECT_EQ(readFile(pic), pictures[size_t(n)]);
        // A JPEG is compared through its reduced preview and a bitmap at full size, because those
        // are the sizes the list holds.
        QImage g = jpeg ? LoadJpegPreview(pic) : readBmpFile(pic);
        const TThumbnailInfo& e = f->photos().photoList[size_t(n)];
        EXPECT_EQ(QSize(e.width, e.height), g.size());
        EXPECT_EQ(e.isBitmap, !jpeg);
        EXPECT_EQ(e.caption, jpeg ? QStringLiteral("写真") : QStringLiteral("画像"));
        const QByteArray th = readFile(store(WorkLayout::photoThumbName(n, jpeg)));
        if (!photos[n].dropThumb) {
            EXPECT_EQ(th, keptThumbs[size_t(n)]);
            continue;
        }
        // The reference has to pass through the same reductions in the same order, since the files
        // are compared byte for byte: a JPEG first to the page width, then both kinds to a fifth
        // of it.
        if (jpeg) downscaleBitmap(g, pageW, false);
        downscaleBitmap(g, pageW / 5, true);
        const QString ref = src(QStringLiteral("ref.bmp"));
        ASSERT_TRUE(writeBmpFile(ref, g));
        EXPECT_EQ(th, readFile(ref));
    }
    // The four missing thumbnails are back and nothing else was added; the reference picture lies
    // outside the store.
    EXPECT_EQ(storeFiles(f->photoStorePath()).size(), before.size() + 4);
}

TEST_F(PhotoStoreTest, LeftoverUnderTheNewNameIsReplaced) {
    QDir().mkpath(f->photoStorePath());
    // The list is empty, so the next photo gets number 0 although a file of that name exists. The
    // list decides the number, not the files present.
    writeFile(store("0.bmp"), "left over");
    const QString bmp = bmpSource(QStringLiteral("n.bmp"), 6, 6);
    ASSERT_TRUE(f->FileExtSub(bmp, 0));
    EXPECT_EQ(readFile(store("0.bmp")), readFile(bmp));
}

TEST(PhotoKind, FromExtension) {
    // The kind follows from the name alone, since none of these files exist: 1 for .jpg, 2 for
    // .bmp, 0 for anything else tried here, .jpeg included.
    EXPECT_EQ(PhotoLibrary::fileKindOf(QStringLiteral("a.jpg")), 1);
    EXPECT_EQ(PhotoLibrary::fileKindOf(QStringLiteral("A.JpG")), 1);
    EXPECT_EQ(PhotoLibrary::fileKindOf(QStringLiteral("a.bmp")), 2);
    EXPECT_EQ(PhotoLibrary::fileKindOf(QStringLiteral("a.jpeg")), 0);
    EXPECT_EQ(PhotoLibrary::fileKindOf(QStringLiteral("a.png")), 0);
}

// ---- addImg ---------------------------------------------------------------------------------

class AddImgTest : public PhotoStoreTest {
  protected:
    // Photo 0 of the list: a JPEG (or bitmap) of w x h pixels in the store.
    void photo(int w, int h, bool bitmap = false) {
        // Writes the files and the list entry directly instead of importing, so the entry holds
        // the full pixel size. The photo is appended after those already listed and becomes the
        // selected strip row, which is where addImg takes it from.
        QDir().mkpath(f->photoStorePath());
        const int i = f->photos().gaCount();
        const QString n = QString::number(i);
        if (bitmap) {
            writeBmpFile(store(n + ".bmp"), texture(w, h));
            writeBmpFile(store("t" + n + ".bmp"), texture(4, 4));
        } else {
            saveJpeg(store(n + "_.jpg"), texture(w, h), 90);
            writeBmpFile(store("t" + n + "_.bmp"), texture(4, 4));
        }
        f->photos().photoList.push_back(
            {bitmap ? QStringLiteral("画像") : QStringLiteral("写真"), bitmap, w, h});
        f->photos().photoStripRow = i;
    }
    void page(int p, int side = 0) {
        f->book().currentPage = p;
        f->book().pageSide = side;
        f->book().setTavType();
    }
};

// Most sizes come from W by fixing one side and scaling the other in proportion. On inner pages
// the longer side is 0.7 W = 1036, so 300 x 200 gives 1036 * 200 / 300 = 691. On the cover the
// nearly square photo is 0.4 W = 592 wide and the portrait 0.8 W = 1184 high. Bitmaps ignore W and
// take half their pixels, rounded down: 301 x 201 gives 150 x 100.
TEST_F(AddImgTest, SizeAndDefaultPlace) {
    struct Case {
        const char* what;
        int pageIndex, side, w, h;
        bool bitmap;
        int cx, cy, width, height;
    };
    // Basic: W = 1480, S = 130.
    const std::vector<Case> cases = {
        {"spread landscape", 5, 0, 300, 200, false, 0, -70, 1036, 691},
        {"spread portrait", 5, 0, 200, 300, false, 0, -70, 691, 1036},
        {"spread square", 5, 0, 100, 100, false, 0, -70, 1036, 1036},
        {"first page", 1, 0, 300, 200, false, 70, -70, 1036, 691},
        {"last page", 16, 0, 300, 200, false, -70, -70, 1036, 691},
        {"right half", 5, 2, 300, 200, false, 675, -70, 1036, 691},
        {"left half", 1, 1, 300, 200, false, -675, -70, 1036, 691},
        {"cover nearly square", 0, 0, 220, 200, false, 200, 0, 592, 538},
        {"cover portrait", 0, 0, 200, 300, false, 130, -98, 789, 1184},
        {"cover landscape", 0, 0, 300, 200, false, 130, -194, 1490, 993},
        {"cover wide", 0, 0, 500, 200, false, 130, -70, 1490, 596},
        {"bitmap halves", 5, 0, 301, 201, true, 0, -70, 150, 100},
        {"bitmap on cover", 0, 0, 301, 101, true, 130, -70, 150, 50},
    };
    // Item 0 stays and all else is emptied, so the new photo is item 1, image 1 and store number 0
    // in each case.
    for (const Case& c : cases) {
        f->list().items.resize(1);
        f->pages().cache.clear();
        f->photos().photoList.clear();
        page(c.pageIndex, c.side);
        photo(c.w, c.h, c.bitmap);
        // (0, 0) asks for the default place and is not taken as a canvas point.
        f->addImg(0, 0);
        ASSERT_EQ(f->list().High(), 1) << c.what;
        const TItemStatus& it = f->list().items[1];
        EXPECT_EQ(it.kind, kPhoto);
        EXPECT_EQ(QList<int>({it.centerX, it.centerY, it.width, it.height}),
                  QList<int>({c.cx, c.cy, c.width, c.height}))
            << c.what;
        EXPECT_EQ(it.isBitmap, c.bitmap);
        // The number in the text is the item's index plus one.
        EXPECT_EQ(it.text, c.bitmap ? QStringLiteral("画像2") : QStringLiteral("写真2"));
        EXPECT_EQ(it.imageNo, 1);
        EXPECT_EQ(it.transColor, kPhotoTransColor);
        EXPECT_EQ(it.color, kColorWhite);
    }
}

TEST_F(AddImgTest, DropPointAndOccupancy) {
    page(5);
    photo(300, 200);
    // Canvas 1280 x 800: origin at (640, 400); level 5: 10/46 pixel per unit.
    f->addImg(700, 500);
    f->addImg(700, 500);
    f->addImg(700, 500);
    ASSERT_EQ(f->list().High(), 3);
    // The canvas point is taken relative to the origin and divided by the scale: (700 - 640) * 4.6
    // = 276 and (500 - 400) * 4.6 = 460. A place already taken moves the photo on by 40 units in
    // both directions, repeatedly if needed, so the third one ends at 276 + 80 = 356.
    EXPECT_EQ(QPoint(f->list().items[1].centerX, f->list().items[1].centerY), QPoint(276, 460));
    EXPECT_EQ(QPoint(f->list().items[2].centerX, f->list().items[2].centerY), QPoint(316, 500));
    EXPECT_EQ(QPoint(f->list().items[3].centerX, f->list().items[3].centerY), QPoint(356, 540));
    EXPECT_EQ(f->list().items[3].text, QStringLiteral("写真4"));
    // Each placement adds its own picture and thumbnail to the cache, even for the same photo,
    // while photoNo still names the one list entry.
    EXPECT_EQ(f->list().items[3].imageNo, 3);
    EXPECT_EQ(f->pages().cache.imageCount(), 3);
    EXPECT_EQ(f->pages().cache.THimageCount(), 3);
    EXPECT_EQ(f->list().items[3].photoNo, 0);
}

TEST_F(AddImgTest, UnreadableFilesGiveThePlaceholder) {
    page(5);
    photo(300, 200);
    QFile::remove(store("t0_.bmp"));
    f->addImg(0, 0);
    ASSERT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->pages().cache.picture(1).size(), QSize(17, 17));
    EXPECT_EQ(f->pages().cache.thumbnail(1).size(), QSize(17, 17));
    // The size follows from the square 17 x 17 placeholder and not from the 300 x 200 in the list,
    // hence 1036 on both sides.
    EXPECT_EQ(QSize(f->list().items[1].width, f->list().items[1].height), QSize(1036, 1036));
}

TEST_F(AddImgTest, NoValidRowDoesNothing) {
    photo(30, 20);
    // With one photo listed just row 0 is valid: -1 lies before the list, 1 directly behind its
    // end and 5 well beyond it.
    for (int row : {-1, 1, 5}) {
        f->photos().photoStripRow = row;
        f->addImg(0, 0);
    }
    EXPECT_EQ(f->list().High(), 0);
    EXPECT_EQ(f->pages().cache.imageCount(), 0);
}

}  // namespace
}  // namespace tav::test
