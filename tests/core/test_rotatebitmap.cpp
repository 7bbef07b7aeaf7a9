// RotateBitmap: exact quarter turns, grow sizes, mirror, angle normalisation, fill values per
// format, palettes, errors, and a per-pixel check of the fixed-point walk on every format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "imaging/rotatebitmap.h"
#include "support/fixtures.h"
#include "tavdef.h"

namespace tav::test {
namespace {

// Raw pixel value (index, bit or word) of any handled format.
quint32 raw(const QImage& img, int x, int y) {
    // constScanLine() does not detach, so reading here leaves pixel data shared between images as
    // it is; the test of the reused result compares data pointers and depends on such reads.
    const uchar* p = img.constScanLine(y);
    switch (img.format()) {
        case QImage::Format_Mono:
            // Mono keeps the leftmost pixel in the highest bit, MonoLSB in the lowest. For x = 10
            // both read byte 1, but Mono takes bit 5 and MonoLSB bit 2.
            return (p[x >> 3] >> (7 - (x & 7))) & 1;
        case QImage::Format_MonoLSB:
            return (p[x >> 3] >> (x & 7)) & 1;
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
            return p[x];
        case QImage::Format_RGB555:
        case QImage::Format_RGB16: {
            quint16 v;
            // Copied rather than read through a cast pointer, which keeps clear of the aliasing
            // rules; the value comes out in the machine's byte order.
            std::memcpy(&v, p + 2 * x, 2);
            return v;
        }
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
            // The bytes are joined in memory order, so red is lowest for RGB888 and blue for
            // BGR888. That is enough for comparing, as both sides are read by the same rule and
            // white is 0xFFFFFF in either.
            return p[3 * x] | (p[3 * x + 1] << 8) | (p[3 * x + 2] << 16);
        // Any format not named above is read as four bytes per pixel. A narrower format added to
        // the tests needs its own case, or this reads beyond its pixel.
        default: {
            quint32 v;
            std::memcpy(&v, p + 4 * x, 4);
            return v;
        }
    }
}

// A picture of distinct pixel values (as far as the format allows), never the fill value of
// 24-bit pictures (white).
QImage pattern(int w, int h, QImage::Format f) {
    // Each channel is taken modulo 250 and so stops at 249. White needs 255 in all three, so a
    // white pixel in a 24-bit result can only come from the fill.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         qRgb((x * 37 + y * 11) % 250, (x * 7 + y * 53) % 250, (x + y) % 250));
    // One-bit pictures are set by index rather than converted, so the bit pattern follows from the
    // formula alone and not from how a conversion would pick black or white.
    if (f == QImage::Format_Mono || f == QImage::Format_MonoLSB) {
        QImage m(w, h, f);
        m.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // index 1 is black
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) m.setPixel(x, y, ((x * 3 + y * 5) % 7) < 3 ? 1 : 0);
        return m;
    }
    // The table has 200 entries and the indices are taken modulo 200, so each index is valid. Blue
    // is (i * 3) % 256 and reaches 255 only at i = 85, which makes 85 the greatest entry in the
    // order the fill search uses.
    if (f == QImage::Format_Indexed8) {
        QImage m(w, h, f);
        QList<QRgb> table;
        for (int i = 0; i < 200; ++i) table.append(qRgb(i, 255 - i, (i * 3) % 256));
        m.setColorTable(table);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) m.setPixel(x, y, uint((x * 13 + y * 29) % 200));
        return m;
    }
    return img.convertToFormat(f);
}

// The walk as it is described, evaluated per pixel with the plain division rule; the oracle
// for the clipped, table-driven implementation.
QImage reference(const QImage& src, int angle, bool mirror, bool grow, quint32 fill) {
    const int W = src.width(), H = src.height();
    // Widened before it is negated: the smallest int has no positive counterpart in 32 bits.
    qint64 a = angle;
    // Angles are tenths of a degree. -900 becomes 2700 and 4500 becomes 900; -3600 becomes 3600
    // rather than 0, which gives the same rounded sine and cosine.
    a = a >= 0 ? a % 3600 : 3600 - (-a) % 3600;
    const double theta = double(a) / 10 * 0.017453292519943295;
    // Sine and cosine as whole 1024ths; from here on, source positions are counted in 1024ths of a
    // pixel. At 300 (30 degrees) S is 512 and C is 887.
    const qint64 S = Round(std::sin(theta) * 1024), C = Round(std::cos(theta) * 1024);
    // The box around the turned picture, rounded to the nearest pixel by the added 512. For 200 x
    // 100 at 900, C is 0 and S is 1024, so the width is (0 + 102400 + 512) / 1024 = 100. Without
    // grow the source size stays and the corners are cut.
    const qint64 Wn = grow ? (std::llabs(W * C) + std::llabs(H * S) + 512) / 1024 : W;
    const qint64 Hn = grow ? (std::llabs(W * S) + std::llabs(H * C) + 512) / 1024 : H;
    // Source position of result pixel (0, 0), chosen so that the centres of both pictures meet; (W
    // - 1) * 512 is the source centre in 1024ths. For 200 x 100 at 900 with grow, x0 = 101888 +
    // 101888 = 199 * 1024 and y0 = 0: the walk starts at the top-right source pixel.
    qint64 x0 = Round(C * (-(Wn - 1) / 2.0) - S * (-(Hn - 1) / 2.0) + (W - 1) * 512.0);
    qint64 y0 = Round(S * (-(Wn - 1) / 2.0) + C * (-(Hn - 1) / 2.0) + (H - 1) * 512.0);
    qint64 cx = C, cy = S;
    // Mirroring starts each row at its last column and walks it backwards. The step from row to
    // row is unchanged, so the flip applies to the turned picture and not to the source.
    if (mirror) {
        x0 += (Wn - 1) * C;
        y0 += (Wn - 1) * S;
        cx = -C;
        cy = -S;
    }
    // Only a container of 32-bit cells: the values are indices, bits or words of the source
    // format, so they must be read through the scan line and not as colours.
    QImage out(int(Wn), int(Hn), QImage::Format_RGB32);  // holds raw values
    for (int r = 0; r < Hn; ++r) {
        for (int c = 0; c < Wn; ++c) {
            const qint64 x = x0 + r * -S + c * cx, y = y0 + r * C + c * cy;
            // Division cuts towards zero, so half a pixel is added away from zero first. Positions
            // -511 to 511 belong to pixel 0, 512 to pixel 1 and -512 to pixel -1, which is
            // outside; without the sign case, -512 would still count as pixel 0.
            const qint64 sx = x >= 0 ? (x + 512) / 1024 : (x - 512) / 1024;
            const qint64 sy = y >= 0 ? (y + 512) / 1024 : (y - 512) / 1024;
            const bool in = sx >= 0 && sx < W && sy >= 0 && sy < H;
            reinterpret_cast<quint32*>(out.scanLine(r))[c] = in ? raw(src, int(sx), int(sy)) : fill;
        }
    }
    return out;
}

::testing::AssertionResult sameRaw(const QImage& got, const QImage& want) {
    // Sizes are compared first, since the loops below run over the wanted size and would read
    // outside a smaller result.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height()
                                             << ", want " << want.width() << "x" << want.height();
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            // The wanted picture holds raw values in 32-bit cells, whereas the result is in its
            // own format and goes through raw().
            const quint32 w = reinterpret_cast<const quint32*>(want.constScanLine(y))[x];
            if (raw(got, x, y) != w)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                     << raw(got, x, y) << ", want " << w;
        }
    return ::testing::AssertionSuccess();
}

// The fill is compared with what raw() returns, so bits that carry no colour count too: RGB555
// expects its unused top bit set, RGB32 a zero top byte.
struct FormatFill {
    QImage::Format format;
    quint32 fill;
};
// Fill value of each format as a raw pixel value (Indexed8 has its own tests).
const FormatFill kFormats[] = {
    {QImage::Format_Mono, 1},
    {QImage::Format_MonoLSB, 1},
    {QImage::Format_Grayscale8, 255},
    {QImage::Format_RGB555, 0xFFFF},
    {QImage::Format_RGB16, 0xFFFF},
    {QImage::Format_RGB888, 0xFFFFFF},
    {QImage::Format_BGR888, 0xFFFFFF},
    {QImage::Format_RGB32, 0x00FFFFFF},
    {QImage::Format_ARGB32, 0x00FFFFFF},
    {QImage::Format_ARGB32_Premultiplied, 0},
};

TEST(RotateBitmap, WalkMatchesEveryPixelOnEveryFormat) {
    // Sides differing by one put walk positions exactly on the -512 / +512 rounding edges.
    const QSize sizes[] = {{1, 1}, {7, 5}, {33, 17}, {16, 40}, {4, 5}, {6, 5}, {16, 17}};
    // Quarter turns, angles right beside them (1, 899, 3599), negative angles and whole turns in
    // both directions, so each branch of the normalisation is used.
    const int angles[] = {0, 1, 300, 450, 899, 900, 1234, 1800, 2700, 3599, -77, -3600, 36000};
    std::vector<FormatFill> formats(std::begin(kFormats), std::end(kFormats));
    formats.push_back({QImage::Format_Indexed8, 0});  // fill looked up below
    // Taken by value because the fill of Indexed8 is written into it below.
    for (FormatFill f : formats) {
        for (QSize s : sizes) {
            const QImage src = pattern(s.width(), s.height(), f.format);
            if (f.format == QImage::Format_Indexed8) {
                // The greatest blue * 65536 + green * 256 + red of pattern()'s table.
                qint64 best = -1;
                for (int i = 0; i < src.colorCount(); ++i) {
                    const QRgb e = src.color(i);
                    const qint64 v = qint64(qBlue(e)) * 65536 + qGreen(e) * 256 + qRed(e);
                    // Not a plain greater-than: among equal entries the last one must win.
                    if (v >= best) {
                        best = v;
                        f.fill = quint32(i);
                    }
                }
            }
            for (int a : angles)
                for (bool mirror : {false, true})
                    for (bool grow : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << "format " << f.format << " size " << s.width() << "x"
                                     << s.height() << " angle " << a << " mirror " << mirror
                                     << " grow " << grow);
                        const QImage got = RotateBitmap(src, a, mirror, grow);
                        // Must hold before the pixels are compared, since raw() decodes the result
                        // by the format it reports.
                        ASSERT_EQ(got.format(), f.format);
                        ASSERT_TRUE(sameRaw(got, reference(src, a, mirror, grow, f.fill)));
                    }
        }
    }
}

// Exact turns: result pixel (x, y) = source pixel map(x, y) for a W x H source.
TEST(RotateBitmap, QuarterTurnsAreExactWithGrow) {
    const QImage src = pattern(200, 100, QImage::Format_RGB888);
    struct Case {
        int angle;
        QSize size;
    };
    const Case cases[] = {{900, {100, 200}},
                          {1800, {200, 100}},
                          {2700, {100, 200}},
                          {-900, {100, 200}},
                          {4500, {100, 200}}};
    for (const Case& c : cases) {
        const QImage r = RotateBitmap(src, c.angle, false, true);
        ASSERT_EQ(r.size(), c.size) << c.angle;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) {
                QPoint s;
                // Brings negative and large angles into 0 to 3599: -900 gives 2700, 4500 gives
                // 900. An angle that is no quarter turn would match no case and leave s at (0, 0).
                switch (((c.angle % 3600) + 3600) % 3600) {
                    case 900:
                        s = {199 - y, x};
                        break;  // counter-clockwise: top-right -> top-left
                    case 1800:
                        s = {199 - x, 99 - y};
                        break;
                    case 2700:
                        s = {y, 99 - x};
                        break;  // bottom-left -> top-left
                }
                ASSERT_EQ(r.pixel(x, y), src.pixel(s)) << c.angle << " at " << x << "," << y;
            }
    }
    // No pixel of the 90-degree result is uncovered (white).
    const QImage r = RotateBitmap(src, 900, false, true);
    // Works because pattern() never yields white; a white pixel would be one the walk left
    // uncovered.
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) ASSERT_NE(r.pixel(x, y), 0xFFFFFFFFu);
}

TEST(RotateBitmap, AngleNormalisation) {
    const QImage src = pattern(30, 20, QImage::Format_RGB32);
    const QImage r2700 = RotateBitmap(src, 2700, false, true);
    EXPECT_EQ(RotateBitmap(src, -900, false, true), r2700);
    EXPECT_EQ(RotateBitmap(src, -3600, false, true), src);  // 3600: no turn
    EXPECT_EQ(RotateBitmap(src, 36000, false, true), src);
    EXPECT_EQ(RotateBitmap(src, 0, false, false), src);
    EXPECT_EQ(RotateBitmap(src, 3900, false, true), RotateBitmap(src, 300, false, true));
    // Only checks that the call returns; the smallest int cannot be negated within 32 bits.
    EXPECT_NO_THROW(RotateBitmap(src, std::numeric_limits<int>::min(), false, true));
}

TEST(RotateBitmap, GrowSizes) {
    struct Case {
        int w, h, angle;
        bool grow;
        QSize size;
    };
    // The 3000 x 2000 case pins the rounded cosine: (3000 * 887 + 2000 * 512 + 512) / 1024 gives
    // 3599, while the exact cosine would give a width of 3598.
    const Case cases[] = {
        {200, 100, 900, true, {100, 200}},
        {200, 100, 450, true, {212, 212}},  // S = C = 724: (144800 + 72400 + 512) div 1024
        {200, 100, 300, true, {223, 187}},  // S = 512, C = 887
        {200, 100, 450, false, {200, 100}},
        {3000, 2000, 300, true, {3599, 3232}},
        {1, 1, 450, true, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotateBitmap(solidImage(c.w, c.h, 0xFF000000), c.angle, false, c.grow).size(),
                  c.size)
            << c.w << "x" << c.h << " " << c.angle;
}

TEST(RotateBitmap, FortyFiveDegreesLeavesWhiteCorners) {
    const QImage src =
        solidImage(200, 100, qRgb(10, 20, 30)).convertToFormat(QImage::Format_RGB888);
    const QImage grown = RotateBitmap(src, 450, false, true);
    ASSERT_EQ(grown.size(), QSize(212, 212));
    for (QPoint p : {QPoint(0, 0), QPoint(211, 0), QPoint(0, 211), QPoint(211, 211)})
        EXPECT_EQ(grown.pixel(p), 0xFFFFFFFFu) << p.x() << "," << p.y();
    EXPECT_EQ(grown.pixel(106, 106), qRgb(10, 20, 30));
    const QImage cut = RotateBitmap(src, 450, false, false);
    ASSERT_EQ(cut.size(), QSize(200, 100));
    // With the size kept, this pixel lies 99.5 left of and 49.5 above the centre. Its source row
    // works out as 724 * -149 + 99 * 512 = -57188, about row -56, so it gets the fill.
    EXPECT_EQ(cut.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(cut.pixel(199, 99), 0xFFFFFFFFu);
    EXPECT_EQ(cut.pixel(100, 50), qRgb(10, 20, 30));
}

TEST(RotateBitmap, ThirtyDegreesTurnsCounterClockwise) {
    // A mark right of the centre ends up above-right of the centre (y downwards).
    QImage src = solidImage(201, 201, qRgb(0, 0, 0)).convertToFormat(QImage::Format_RGB888);
    // A 5 x 5 block around (178, 100), so a rounding difference of a pixel or two does not miss
    // it.
    for (int y = 98; y <= 102; ++y)
        for (int x = 176; x <= 180; ++x) src.setPixel(x, y, qRgb(255, 0, 0));  // dx = +78
    const QImage r = RotateBitmap(src, 300, false, true);
    // The grown picture is 275 pixels wide and high, so its centre is exactly pixel 137. The pixel
    // 68 right of and 39 above it reads source pixel (178, 100), the middle of the mark.
    const int cx = (r.width() - 1) / 2, cy = (r.height() - 1) / 2;
    // Turned by 30 degrees counter-clockwise: (78 cos 30, -78 sin 30) = (67.5, -39).
    EXPECT_EQ(r.pixel(cx + 68, cy - 39), qRgb(255, 0, 0));
    // A clockwise turn would have put the mark here.
    EXPECT_EQ(r.pixel(cx + 68, cy + 39), qRgb(0, 0, 0));
}

TEST(RotateBitmap, MirrorFlipsLeftToRight) {
    const QImage src = pattern(9, 4, QImage::Format_RGB32);
    EXPECT_EQ(RotateBitmap(src, 0, true, true), src.mirrored(true, false));
    EXPECT_EQ(RotateBitmap(src, 0, true, false), src.mirrored(true, false));
    // Mirrored after the turn: the 90-degree turn, flipped left to right.
    EXPECT_EQ(RotateBitmap(src, 900, true, true),
              RotateBitmap(src, 900, false, true).mirrored(true, false));
}

TEST(RotateBitmap, FillValuesPerFormat) {
    for (const FormatFill& f : kFormats) {
        // At 45 degrees with grow, the top-left corner is never covered by the source, so it shows
        // the plain fill.
        const QImage r = RotateBitmap(pattern(20, 10, f.format), 450, false, true);
        EXPECT_EQ(raw(r, 0, 0), f.fill) << f.format;
    }
}

TEST(RotateBitmap, OneBitFillIsBitOneWhateverThePalette) {
    for (QImage::Format f : {QImage::Format_Mono, QImage::Format_MonoLSB}) {
        QImage src(40, 30, f);
        // Bit one is white in this palette and black in the inverse one, so a fill chosen by
        // colour would fail for one of the two.
        src.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // The source is all bit zero, so a one in the result can only come from the fill.
        src.fill(0);
        QImage inverse = src;
        inverse.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (const QImage& s : {src, inverse}) {
            const QImage r = RotateBitmap(s, 300, false, true);
            EXPECT_EQ(r.colorTable(), s.colorTable());
            EXPECT_EQ(r.pixelIndex(0, 0), 1);
            EXPECT_EQ(r.pixelIndex(r.width() / 2, r.height() / 2), 0);
        }
    }
}

TEST(RotateBitmap, IndexedFillPicksGreatestEntryLastOnTies) {
    QImage src(10, 10, QImage::Format_Indexed8);
    // blue = 16711680, cyan = 16776960, yellow = 65535, cyan again: the later cyan wins.
    src.setColorTable({qRgb(0, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255),
                       qRgb(255, 0, 0)});
    src.fill(0);
    const QImage r = RotateBitmap(src, 450, false, true);
    EXPECT_EQ(r.colorTable(), src.colorTable());
    // Entries 1 and 3 hold the same cyan, so index 3 shows the choice among equals, which the
    // colour alone could not.
    EXPECT_EQ(r.pixelIndex(0, 0), 3);
    EXPECT_EQ(r.pixelIndex(r.width() / 2, r.height() / 2), 0);
}

TEST(RotateBitmap, Errors) {
    // Returns the text of the error, or "no error" when the call succeeds. An exception of another
    // type is not caught here and fails the test.
    auto message = [](const QImage& img) -> std::string {
        try {
            RotateBitmap(img, 300, false, true);
        } catch (const ERotateError& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message(QImage()), "Bitmap Size Error");
    // The pixels of these images are never set, so the refusal has to rest on the format. RGBA8888
    // is among them although it has four bytes per pixel like the accepted 32-bit formats.
    for (QImage::Format f :
         {QImage::Format_RGB444, QImage::Format_ARGB4444_Premultiplied, QImage::Format_RGBA8888,
          QImage::Format_RGBX64, QImage::Format_Alpha8, QImage::Format_Grayscale16,
          QImage::Format_RGB666, QImage::Format_A2RGB30_Premultiplied})
        EXPECT_EQ(message(QImage(4, 4, f)), "Illegal Bitmap") << f;
}

TEST(RotateBitmap, SourceIsNotChanged) {
    const QImage src = pattern(12, 8, QImage::Format_RGB888);
    // copy() gives separate pixels. A plain assignment would share them, and a write into the
    // shared memory would change both sides of the comparison.
    const QImage before = src.copy();
    RotateBitmap(src, 300, true, true);
    EXPECT_EQ(src, before);
}

// Large results are made in bands on several threads; every pixel must still be the walk's.
TEST(RotateBitmap, LargeResultsMatchTheWalk) {
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32,
                                  QImage::Format_Grayscale8, QImage::Format_RGB16})
        for (int a : {300, 1234, 2700}) {
            SCOPED_TRACE(testing::Message() << "format " << format << " angle " << a);
            const QImage src = pattern(701, 399, format);
            const quint32 fill =
                std::find_if(std::begin(kFormats), std::end(kFormats), [&](const FormatFill& f) {
                    // The result of the search is used without a check for the end, so a format
                    // added to this loop must also be listed in kFormats; Indexed8 is not.
                    return f.format == format;
                })->fill;
            EXPECT_TRUE(sameRaw(RotateBitmap(src, a, a == 1234, true),
                                reference(src, a, a == 1234, true, fill)));
        }
}

// A reused result must come out as a fresh one whatever it held; one that does not fit or whose
// pixels are shared is replaced, and the image sharing them keeps its pixels.
TEST(RotateBitmap, IntoReusesOnlyAFittingUnsharedResult) {
    for (const FormatFill& f : kFormats) {
        SCOPED_TRACE(testing::Message() << "format " << f.format);
        const QImage src = pattern(33, 17, f.format);
        const QImage want = reference(src, 300, true, true, f.fill);
        QImage into(RotateBitmap(src, 300, true, true).size(), f.format);
        // Old content that any pixel left unwritten would show: the low bit is 0 while the one-bit
        // fill is 1, and no fill in kFormats equals it in the wider formats.
        into.fill(0x5A5A5A5A);
        // constBits() does not detach, so the same address after the call shows that the result
        // was written into the existing memory.
        const uchar* reused = into.constBits();
        RotateBitmapInto(src, 300, true, true, into);
        EXPECT_EQ(into.constBits(), reused);
        EXPECT_TRUE(sameRaw(into, want));

        // A second reference to the same pixels: from here on, writing in place would change this
        // image too. The next result does not fit either, as 37 columns at 300 become 32 at 1234.
        const QImage shared = into;
        RotateBitmapInto(src, 1234, false, true, into);
        EXPECT_TRUE(sameRaw(into, reference(src, 1234, false, true, f.fill)));
        EXPECT_TRUE(sameRaw(shared, want));

        QImage wrongSize(5, 5, f.format);
        RotateBitmapInto(src, 300, true, true, wrongSize);
        EXPECT_TRUE(sameRaw(wrongSize, want));
    }
    // Same size, 10 x 10, but another format: the size alone must not be enough for reuse, and the
    // result has to take the source's format.
    QImage other(RotateBitmap(pattern(10, 10, QImage::Format_RGB32), 0, false, false).size(),
                 QImage::Format_RGB888);
    RotateBitmapInto(pattern(10, 10, QImage::Format_RGB32), 0, false, false, other);
    EXPECT_EQ(other.format(), QImage::Format_RGB32);
}

}  // namespace
}  // namespace tav::test
