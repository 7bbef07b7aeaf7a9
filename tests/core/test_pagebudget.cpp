// The memory budget of a page load: pictures and thumbnails together, checked before any
// pixel memory exists, with hostile bitmaps (small RLE files announcing huge pictures) made
// here. A refused picture ends the load with the page-load message; the page stays usable.
// Also writes document seeds with such pages for the fuzz target.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "book/booktype.h"
#include "imaging/bmp.h"
#include "io/byteorder.h"
#include "store/itemfile.h"
#include "store/pagebudget.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// An 8-bit RLE bitmap of w x h pixels whose data is only "end of bitmap": a few dozen bytes
// whatever size it announces (every pixel takes palette entry 0).
QByteArray rle8(qint64 w, qint64 h, QRgb colour = 0xFF336699) {
    QByteArray b("BM");
    const quint32 offBits = 14 + 40 + 4;
    io::appendLe32(b, offBits + 2);
    io::appendLe32(b, 0);
    io::appendLe32(b, offBits);
    io::appendLe32(b, 40);
    io::appendLe32(b, static_cast<quint32>(w));
    io::appendLe32(b, static_cast<quint32>(h));
    io::appendLe16(b, 1);
    io::appendLe16(b, 8);
    io::appendLe32(b, 1);  // BI_RLE8
    io::appendLe32(b, 2);
    io::appendLe32(b, 2835);
    io::appendLe32(b, 2835);
    io::appendLe32(b, 1);  // one palette entry
    io::appendLe32(b, 0);
    b.append(char(qBlue(colour)))
        .append(char(qGreen(colour)))
        .append(char(qRed(colour)))
        .append('\0');
    b.append('\0').append('\1');  // end of bitmap
    return b;
}

struct PageFile {
    QString name;
    QByteArray bytes;
};

struct BudgetCase {
    const char* what;
    std::vector<PageFile> files;
    bool loads;       // PbfLoad's result
    int pictures;     // picture slots filled
    int thumbnails;   // thumbnail slots filled
    QString refused;  // file named by the page-load message, empty when none
};

std::vector<PageFile> pairs(int n, qint64 pw, qint64 ph, qint64 tw, qint64 th) {
    std::vector<PageFile> files;
    for (int i = 1; i <= n; ++i) {
        files.push_back({QStringLiteral("%1.bmp").arg(i), rle8(pw, ph)});
        files.push_back({QStringLiteral("t%1.bmp").arg(i), rle8(tw, th)});
    }
    return files;
}

std::vector<BudgetCase> cases() {
    const qint64 side = kBudgetPictureSide;
    std::vector<BudgetCase> c;
    c.push_back({"a page of 16 ordinary pairs", pairs(16, 1500, 1000, 296, 197), true, 16, 16, {}});
    c.push_back(
        {"an RLE8 picture announcing 120 M pixels",
         {{QStringLiteral("1.bmp"), rle8(12000, 10000)}, {QStringLiteral("t1.bmp"), rle8(8, 8)}},
         false,
         0,
         0,
         QStringLiteral("1.bmp")});
    // 16 hostile pairs: each picture alone within the budget, together not; the load stops at
    // the first picture that does not fit, so the page holds at most the budget.
    c.push_back({"16 pairs announcing 6000 x 1000 each", pairs(16, 6000, 1000, 8, 8), false, 11, 0,
                 QStringLiteral("12.bmp")});
    // 16 pictures at the derivation's size fill the budget exactly; nothing is left for a
    // thumbnail.
    c.push_back({"16 pictures of 2048 x 2048 and their thumbnails", pairs(16, side, side, 4, 4),
                 false, 16, 0, QStringLiteral("t1.bmp")});
    c.push_back(
        {"a thumbnail larger than any thumbnail is made",
         {{QStringLiteral("1.bmp"), rle8(40, 30)}, {QStringLiteral("t1.bmp"), rle8(900, 900)}},
         false,
         1,
         0,
         QStringLiteral("t1.bmp")});
    return c;
}

class PageBudget : public ModelTest, public ::testing::WithParamInterface<BudgetCase> {
  protected:
    PageBudget() { f->book().currentPage = 5; }
    QString page(const QString& name) const { return workPath(QStringLiteral("5/") + name); }
    // One photo item per picture file, so the removal pass keeps them all.
    void writePage(const std::vector<PageFile>& files) {
        ASSERT_TRUE(QDir().mkpath(workPath(QStringLiteral("5"))));
        std::vector<TItemStatus> list(1);
        for (const PageFile& file : files) {
            ASSERT_TRUE(writeFile(page(file.name), file.bytes));
            if (file.name.startsWith(QLatin1Char('t'))) continue;
            TItemStatus it = makeItem(kPhoto, 0, 0, 300, 200);
            it.imageNo = static_cast<int>(list.size());
            list.push_back(it);
        }
        list.push_back(makeItem(kEllipse, 10, 10, 50, 50));
        ASSERT_EQ(
            writeItemFile(page(QStringLiteral("tav.dat")), list, static_cast<int>(list.size()) - 1),
            0);
    }
    qint64 heldPixels() const {
        qint64 px = 0;
        for (int n = 1; n <= kCacheSlots; ++n) {
            px +=
                qint64(f->pages().cache.picture(n).width()) * f->pages().cache.picture(n).height();
            px += qint64(f->pages().cache.thumbnail(n).width()) *
                  f->pages().cache.thumbnail(n).height();
        }
        return px;
    }
};

TEST_P(PageBudget, PicturesAndThumbnailsShareOneBudget) {
    const BudgetCase& c = GetParam();
    writePage(c.files);
    EXPECT_EQ(f->PbfLoad(kPageFolder), c.loads);
    EXPECT_EQ(f->pages().cache.imageCount(), c.pictures);
    EXPECT_EQ(f->pages().cache.THimageCount(), c.thumbnails);
    EXPECT_LE(heldPixels(), kPageLoadPixelBudget);
    int boxes = 0;
    for (const auto& e : fb.events)
        if (e.kind == QLatin1String("error")) {
            ++boxes;
            EXPECT_TRUE(e.text.startsWith(QStringLiteral("ビットマップ イメージが不正です (") +
                                          c.refused + QStringLiteral(": ")))
                << e.text.toStdString();
        }
    EXPECT_EQ(boxes, c.refused.isEmpty() ? 0 : 1);
    // The items were read before the pictures, so the page keeps all of them.
    EXPECT_EQ(f->list().items.back().kind, kEllipse);

    // The page stays usable: it saves, and the next page loads.
    EXPECT_TRUE(f->PbfSave(kPageFolder));
    f->book().currentPage = 6;
    f->list().items.resize(1);
    f->list().items.push_back(makeItem(kRectangle, 0, 0, 10, 10));
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    f->pages().cache.clear();
    EXPECT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(f->list().High(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageBudget, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PageBudgetRule, DerivedFromTheHalvingThresholdAndTheWidestPage) {
    EXPECT_EQ(kPageLoadPixelBudget, 16 * 2048 * 2048);
    int widest = 0;
    for (const BookTypeInfo& t : kBookTypes) widest = std::max(widest, t.innerWidth);
    EXPECT_EQ(kWidestPageUnits, widest);
    EXPECT_EQ(kMaxThumbnailPixels, (2 * widest / 5) * (2 * widest / 5));
    PageLoadBudget b(100);
    EXPECT_EQ(b.allowance(false), 100);
    EXPECT_TRUE(b.charge(false, 10, 9));
    EXPECT_FALSE(b.charge(true, 3, 4));  // 12 > the 10 left
    EXPECT_TRUE(b.charge(true, 2, 5));
    EXPECT_EQ(b.left(), 0);
}

TEST(PageBudgetRule, BitmapHeadersOverTheLimitAreRefusedBeforeDecoding) {
    QString err;
    EXPECT_TRUE(decodeBmp(rle8(12000, 10000), &err).isNull());
    EXPECT_EQ(err, QStringLiteral("bitmap larger than the memory budget allows"));
    EXPECT_TRUE(decodeBmp(rle8(100, 100), &err, QImage::Format_RGB32, 9999).isNull());
    const QImage ok = decodeBmp(rle8(100, 100), &err, QImage::Format_BGR888, 10000);
    ASSERT_FALSE(ok.isNull()) << err.toStdString();
    EXPECT_EQ(ok.pixel(99, 99), 0xFF336699u);
}

// Placing a photo keeps the page loadable: a picture over what the page's budget leaves is
// taken as unreadable, so the item shows the placeholder, as for a file that cannot be read.
class PlacingUnderBudget : public ModelTest {
  protected:
    void bitmapPhoto(const QByteArray& picture, const QByteArray& thumb) {
        QDir().mkpath(f->photoStorePath());
        const QString n = QString::number(f->photos().gaCount());
        ASSERT_TRUE(writeFile(f->photoStorePath() + QStringLiteral("/") + n + ".bmp", picture));
        ASSERT_TRUE(writeFile(f->photoStorePath() + QStringLiteral("/t") + n + ".bmp", thumb));
        f->photos().photoList.push_back({QStringLiteral("画像"), true, 40, 30});
        f->photos().photoStripRow = f->photos().gaCount() - 1;
    }
};

TEST_F(PlacingUnderBudget, PictureOverWhatIsLeftBecomesThePlaceholder) {
    f->book().bookTypeName = QStringLiteral("Basic");
    f->book().setTavType();
    bitmapPhoto(rle8(40, 30), rle8(8, 6));
    f->addImg(0, 0);
    ASSERT_EQ(f->pages().cache.imageCount(), 1);
    EXPECT_EQ(f->pages().cache.picture(1).size(), QSize(40, 30));
    EXPECT_EQ(f->pages().cache.thumbnail(1).size(), QSize(8, 6));
    // 8192 x 8192 is what one bitmap may hold at most, more than a page with a picture leaves.
    bitmapPhoto(rle8(8192, 8192), rle8(8, 6));
    f->addImg(0, 0);
    ASSERT_EQ(f->pages().cache.imageCount(), 2);
    EXPECT_EQ(f->pages().cache.picture(2).size(), f->pages().dummy.size());
    // A thumbnail file larger than any thumbnail is made is not held either.
    bitmapPhoto(rle8(40, 30), rle8(900, 900));
    f->addImg(0, 0);
    EXPECT_EQ(f->pages().cache.thumbnail(3).size(), f->pages().dummy.size());
    // What was placed loads again.
    f->book().currentPage = 0;
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    f->pages().cache.clear();
    EXPECT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_EQ(f->pages().cache.imageCount(), 3);
    EXPECT_EQ(f->pages().cache.THimageCount(), 3);
}

// Documents whose pages hold the hostile pictures above, as seeds for fuzz/fuzz_document.
class PageBudgetSeeds : public ModelTest {};

TEST_F(PageBudgetSeeds, WritesHostileDocumentSeeds) {
    const QString seeds = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                          QStringLiteral("/../fuzz-seeds/document"));
    ASSERT_TRUE(QDir().mkpath(seeds));
    const struct {
        const char* name;
        std::vector<PageFile> files;
    } docs[] = {
        {"rle8_120m_pixels.tvx",
         {{QStringLiteral("1.bmp"), rle8(12000, 10000)}, {QStringLiteral("t1.bmp"), rle8(8, 8)}}},
        {"sixteen_hostile_pairs.tvx", pairs(16, 12000, 10000, 12000, 10000)},
    };
    f->book().bookTypeName = QStringLiteral("Basic");
    f->book().bookCodeFromType(f->book().bookTypeName);
    for (const auto& d : docs) {
        ASSERT_TRUE(QDir(f->workFolder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(workPath(QStringLiteral("2"))));
        std::vector<TItemStatus> list(1);
        for (const PageFile& file : d.files) {
            ASSERT_TRUE(writeFile(workPath(QStringLiteral("2/") + file.name), file.bytes));
            if (file.name.startsWith(QLatin1Char('t'))) continue;
            TItemStatus it = makeItem(kPhoto, 0, 0, 300, 200);
            it.imageNo = static_cast<int>(list.size());
            list.push_back(it);
        }
        ASSERT_EQ(writeItemFile(workPath(QStringLiteral("2/tav.dat")), list,
                                static_cast<int>(list.size()) - 1),
                  0);
        EXPECT_EQ(f->writeDocument(seeds + QLatin1Char('/') + QLatin1String(d.name)), 0) << d.name;
    }
}

}  // namespace
}  // namespace tav::test
