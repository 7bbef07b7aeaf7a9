// downscaleBitmap: when it acts, the new sides (single-precision scale, truncation), nearest
// neighbour sampling, area averaging with rounding, and formats.
#include <gtest/gtest.h>

#include "imaging/downscale.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Feeds downscaleBitmap small pictures whose result can be worked out by hand, then reads size,
// format and pixels from the same QImage, which the call changes in place. The tests first settle
// whether and how far a picture shrinks, then how its pixels are made: the last argument picks
// nearest sampling when true and averaging when false. grayRow supplies gray levels that the red
// channel gives back.
QImage grayRow(std::initializer_list<int> values, int rows = 1) {
    QImage img(int(values.size()), rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        int x = 0;
        for (int v : values) img.setPixel(x++, y, qRgb(v, v, v));
    }
    return img;
}

TEST(Downscale, NothingForEmptyOrSmallEnoughPictures) {
    QImage empty;
    downscaleBitmap(empty, 10, false);
    EXPECT_TRUE(empty.isNull());
    QImage exact = solidImage(1480, 900, 0xFF102030);
    downscaleBitmap(exact, 1480, false);  // scale 1: unchanged
    EXPECT_EQ(exact.size(), QSize(1480, 900));
    // The longer side, 40, is under the limit of 50, so the call must return before the conversion
    // to RGB32 that scaled pictures go through.
    QImage indexed = solidImage(40, 30, 0xFF102030).convertToFormat(QImage::Format_Indexed8);
    downscaleBitmap(indexed, 50, true);
    EXPECT_EQ(indexed.format(), QImage::Format_Indexed8) << "untouched, not even converted";
}

TEST(Downscale, NewSidesTruncateWithSinglePrecisionScale) {
    struct Case {
        int w, h, limit;
        QSize out;
    };
    // The scale is limit / longer side and applies to both sides. For 1001 x 777 with limit 333
    // the height is 777 x 0.33266732 = 258.48, cut to 258, while the width ends one below the
    // limit.
    const Case cases[] = {
        {3000, 2000, 1480, {1480, 986}},  // 2000 x 0.49333334
        {2000, 3000, 1480, {986, 1480}},  {3000, 2000, 296, {296, 197}},
        {1484, 1000, 1480, {1479, 997}},   // single scale just below 1480 / 1484
        {1481, 1481, 1480, {1480, 1480}},  // square
        {1001, 777, 333, {332, 258}},      // 1001 x 0.33266732 = 332.99999
        {2000, 3, 296, {296, 1}},          // would be 0: kept at one pixel
    };
    for (const Case& c : cases) {
        for (bool fast : {false, true}) {
            QImage img = solidImage(c.w, c.h, 0xFF204060);
            downscaleBitmap(img, c.limit, fast);
            EXPECT_EQ(img.size(), c.out) << c.w << "x" << c.h << " limit " << c.limit;
            EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), 0xFF204060u);
        }
    }
}

TEST(Downscale, FastTakesThePixelUnderEachCentre) {
    QImage img = grayRow({10, 20, 30, 40, 50, 60, 70, 80, 90});  // 9 -> 3: pixels 1, 4, 7
    downscaleBitmap(img, 3, true);
    ASSERT_EQ(img.size(), QSize(3, 1));
    EXPECT_EQ(qRed(img.pixel(0, 0)), 20);
    EXPECT_EQ(qRed(img.pixel(1, 0)), 50);
    EXPECT_EQ(qRed(img.pixel(2, 0)), 80);
}

TEST(Downscale, SmoothAveragesCoveredAreas) {
    // 3 -> 2: each result pixel covers one and a half source pixels.
    QImage img = grayRow({0, 90, 180});
    downscaleBitmap(img, 2, false);
    // The height 1 x 0.667 truncates to 0 and is raised to 1, so the averaging here is purely
    // horizontal.
    ASSERT_EQ(img.size(), QSize(2, 1));
    EXPECT_EQ(qRed(img.pixel(0, 0)), 30);   // (0 + 0.5 x 90) / 1.5
    EXPECT_EQ(qRed(img.pixel(1, 0)), 150);  // (0.5 x 90 + 180) / 1.5

    // 2 x 2 blocks in both directions.
    QImage block(4, 2, QImage::Format_RGB32);
    // Red and green run in opposite directions and blue stays at 7, so mixed-up channels would
    // show. The left block gives (0 + 100 + 50 + 150) / 4 = 75 in red.
    const int v[2][4] = {{0, 100, 10, 20}, {50, 150, 30, 40}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) block.setPixel(x, y, qRgb(v[y][x], 255 - v[y][x], 7));
    downscaleBitmap(block, 2, false);
    ASSERT_EQ(block.size(), QSize(2, 1));
    EXPECT_EQ(block.pixel(0, 0), qRgb(75, 180, 7));
    EXPECT_EQ(block.pixel(1, 0), qRgb(25, 230, 7));
}

TEST(Downscale, SmoothRoundsHalvesToEven) {
    // Rounding halves up would give 1, 2, 3 and truncating 0, 1, 2, so the expected 0, 2, 2 tells
    // ties-to-even from both.
    QImage a = grayRow({0, 1, 1, 2, 2, 3});  // pairs average 0.5, 1.5, 2.5
    downscaleBitmap(a, 3, false);
    ASSERT_EQ(a.size(), QSize(3, 1));
    EXPECT_EQ(qRed(a.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(a.pixel(1, 0)), 2);
    EXPECT_EQ(qRed(a.pixel(2, 0)), 2);
}

TEST(Downscale, SmoothKeepsFlatColoursExact) {
    // Each result pixel covers about 1001 / 332 = 3.015 source columns, so fractional weights are
    // summed. They must still add up to one: white may not drop to 254 or wrap.
    for (QRgb c : {0xFFFFFFFFu, 0xFF000000u, 0xFF7F80FEu}) {
        QImage img = solidImage(1001, 777, c);
        downscaleBitmap(img, 333, false);
        ASSERT_EQ(img.size(), QSize(332, 258));  // 1001 x 0.33266732 = 332.99999
        for (int y = 0; y < img.height(); y += 7)
            for (int x = 0; x < img.width(); x += 5) ASSERT_EQ(img.pixel(x, y), c) << x << "," << y;
    }
}

TEST(Downscale, OtherFormatsBecomeRgb32) {
    for (QImage::Format f : {QImage::Format_Indexed8, QImage::Format_RGB888, QImage::Format_BGR888,
                             QImage::Format_ARGB32, QImage::Format_Mono}) {
        for (bool fast : {false, true}) {
            QImage img = solidImage(64, 32, 0xFFFFFFFF).convertToFormat(f);
            downscaleBitmap(img, 16, fast);
            EXPECT_EQ(img.format(), QImage::Format_RGB32) << f;
            EXPECT_EQ(img.size(), QSize(16, 8));
            EXPECT_EQ(img.pixel(5, 5), 0xFFFFFFFFu) << f;
        }
    }
}

}  // namespace
}  // namespace tav::test
