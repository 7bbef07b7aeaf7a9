// Page store: page folders with tav.dat and the bitmap pairs, the undo snapshot, the removal
// pass of a full load, old folder renumbering, files that are not rewritten when unchanged
// (and never aliased when changed), and deletion of the work folder without following links.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "imaging/bmp.h"
#include "store/cp932.h"
#include "store/itemfile.h"
#include "support/fixtures.h"

using namespace tav;
using namespace tav::test;

namespace {

QRgb colourOf(int n) {
    return qRgb(20 * n, 255 - 20 * n, (n * 77) % 256);
}
QImage picture(int n) {
    return solidImage(40 + n, 30, colourOf(n));
}
QImage thumb(int n) {
    return solidImage(8, 6 + n, colourOf(n));
}
// Pixels of a cache picture in the format of picture(n), for comparisons: a loaded picture
// slot holds Format_BGR888, one filled in memory may hold Format_RGB32.
QImage rgb32(const QImage& img) {
    return img.convertToFormat(QImage::Format_RGB32);
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class PageStoreTest : public ModelTest {
  protected:
    PageStoreTest() { f->book().currentPage = 5; }

    // Appends a photo item shown from slot n and fills its cache slots.
    void addPhoto(int n) {
        TItemStatus it = makeItem(kPhoto, 100 * n, 0, 300, 200);
        it.imageNo = n;
        it.photoNo = n - 1;
        f->list().items.push_back(it);
        f->pages().cache.setPicture(n, picture(n));
        f->pages().cache.setThumbnail(n, thumb(n));
    }
    QString page(const QString& name = QString()) const {
        return workPath(QStringLiteral("5") +
                        (name.isEmpty() ? QString() : QStringLiteral("/") + name));
    }
    QString undo(const QString& name = QString()) const {
        return workPath(QStringLiteral("undo/5") +
                        (name.isEmpty() ? QString() : QStringLiteral("/") + name));
    }
    // Which of n.bmp / tn.bmp for n = 0..17 exist in folder, as "1 t1 2 t2 ...".
    static QString bitmapsIn(const QString& folder) {
        QStringList found;
        for (int n = 0; n <= 17; ++n) {
            if (QFileInfo::exists(folder + QStringLiteral("/%1.bmp").arg(n)))
                found << QString::number(n);
            if (QFileInfo::exists(folder + QStringLiteral("/t%1.bmp").arg(n)))
                found << QStringLiteral("t%1").arg(n);
        }
        return found.join(QLatin1Char(' '));
    }
    QStringList busyTexts() const {
        QStringList t;
        for (const auto& e : fb.events)
            if (e.kind == QLatin1String("busyText")) t << e.text;
        return t;
    }
};

}  // namespace

TEST_F(PageStoreTest, SavesAnEmptyPageAsFourZeroBytesAndClearsTheBusyMark) {
    f->pages().pageStoreBusy = true;
    EXPECT_TRUE(f->PbfSave(kPageFolder));
    EXPECT_FALSE(f->pages().pageStoreBusy);
    EXPECT_EQ(readFile(page(QStringLiteral("tav.dat"))), QByteArray(4, '\0'));
    EXPECT_EQ(bitmapsIn(page()), QString());
}

TEST_F(PageStoreTest, SavingThreePhotosAfterFiveRemovesTheFourthAndFifthPair) {
    for (int n = 1; n <= 5; ++n) addPhoto(n);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    EXPECT_EQ(bitmapsIn(page()), QStringLiteral("1 t1 2 t2 3 t3 4 t4 5 t5"));
    f->list().items.resize(4);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    EXPECT_EQ(bitmapsIn(page()), QStringLiteral("1 t1 2 t2 3 t3"));
    EXPECT_EQ(readBmpFile(page(QStringLiteral("2.bmp"))), picture(2));
    EXPECT_EQ(readBmpFile(page(QStringLiteral("t3.bmp"))), thumb(3));
    EXPECT_EQ(readFile(page(QStringLiteral("2.bmp"))), encodeBmp(picture(2)));
    // The hourglass wraps the deletion and is balanced.
    EXPECT_EQ(fb.count(QStringLiteral("hourglassOn")), fb.count(QStringLiteral("hourglassOff")));
    EXPECT_GE(fb.count(QStringLiteral("hourglassOn")), 1);
}

TEST_F(PageStoreTest, ItemsOnlySnapshotWritesNoBitmaps) {
    addPhoto(1);
    ASSERT_TRUE(f->PbfSave(kUndoItems));
    EXPECT_TRUE(QFileInfo::exists(undo(QStringLiteral("tav.dat"))));
    EXPECT_EQ(bitmapsIn(undo()), QString());
    ASSERT_TRUE(f->PbfSave(kUndoAll));
    EXPECT_EQ(bitmapsIn(undo()), QStringLiteral("1 t1"));
}

TEST_F(PageStoreTest, SaveFailsWithoutMessageWhenTheFolderCannotBeMade) {
    ASSERT_TRUE(writeFile(page(), "not a folder"));
    f->pages().pageStoreBusy = true;
    EXPECT_FALSE(f->PbfSave(kPageFolder));
    EXPECT_FALSE(f->pages().pageStoreBusy);
    EXPECT_TRUE(fb.messages().isEmpty());
}

TEST_F(PageStoreTest, LoadingAPageWithoutFolderReturnsFalseWithOnlyTheScratchSlot) {
    addPhoto(1);
    addPhoto(2);
    f->list().items[0].width = 77;  // the scratch slot survives
    EXPECT_FALSE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(f->list().High(), 0);
    EXPECT_EQ(f->list().items[0].width, 77);
    EXPECT_EQ(f->pages().cache.imageCount(), 2);  // the cache keeps what it holds
    EXPECT_FALSE(f->pages().pageStoreBusy);
    // A folder without tav.dat is the same.
    ASSERT_TRUE(QDir().mkpath(page()));
    addPhoto(3);
    EXPECT_FALSE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(f->list().High(), 0);
    EXPECT_FALSE(QFileInfo::exists(undo()));
}

TEST_F(PageStoreTest, FullLoadRestoresThePageAndLeavesASnapshotOfIt) {
    addPhoto(1);
    TItemStatus text = makeItem(kText, 10, 20, 300, 40);
    text.selected = true;
    f->list().items.push_back(text);
    addPhoto(2);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    const std::vector<TItemStatus> saved = f->list().items;
    const qsizetype photoRecord = 82 + toCp932(saved[1].text).size();
    EXPECT_EQ(readFile(page(QStringLiteral("tav.dat"))).at(4 + photoRecord + 4),
              1);  // stored selected bit

    f->list().items.resize(1);
    f->pages().cache.clear();
    f->document().modified = false;
    fb.clear();
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    ASSERT_EQ(f->list().High(), 3);
    for (int i = 1; i <= 3; ++i) {
        TItemStatus expected = saved[i];
        expected.selected = false;
        EXPECT_EQ(f->list().items[i], expected) << i;
    }
    EXPECT_EQ(rgb32(f->pages().cache.picture(1)), picture(1));
    EXPECT_EQ(f->pages().cache.thumbnail(2), thumb(2));
    EXPECT_EQ(f->pages().cache.imageCount(), 2);
    EXPECT_TRUE(f->document().modified);
    EXPECT_FALSE(f->pages().pageStoreBusy);
    EXPECT_EQ(f->editor().undoKind, 2);
    EXPECT_FALSE(f->list().anySelected);
    // The snapshot: the same item file and the same bitmaps.
    EXPECT_EQ(readFile(undo(QStringLiteral("tav.dat"))), encodeItemFile(f->list().items, 3));
    EXPECT_EQ(bitmapsIn(undo()), QStringLiteral("1 t1 2 t2"));
    for (const QString& name : {QStringLiteral("1.bmp"), QStringLiteral("t1.bmp"),
                                QStringLiteral("2.bmp"), QStringLiteral("t2.bmp")})
        EXPECT_EQ(readFile(undo(name)), readFile(page(name))) << name.toStdString();
    // One busy text per record, then the box is hidden.
    EXPECT_EQ(busyTexts(),
              (QStringList{QStringLiteral("ページ処理中. "), QStringLiteral("ページ処理中  "),
                           QStringLiteral("ページ処理中. ")}));
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_EQ(fb.hourglassDepth, 0);
    EXPECT_EQ(fb.totalPauseMs(), 0);
}

TEST_F(PageStoreTest, RemovalPassDropsBrokenRecordsAndPhotosWithoutPicture) {
    addPhoto(1);
    addPhoto(2);
    TItemStatus broken = makeItem(kBroken, 0, 0, 1, 1);
    TItemStatus orphan = makeItem(kPhoto, 0, 0, 1, 1);
    orphan.imageNo = 3;  // only two pictures exist
    TItemStatus shape = makeItem(kEllipse, 5, 5, 50, 50);
    f->list().items.push_back(broken);
    f->list().items.push_back(orphan);
    f->list().items.push_back(shape);
    ASSERT_TRUE(QDir().mkpath(page()));
    ASSERT_EQ(writeItemFile(page(QStringLiteral("tav.dat")), f->list().items, f->list().High()), 0);
    ASSERT_TRUE(writeBmpFile(page(QStringLiteral("1.bmp")), picture(1)));
    ASSERT_TRUE(writeBmpFile(page(QStringLiteral("2.bmp")), picture(2)));
    f->pages().cache.clear();
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    ASSERT_EQ(f->list().High(), 3);
    EXPECT_EQ(f->list().items[1].imageNo, 1);
    EXPECT_EQ(f->list().items[2].imageNo, 2);
    EXPECT_EQ(f->list().items[3].kind, kEllipse);
    EXPECT_EQ(f->pages().cache.imageCount(), 2);
    EXPECT_EQ(f->pages().cache.THimageCount(), 0);
}

TEST_F(PageStoreTest, OldFoldersNumberedFromZeroAreRenumberedOnDisk) {
    ASSERT_TRUE(QDir().mkpath(page()));
    std::vector<TItemStatus> list(1);
    for (int n = 0; n < 8; ++n) {
        ASSERT_TRUE(writeBmpFile(page(QStringLiteral("%1.bmp").arg(n)), picture(n)));
        ASSERT_TRUE(writeBmpFile(page(QStringLiteral("t%1.bmp").arg(n)), thumb(n)));
        TItemStatus it = makeItem(kPhoto, n, 0, 10, 10);
        it.imageNo = n + 1;
        list.push_back(it);
    }
    ASSERT_EQ(writeItemFile(page(QStringLiteral("tav.dat")), list, 8), 0);
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(bitmapsIn(page()), QStringLiteral("1 t1 2 t2 3 t3 4 t4 5 t5 6 t6 7 t7 8 t8"));
    EXPECT_EQ(f->pages().cache.imageCount(), 8);
    EXPECT_EQ(f->list().High(), 8);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(rgb32(f->pages().cache.picture(n)), picture(n - 1)) << n;
        EXPECT_EQ(f->pages().cache.thumbnail(n), thumb(n - 1)) << n;
        EXPECT_EQ(readBmpFile(page(QStringLiteral("%1.bmp").arg(n))), picture(n - 1)) << n;
    }
}

TEST_F(PageStoreTest, HostileItemFileLoadsWhatItHolds) {
    ASSERT_TRUE(QDir().mkpath(page()));
    std::vector<TItemStatus> list(1);
    list.push_back(makeItem(kRectangle, 1, 2, 3, 4));
    QByteArray bytes = encodeItemFile(list, 1);
    bytes[0] = '\xFF';
    bytes[1] = '\xFF';
    bytes[2] = '\xFF';
    bytes[3] = '\x7F';  // N = 2147483647
    ASSERT_TRUE(writeFile(page(QStringLiteral("tav.dat")), bytes));
    EXPECT_TRUE(f->PbfLoad(kPageFolder));
    ASSERT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->list().items[1].kind, kRectangle);
    EXPECT_LE(busyTexts().size(), 2);

    // Too short to hold N: an empty page, false, but the load still ends with its snapshot.
    ASSERT_TRUE(writeFile(page(QStringLiteral("tav.dat")), QByteArray(2, '\0')));
    EXPECT_FALSE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(f->list().High(), 0);
    EXPECT_FALSE(f->pages().pageStoreBusy);
}

TEST_F(PageStoreTest, LegacyLayoutIsReadAfterAVersion2000Document) {
    ASSERT_TRUE(QDir().mkpath(page()));
    std::vector<TItemStatus> list(1);
    TItemStatus t = makeItem(kText, 1, 2, 3, 4);
    t.align = 0;
    list.push_back(t);
    QByteArray current = encodeItemFile(list, 1);
    // Drop `align` (after 4 + 13 * 4 + 4 + 15 + 1 + 3 * 4 bytes) to make the legacy record.
    QByteArray legacy = current;
    legacy.remove(4 + 13 * 4 + 4 + 15 + 1 + 3 * 4, 4);
    ASSERT_TRUE(writeFile(page(QStringLiteral("tav.dat")), legacy));
    f->document().documentVersion = {2, 0, 0, 0};
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    ASSERT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->list().items[1], t);
}

TEST_F(PageStoreTest, ItemsOnlyUndoLoadKeepsPicturesAndItsBusyMarkIsTakenOver) {
    addPhoto(1);
    f->list().items.push_back(makeItem(kText, 0, 0, 10, 10));
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(f->PbfSave(kUndoItems));
    f->list().items.pop_back();
    f->pages().cache.setPicture(2, picture(9));  // a picture only in memory
    ASSERT_TRUE(f->PbfLoad(kUndoItems));
    EXPECT_EQ(f->list().High(), 2);
    EXPECT_EQ(f->pages().cache.imageCount(), 2);
    EXPECT_TRUE(f->pages().pageStoreBusy);  // no removal pass, so no save yet
    // The next load does not wait for a save that cannot come.
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(f->list().High(), 2);
    EXPECT_EQ(f->pages().cache.imageCount(), 1);
    EXPECT_FALSE(f->pages().pageStoreBusy);
    EXPECT_EQ(fb.totalPauseMs(), 0);
}

TEST_F(PageStoreTest, UnreadableBitmapEndsTheLoadWithAnErrorBoxAndKeepsTheItems) {
    for (int n = 1; n <= 3; ++n) addPhoto(n);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(writeFile(page(QStringLiteral("2.bmp")), QByteArray("BM garbage")));
    f->list().items.resize(1);
    fb.clear();
    EXPECT_FALSE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(fb.count(QStringLiteral("error")), 1);
    EXPECT_EQ(f->list().High(), 3);
    EXPECT_EQ(rgb32(f->pages().cache.picture(1)), picture(1));
    EXPECT_TRUE(f->pages().cache.picture(2).isNull());
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_FALSE(QFileInfo::exists(undo()));  // stopped before its removal pass
    // Nothing hangs afterwards, and a save keeps the pictures it could not show on disk.
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    EXPECT_EQ(bitmapsIn(page()), QStringLiteral("1 t1 2 t2 3 t3"));
    EXPECT_FALSE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(fb.count(QStringLiteral("error")), 2);
    EXPECT_EQ(fb.totalPauseMs(), 0);
}

TEST_F(PageStoreTest, UndoAfterALoadStoppedByABadBitmapKeepsThePageAsLoaded) {
    // Page 5 visited before: saved, loaded (its snapshot taken), then changed and saved.
    addPhoto(1);
    f->list().items.push_back(makeItem(kText, 0, 0, 10, 10));
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    f->list().items[2].centerX = 999;
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(writeFile(page(QStringLiteral("t1.bmp")), QByteArray("BM garbage")));
    // Page 6 edited: its snapshot is the one undo would restore.
    f->book().currentPage = 6;
    EXPECT_FALSE(f->PbfLoad(kPageFolder));  // not saved yet: an empty page
    f->addText(10, 10, QStringLiteral("六"));
    ASSERT_EQ(f->editor().undoKind, 1);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    // Back to page 5: the load stops at the bad thumbnail, before its own snapshot.
    f->book().currentPage = 5;
    EXPECT_FALSE(f->PbfLoad(kPageFolder));
    ASSERT_EQ(f->list().High(), 2);
    f->undo(f->editor().undoKind);  // must not bring back the older snapshot of page 5
    ASSERT_EQ(f->list().High(), 2);
    EXPECT_EQ(f->list().items[2].centerX, 999);
}

TEST_F(PageStoreTest, LoadedPicturesAreBgr888AndSaveBackToTheSameBytes) {
    // Noisy pictures with widths that need 0..3 bytes of row padding.
    for (int n = 1; n <= 4; ++n) {
        QImage pic(36 + n, 5, QImage::Format_RGB32);
        quint32 seed = 977u * static_cast<quint32>(n);
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                pic.setPixel(x, y, 0xFF000000u | (seed >> 8));
            }
        addPhoto(n);
        f->pages().cache.setPicture(n, pic);
    }
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    std::vector<QImage> added;
    std::vector<QByteArray> files;
    for (int n = 1; n <= 4; ++n) {
        added.push_back(f->pages().cache.picture(n));
        files.push_back(readFile(page(QStringLiteral("%1.bmp").arg(n))));
    }
    f->pages().cache.clear();
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    for (int n = 1; n <= 4; ++n) {
        const QImage& loaded = f->pages().cache.picture(n);
        EXPECT_EQ(loaded.format(), QImage::Format_BGR888) << n;
        EXPECT_EQ(f->pages().cache.thumbnail(n).format(), QImage::Format_RGB32) << n;
        EXPECT_EQ(rgb32(loaded), added[static_cast<size_t>(n - 1)]) << n;
        EXPECT_EQ(f->pages().cacheWidth(n), 36 + n);
        EXPECT_EQ(f->pages().cacheHeight(n), 5);
    }
    // The next load takes the pictures it holds instead of decoding them again.
    const qint64 key = f->pages().cache.picture(2).cacheKey();
    const qint64 thumbKey = f->pages().cache.thumbnail(2).cacheKey();
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(f->pages().cache.picture(2).cacheKey(), key);
    EXPECT_EQ(f->pages().cache.thumbnail(2).cacheKey(), thumbKey);
    // Encoded anew (copies the files do not hold yet), they give the same bytes.
    for (int n = 1; n <= 4; ++n) f->pages().cache.setPicture(n, f->pages().cache.picture(n).copy());
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(readFile(page(QStringLiteral("%1.bmp").arg(n))),
                  files[static_cast<size_t>(n - 1)])
            << n;
    // Mixed formats: a picture added in memory (RGB32) next to loaded ones saves and loads.
    f->pages().cache.setPicture(3, picture(9));
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    f->pages().cache.clear();
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(rgb32(f->pages().cache.picture(3)), picture(9));
    EXPECT_EQ(rgb32(f->pages().cache.picture(4)), added[3]);
}

TEST_F(PageStoreTest, UnchangedPicturesAreNotWrittenAgain) {
    for (int n = 1; n <= 3; ++n) addPhoto(n);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    const ino_t before = inodeOf(page(QStringLiteral("2.bmp")));
    ASSERT_NE(before, 0u);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    EXPECT_EQ(inodeOf(page(QStringLiteral("2.bmp"))), before);
    // The snapshot holds the same bytes without a second encoding: it shares the file.
    EXPECT_EQ(readFile(undo(QStringLiteral("2.bmp"))), readFile(page(QStringLiteral("2.bmp"))));
    EXPECT_EQ(inodeOf(undo(QStringLiteral("2.bmp"))), before);
}

TEST_F(PageStoreTest, AChangedPictureNeverChangesTheSnapshotThatSharedItsFile) {
    for (int n = 1; n <= 2; ++n) addPhoto(n);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(f->PbfLoad(kPageFolder));  // the snapshot now holds 1.bmp and 2.bmp as well
    const QByteArray snapshot1 = readFile(undo(QStringLiteral("1.bmp")));
    // Painted in place (same QImage object) and replaced outright.
    f->pages().cache.picture(1).setPixel(0, 0, qRgb(1, 2, 3));
    f->pages().cache.setThumbnail(2, thumb(7));
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    EXPECT_EQ(readBmpFile(page(QStringLiteral("1.bmp"))).pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(readBmpFile(page(QStringLiteral("t2.bmp"))), thumb(7));
    EXPECT_EQ(readFile(undo(QStringLiteral("1.bmp"))), snapshot1);
    EXPECT_EQ(readBmpFile(undo(QStringLiteral("t2.bmp"))), thumb(2));
    // Undo brings back the loaded pictures.
    f->undo(f->editor().undoKind);
    EXPECT_EQ(rgb32(f->pages().cache.picture(1)), picture(1));
    EXPECT_EQ(f->pages().cache.thumbnail(2), thumb(2));
}

TEST_F(PageStoreTest, DeletingAPhotoMovesTheFilesAlongAndUndoRestoresThem) {
    for (int n = 1; n <= 5; ++n) addPhoto(n);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    f->list().items[3].selected = true;  // the photo of slot 3
    f->deleteItem();
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    EXPECT_EQ(bitmapsIn(page()), QStringLiteral("1 t1 2 t2 3 t3 4 t4"));
    const int expected[] = {1, 2, 4, 5};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(readBmpFile(page(QStringLiteral("%1.bmp").arg(n))), picture(expected[n - 1]))
            << n;
        EXPECT_EQ(readBmpFile(page(QStringLiteral("t%1.bmp").arg(n))), thumb(expected[n - 1])) << n;
    }
    // The snapshot taken by the delete still holds all five.
    EXPECT_EQ(bitmapsIn(undo()), QStringLiteral("1 t1 2 t2 3 t3 4 t4 5 t5"));
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(readBmpFile(undo(QStringLiteral("%1.bmp").arg(n))), picture(n)) << n;
    f->undo(f->editor().undoKind);
    ASSERT_EQ(f->list().High(), 5);
    EXPECT_EQ(f->pages().cache.imageCount(), 5);
    EXPECT_EQ(rgb32(f->pages().cache.picture(3)), picture(3));
}

TEST_F(PageStoreTest, AFileChangedBehindTheStoresBackIsWrittenAgain) {
    addPhoto(1);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(writeBmpFile(page(QStringLiteral("1.bmp")), picture(4)));  // in place, other size
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    EXPECT_EQ(readBmpFile(page(QStringLiteral("1.bmp"))), picture(1));
    ASSERT_TRUE(QFile::remove(page(QStringLiteral("t1.bmp"))));
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    EXPECT_EQ(readBmpFile(page(QStringLiteral("t1.bmp"))), thumb(1));
    // A load reads a changed file even though the cache holds what the file held before.
    ASSERT_TRUE(writeBmpFile(page(QStringLiteral("1.bmp")), picture(6)));
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(rgb32(f->pages().cache.picture(1)), picture(6));
    EXPECT_EQ(f->pages().cache.thumbnail(1), thumb(1));
    // The item file as well: an unchanged page is not written again, unless the file changed.
    const QByteArray items = readFile(page(QStringLiteral("tav.dat")));
    ASSERT_TRUE(writeFile(page(QStringLiteral("tav.dat")), QByteArray(items.size(), 'x')));
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    EXPECT_EQ(readFile(page(QStringLiteral("tav.dat"))), items);
}

// The key of what the page shows: the same after a save and a load of the same page, another
// one after any change of its items or of a file behind it, and unknown (0) while a picture in
// memory is not the one its file holds.
TEST_F(PageStoreTest, PageContentKeyFollowsWhatThePageShows) {
    for (int n = 1; n <= 2; ++n) addPhoto(n);
    EXPECT_EQ(f->pageContentKey(), 0u);  // pictures not saved yet
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    const quint64 saved = f->pageContentKey();
    EXPECT_NE(saved, 0u);
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(f->pageContentKey(), saved);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(f->pageContentKey(), saved);

    f->list().items[1].centerX += 10;
    const quint64 moved = f->pageContentKey();
    EXPECT_NE(moved, 0u);
    EXPECT_NE(moved, saved);
    f->list().items[1].centerX -= 10;
    EXPECT_EQ(f->pageContentKey(), saved);

    f->pages().cache.picture(1).setPixel(0, 0, qRgb(1, 2, 3));  // painted in place
    EXPECT_EQ(f->pageContentKey(), 0u);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    EXPECT_NE(f->pageContentKey(), 0u);
    EXPECT_NE(f->pageContentKey(), saved);

    // A file written behind the store's back is another page once it is loaded.
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    const quint64 before = f->pageContentKey();
    ASSERT_TRUE(writeBmpFile(page(QStringLiteral("t2.bmp")), thumb(6)));
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_NE(f->pageContentKey(), 0u);
    EXPECT_NE(f->pageContentKey(), before);
}

TEST_F(PageStoreTest, ANameThatIsNoRegularFileLeavesItsSlotEmptyWithoutStalling) {
    for (int n = 1; n <= 2; ++n) addPhoto(n);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    // A FIFO must not block the load; a folder is no picture either.
    ASSERT_TRUE(QFile::remove(page(QStringLiteral("2.bmp"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(page(QStringLiteral("2.bmp"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::remove(page(QStringLiteral("t2.bmp"))));
    ASSERT_TRUE(QDir().mkdir(page(QStringLiteral("t2.bmp"))));
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(f->pages().cache.imageCount(), 1);
    EXPECT_EQ(f->pages().cache.THimageCount(), 1);
    EXPECT_EQ(f->list().High(), 1);  // the photo without a picture was removed
}

TEST_F(PageStoreTest, DeleteTmpFolderRemovesNestedFoldersButNeverWhatLinksPointTo) {
    QTemporaryDir outside;
    ASSERT_TRUE(writeFile(outside.filePath(QStringLiteral("keep.txt")), "keep"));
    ASSERT_TRUE(QDir().mkpath(workPath(QStringLiteral("a/b/c"))));
    ASSERT_TRUE(writeFile(workPath(QStringLiteral("a/b/c/deep.bin")), "x"));
    ASSERT_TRUE(writeFile(workPath(QStringLiteral("a/top.bin")), "y"));
    addPhoto(1);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(f->PbfSave(kUndoAll));
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                        QFile::encodeName(workPath(QStringLiteral("a/dirlink"))).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside.filePath(QStringLiteral("keep.txt"))).constData(),
                        QFile::encodeName(workPath(QStringLiteral("filelink"))).constData()),
              0);
    f->deleteTmpFolder();
    EXPECT_FALSE(QFileInfo::exists(f->workFolder()));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep.txt"))));
    EXPECT_EQ(readFile(outside.filePath(QStringLiteral("keep.txt"))), QByteArray("keep"));
    // Deleting a work folder that is gone does nothing.
    f->deleteTmpFolder();
    EXPECT_FALSE(QFileInfo::exists(f->workFolder()));
}

TEST_F(PageStoreTest, ListFilesDeleteWorkRefusesPathsLeavingTheWorkFolder) {
    const QString sibling = QFileInfo(f->workFolder()).absolutePath() + QStringLiteral("/sibling");
    ASSERT_TRUE(QDir().mkpath(sibling));
    ASSERT_TRUE(writeFile(sibling + QStringLiteral("/precious"), "p"));
    ASSERT_TRUE(QDir().mkpath(workPath(QStringLiteral("img"))));
    ASSERT_TRUE(writeFile(workPath(QStringLiteral("img/0_.jpg")), "j"));
    ASSERT_TRUE(writeFile(workPath(QStringLiteral("tav_std.dat")), "\x01"));
    f->ListFilesDeleteWork(QStringLiteral("../sibling"));
    f->ListFilesDeleteWork(QStringLiteral("img/../../sibling"));
    f->ListFilesDeleteWork(sibling);
    EXPECT_TRUE(QFileInfo::exists(sibling + QStringLiteral("/precious")));
    // A folder reached through a link inside the work folder is not entered either.
    ASSERT_EQ(::symlink(QFile::encodeName(sibling).constData(),
                        QFile::encodeName(workPath(QStringLiteral("lnk"))).constData()),
              0);
    f->ListFilesDeleteWork(QStringLiteral("lnk"));
    EXPECT_TRUE(QFileInfo::exists(sibling + QStringLiteral("/precious")));
    // A plain sub-folder: its content goes, the folder itself and the rest stay.
    f->ListFilesDeleteWork(QStringLiteral("img"));
    EXPECT_TRUE(QFileInfo(workPath(QStringLiteral("img"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(workPath(QStringLiteral("img/0_.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(workPath(QStringLiteral("tav_std.dat"))));
}

TEST_F(PageStoreTest, DeleteUndoFolderRemovesAllSnapshotsAndResetsTheKind) {
    addPhoto(1);
    f->mement(kUndoAll);
    f->book().currentPage = 6;
    f->mement(kUndoItems);
    EXPECT_EQ(f->editor().undoKind, 1);
    f->deleteUndoFolder();
    EXPECT_FALSE(QFileInfo::exists(workPath(QStringLiteral("undo"))));
    EXPECT_EQ(f->editor().undoKind, 0);
    f->editor().undoKind = 2;
    f->deleteUndoFolder();  // no folder: only the kind changes
    EXPECT_EQ(f->editor().undoKind, 0);
    // A snapshot written after the folder was deleted is complete again.
    f->book().currentPage = 5;
    ASSERT_TRUE(f->PbfSave(kUndoAll));
    EXPECT_EQ(bitmapsIn(undo()), QStringLiteral("1 t1"));
}
