// Windows bitmap codec: every bit depth and compression from small files built here, hostile
// headers, and the exact bytes of the 24-bit writer.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <cstring>
#include <thread>

// Specs name only the fields they need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <vector>

#include "imaging/bmp.h"
#include "io/byteorder.h"
#include "support/fixtures.h"

using namespace tav;

namespace {

// The value arrives as quint32 and is cut to its low 16 bits, so callers can pass a cast signed
// field without a second conversion.
void le16(QByteArray& b, quint32 v) {
    io::appendLe16(b, static_cast<quint16>(v));
}
void le32(QByteArray& b, quint32 v) {
    io::appendLe32(b, v);
}

// Takes ints because a braced list of char would reject constants above 127, such as 0xFF, as
// narrowing. Each value keeps its low eight bits.
QByteArray raw(std::initializer_list<int> v) {
    QByteArray b;
    for (int x : v) b.append(static_cast<char>(x));
    return b;
}

// Describes one bitmap for build() to serialise. The defaults give a 1 x 1 picture of 24 bits with
// a 40-byte header, so a test sets what differs. Nothing is checked for consistency, which lets
// the same type describe broken files.
struct BmpLayout {
    int infoSize = 40;
    qint32 w = 1;
    // Signed because a negative height marks rows stored top to bottom; a positive one means the
    // bottom row comes first.
    qint32 h = 1;
    int bpp = 24;
    quint32 compression = 0;
    std::vector<QRgb> palette;
    std::vector<quint32> masks;  // after a 40-byte header, or inside a larger one
    // Written to the header as it stands and independent of palette.size(), so a test can let the
    // two disagree. Zero leaves the count to the bit depth.
    quint32 clrUsed = 0;
    QByteArray pixels;
    qint64 offBits = -1;  // -1: right after the palette
};

// Serialises a layout in file order: 14-byte file header, info header, masks, palette, pixels. The
// info part is built first because the file size and the pixel offset both depend on its final
// length.
QByteArray build(const BmpLayout& s) {
    QByteArray info;
    le32(info, static_cast<quint32>(s.infoSize));
    // The 12-byte core header has 16-bit dimensions and no room for compression, masks or a colour
    // count, so those fields of the layout are not written here.
    if (s.infoSize == 12) {
        le16(info, static_cast<quint32>(s.w));
        le16(info, static_cast<quint32>(s.h));
        le16(info, 1);
        le16(info, static_cast<quint32>(s.bpp));
    } else {
        // Any size other than 12 gets the 40-byte field set, even when the declared size is
        // smaller. An infoSize of 20 therefore yields a header whose first field contradicts what
        // follows, which the refusal test uses.
        le32(info, static_cast<quint32>(s.w));
        le32(info, static_cast<quint32>(s.h));
        le16(info, 1);
        le16(info, static_cast<quint32>(s.bpp));
        le32(info, s.compression);
        le32(info, static_cast<quint32>(s.pixels.size()));
        le32(info, 2835);
        le32(info, 2835);
        le32(info, s.clrUsed);
        le32(info, 0);
        // In a larger header the masks directly follow the first 40 bytes and zeros fill up to the
        // declared size. With infoSize 108 and four masks that is 40 + 16 = 56 bytes, then 52
        // zeros.
        if (s.infoSize > 40) {
            for (quint32 m : s.masks) le32(info, m);
            info.append(QByteArray(s.infoSize - info.size(), '\0'));
        }
    }
    // With a 40-byte header the masks are not part of the header, so they are added after it and
    // push the palette and pixels back.
    if (s.infoSize == 40)
        for (quint32 m : s.masks) le32(info, m);
    // Palette entries are stored blue, green, red. The core header uses three bytes for each; the
    // other headers add a fourth, and leaving it out would shift each later entry.
    for (QRgb c : s.palette) {
        info.append(static_cast<char>(qBlue(c)));
        info.append(static_cast<char>(qGreen(c)));
        info.append(static_cast<char>(qRed(c)));
        if (s.infoSize != 12) info.append('\0');
    }
    QByteArray file("BM");
    // Any offset from 0 upwards is written unchanged, including wrong ones. Otherwise it is
    // computed: a 40-byte header with two palette entries gives 14 + 40 + 8 = 62.
    const quint32 off = s.offBits >= 0 ? static_cast<quint32>(s.offBits) : 14 + info.size();
    le32(file, static_cast<quint32>(14 + info.size() + s.pixels.size()));
    le32(file, 0);
    le32(file, off);
    file += info;
    file += s.pixels;
    return file;
}

// The alpha byte is 0xFF because QImage::pixel() reports RGB32 and BGR888 pixels as opaque, and
// the comparisons are on the whole 32-bit value.
constexpr QRgb kR = 0xFFFF0000, kG = 0xFF00FF00, kB = 0xFF0000FF, kK = 0xFF000000, kW = 0xFFFFFFFF,
               kY = 0xFFFFFF00;

// rows top to bottom
void expectPixels(const QImage& img, const std::vector<std::vector<QRgb>>& rows,
                  QImage::Format format = QImage::Format_RGB32) {
    // A failed ASSERT leaves this helper but not the calling test. The order matters: a picture
    // that is not null has at least one row, so once the heights agree rows[0] exists.
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.height(), static_cast<int>(rows.size()));
    ASSERT_EQ(img.width(), static_cast<int>(rows[0].size()));
    EXPECT_EQ(img.format(), format);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            EXPECT_EQ(img.pixel(x, y), rows[y][x]) << "x " << x << " y " << y;
}

// Fills a picture with repeatable noise: the same size and seed give the same pixels, so a failure
// can be reproduced.
QImage noisyImage(int w, int h, quint32 seed) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The multiplication wraps modulo 2^32 by design. The low bits of such a generator
            // repeat after a short period, which is why the pixel is taken from the upper 24 bits.
            seed = seed * 1664525u + 1013904223u;
            img.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    return img;
}

// Decodes bytes in the given format from memory and, through a file, from a descriptor.
std::vector<QImage> decodeBothWays(const QByteArray& bytes, QImage::Format format) {
    // Element 0 is the picture decoded from memory and element 1 the one read from the file;
    // callers rely on this order when they index the result.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.bmp"));
    if (!test::writeFile(path, bytes)) return {};
    return {decodeBmp(bytes, nullptr, format), readBmpFile(path, nullptr, format)};
}

}  // namespace

TEST(Bmp, Decodes1Bit) {
    // Ten pixels need two bytes, padded to four, and the low six bits of the second byte are
    // unused. With clrUsed 0 the palette size follows from the depth: two entries.
    BmpLayout s{.w = 10, .h = 2, .bpp = 1, .palette = {kR, kB}};
    // bottom row first: 1010101010, then 0000000001
    s.pixels = raw({0xAA, 0x80, 0, 0, 0x00, 0x40, 0, 0});
    expectPixels(decodeBmp(build(s)), {{kR, kR, kR, kR, kR, kR, kR, kR, kR, kB},
                                       {kB, kR, kB, kR, kB, kR, kB, kR, kB, kR}});
}

TEST(Bmp, Decodes4BitAnd8BitWithShortPalette) {
    // The high half of a byte is the left pixel: 0x12 0x30 gives indices 1, 2, 3, which are red,
    // green and blue in the bottom row. The low half of 0x30 is beyond the width.
    BmpLayout s4{.w = 3, .h = 2, .bpp = 4, .palette = {kK, kR, kG, kB}, .clrUsed = 4};
    s4.pixels = raw({0x12, 0x30, 0, 0, 0x33, 0x10, 0, 0});
    expectPixels(decodeBmp(build(s4)), {{kB, kB, kR}, {kR, kG, kB}});

    // Index 5 is beyond the 3 palette entries: black.
    BmpLayout s8{.w = 2, .h = 2, .bpp = 8, .palette = {kW, kG, kY}, .clrUsed = 3};
    s8.pixels = raw({0, 1, 0, 0, 2, 5, 0, 0});
    expectPixels(decodeBmp(build(s8)), {{kY, kK}, {kW, kG}});
}

TEST(Bmp, Decodes16Bit555And565) {
    // Without masks 16 bits mean five per channel with the top bit unused: 0x7C00 is red 31 and
    // 0x001F is blue 31, and both must reach 255 rather than 248.
    BmpLayout s{.w = 2, .h = 1, .bpp = 16};
    s.pixels = raw({0x00, 0x7C, 0x1F, 0x00});  // 555: red, blue
    expectPixels(decodeBmp(build(s)), {{kR, kB}});

    BmpLayout f{.w = 3, .h = 1, .bpp = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}};
    f.pixels = raw({0x00, 0xF8, 0xE0, 0x07, 0x10, 0x84, 0, 0});  // red, green, 0x8410 grey
    const QImage img = decodeBmp(build(f));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(0, 0), kR);
    EXPECT_EQ(img.pixel(1, 0), kG);
    // The scaling rounds to nearest: 16 * 255 / 31 = 131.6 becomes 132 and 32 * 255 / 63 = 129.5
    // becomes 130. Cutting off would give 131 and 129.
    EXPECT_EQ(img.pixel(2, 0), qRgb(132, 130, 132));  // 16/31, 32/63, 16/31 scaled to 255
}

TEST(Bmp, Decodes24BitBottomUpAndTopDown) {
    // Width 5 exercises four-pixel steps and the tail, and a row padding of 1 byte.
    QByteArray rowA = raw({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 0});
    // Bytes run blue, green, red, so 255, 255, 0 is cyan and 1, 2, 3 is qRgb(3, 2, 1). The unequal
    // values expose swapped channels.
    QByteArray rowB = raw({255, 255, 0, 0, 255, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0});
    BmpLayout s{.w = 5, .h = 2, .bpp = 24};
    s.pixels = rowA + rowB;
    const std::vector<QRgb> a = {kR, kG, kB, kK, kW};
    const std::vector<QRgb> b = {0xFF00FFFF, 0xFFFFFF00, qRgb(3, 2, 1), qRgb(6, 5, 4),
                                 qRgb(9, 8, 7)};
    expectPixels(decodeBmp(build(s)), {b, a});
    // The same bytes with a negated height must give the rows in the opposite order, since rowA is
    // now the top row instead of the bottom one.
    s.h = -2;
    expectPixels(decodeBmp(build(s)), {a, b});
}

TEST(Bmp, Decodes24BitIntoBgr888RowsWithCleanPadding) {
    // The file's pad bytes are not zero; the picture's are.
    QByteArray rowA = raw({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 0xEE});
    QByteArray rowB = raw({255, 255, 0, 0, 255, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x77});
    BmpLayout s{.w = 5, .h = 2, .bpp = 24};
    s.pixels = rowA + rowB;
    const std::vector<QRgb> a = {kR, kG, kB, kK, kW};
    const std::vector<QRgb> b = {0xFF00FFFF, 0xFFFFFF00, qRgb(3, 2, 1), qRgb(6, 5, 4),
                                 qRgb(9, 8, 7)};
    // Both row orders and both sources are checked, as each may fill the rows in its own way. Five
    // pixels take 15 bytes, so index 15 is the one pad byte of a row.
    for (qint32 h : {2, -2}) {
        s.h = h;
        for (const QImage& img : decodeBothWays(build(s), QImage::Format_BGR888)) {
            expectPixels(img, h > 0 ? std::vector{b, a} : std::vector{a, b}, QImage::Format_BGR888);
            ASSERT_EQ(img.bytesPerLine(), 16);
            EXPECT_EQ(img.constScanLine(0)[15], 0);
            EXPECT_EQ(img.constScanLine(1)[15], 0);
        }
    }
    // A last row without its padding is read as well.
    BmpLayout m{.w = 1, .h = 2, .bpp = 24};
    // Seven bytes for two rows of four: the second row has its three pixel bytes but no pad byte.
    m.pixels = raw({1, 2, 3, 0, 4, 5, 6});
    for (const QImage& img : decodeBothWays(build(m), QImage::Format_BGR888))
        expectPixels(img, {{qRgb(6, 5, 4)}, {qRgb(3, 2, 1)}}, QImage::Format_BGR888);
}

TEST(Bmp, Bgr888PicturesRoundTripByteExact) {
    // Every row padding, and page-picture sizes (recycled memory, reads of many rows at once).
    struct Case {
        int w, h;
    };
    // Widths 1 to 4 leave 1, 2, 3 and 0 pad bytes, in that order: 3 bytes round up to 4, 6 to 8, 9
    // to 12, and 12 stays.
    for (const Case c : {Case{1, 3}, Case{2, 2}, Case{3, 4}, Case{4, 1}, Case{301, 7},
                         Case{750, 500}, Case{750, 1500}}) {
        const QImage rgb = noisyImage(c.w, c.h, static_cast<quint32>(c.w * 7 + c.h));
        const QByteArray file = encodeBmp(rgb);
        // The second round decodes after the first round's pictures were destroyed, so it can meet
        // memory that already held a picture.
        for (int round = 0; round < 2; ++round) {
            for (const QImage& img : decodeBothWays(file, QImage::Format_BGR888)) {
                ASSERT_FALSE(img.isNull()) << c.w;
                EXPECT_EQ(img.format(), QImage::Format_BGR888) << c.w;
                EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), rgb) << c.w;
                // Encoding the BGR888 picture must give the same bytes as encoding the RGB32
                // original, so the writer's result does not depend on the pixel layout it starts
                // from.
                EXPECT_EQ(encodeBmp(img), file) << c.w;
            }
        }
    }
    // A recycled buffer never shows the pixels of a picture that is gone.
    const QByteArray one = encodeBmp(test::solidImage(750, 500, 0xFF112233));
    const QByteArray two = encodeBmp(test::solidImage(750, 500, 0xFF445566));
    for (int round = 0; round < 3; ++round) {
        // The returned vector dies at the end of the statement, which frees its buffers before the
        // next line decodes the other colour. The two pixels checked lie in opposite corners, so
        // leftovers at either end would show.
        EXPECT_EQ(decodeBothWays(one, QImage::Format_BGR888)[1].pixel(749, 0), 0xFF112233u);
        EXPECT_EQ(decodeBothWays(two, QImage::Format_BGR888)[1].pixel(0, 499), 0xFF445566u);
    }
}

TEST(Bmp, LargeFilesReadIntoBgr888MatchTheDecodingFromMemory) {
    // Over 1 MiB, so the file read takes the pixels in one call and turns the rows in place:
    // both row orders, an odd row count (the middle row stays), pad bytes that are not zero.
    constexpr int w = 501, h = 701, rowBytes = 1504;
    // A row is 501 * 3 = 1503 bytes plus one pad byte, so 701 rows make 1504 * 701 = 1054304
    // bytes, just over the 1048576 of 1 MiB.
    QByteArray pixels(rowBytes * h, 0);
    quint32 seed = 7;
    for (int y = 0; y < h; ++y)
        for (int k = 0; k < rowBytes; ++k) {
            seed = seed * 1664525u + 1013904223u;
            // The last byte of each row gets 0xEE in place of noise, so a pad byte copied from the
            // file can be told from a cleared one.
            pixels[y * rowBytes + k] = k >= w * 3 ? char(0xEE) : char(seed >> 24);
        }
    for (qint32 height : {h, -h}) {
        BmpLayout s{.w = w, .h = height, .bpp = 24};
        s.pixels = pixels;
        const QByteArray file = build(s);
        // Keeps the test on the large-file path: a smaller picture could pass without exercising
        // it.
        ASSERT_GT(file.size(), 1024 * 1024);
        const std::vector<QImage> both = decodeBothWays(file, QImage::Format_BGR888);
        ASSERT_EQ(both.size(), 2u);
        ASSERT_FALSE(both[1].isNull());
        EXPECT_EQ(both[1], both[0]) << height;
        // In a bottom-up file the picture's first row is the last one stored, row 700. BGR888 has
        // the file's byte order, so the pixel bytes can be compared directly, leaving out the
        // padding.
        const int fileRow = height > 0 ? h - 1 : 0;  // the picture's first row
        EXPECT_EQ(
            std::memcmp(both[1].constScanLine(0), pixels.constData() + fileRow * rowBytes, w * 3),
            0);
        // Row 350 is the middle one, which has no partner when rows are exchanged, so its padding
        // needs clearing separately from the pairs.
        for (int y : {0, h / 2, h - 1}) EXPECT_EQ(both[1].constScanLine(y)[rowBytes - 1], 0) << y;
    }
}

TEST(Bmp, OtherDepthsAreConvertedWhenBgr888IsAskedFor) {
    std::vector<QByteArray> files;
    files.push_back(build(BmpLayout{.w = 2,
                                    .h = 2,
                                    .bpp = 8,
                                    .palette = {kK, kR, kG},
                                    .pixels = raw({1, 2, 0, 0, 2, 0, 0, 0})}));
    files.push_back(
        build(BmpLayout{.w = 2, .h = 1, .bpp = 16, .pixels = raw({0x00, 0x7C, 0x1F, 0x00})}));
    files.push_back(build(BmpLayout{.w = 1, .h = 1, .bpp = 32, .pixels = raw({1, 2, 3, 4})}));
    BmpLayout rle{.w = 4, .h = 1, .bpp = 8, .compression = 1, .palette = {kK, kR}};
    // A run of four pixels of index 1 fills the row, then 0, 1 ends the bitmap.
    rle.pixels = raw({4, 1, 0, 1});
    files.push_back(build(rle));
    // RLE8 and RLE4 of odd widths (row padding), with a delta and an absolute block.
    BmpLayout rle8{.w = 5, .h = 3, .bpp = 8, .compression = 1, .palette = {kK, kR, kG, kB}};
    // Two red pixels, then a delta of one right and one up leads to x 3 of the next row. The
    // absolute block of three starts there in a row of five, so its third index falls past the
    // edge.
    rle8.pixels = raw({2, 1, 0, 2, 1, 1, 0, 3, 1, 2, 3, 0, 0, 0, 0, 1});
    files.push_back(build(rle8));
    BmpLayout rle4{.w = 7, .h = 2, .bpp = 4, .compression = 2, .palette = {kK, kR, kG, kB}};
    // The run of seven alternates indices 1 and 2. The absolute block of four takes two bytes,
    // already an even count, so no pad byte follows it.
    rle4.pixels = raw({7, 0x12, 0, 0, 0, 4, 0x31, 0x23, 0, 1});
    files.push_back(build(rle4));
    // Large enough for the file reader's row-by-row decoding.
    QByteArray big;
    // Blue and green together count the pixels, so a row put in the wrong place differs from the
    // expected one. This makes 400 * 300 * 4 = 480000 bytes.
    for (int i = 0; i < 400 * 300; ++i) big += raw({i & 0xFF, (i >> 8) & 0xFF, 0x10, 0x80});
    files.push_back(build(BmpLayout{.w = 400, .h = 300, .bpp = 32, .pixels = big}));
    for (const QByteArray& file : files) {
        // The default RGB32 decoding serves as the reference. Its own correctness is checked
        // against literal pixels in the tests for each depth.
        const QImage expected = decodeBmp(file);
        ASSERT_FALSE(expected.isNull());
        for (const QImage& img : decodeBothWays(file, QImage::Format_BGR888)) {
            EXPECT_EQ(img.format(), QImage::Format_BGR888);
            EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), expected);
            for (int y = 0; y < img.height(); ++y)  // decoded in place: padding cleared
                for (qsizetype k = qsizetype(img.width()) * 3; k < img.bytesPerLine(); ++k)
                    ASSERT_EQ(img.constScanLine(y)[k], 0) << y;
        }
    }
}

TEST(Bmp, EveryTruncationIsSafeOnTheBgr888Path) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.bmp"));
    const QByteArray f = encodeBmp(noisyImage(5, 3, 99));
    for (qsizetype len = 0; len <= f.size(); ++len) {
        const QImage mem = decodeBmp(f.left(len), nullptr, QImage::Format_BGR888);
        ASSERT_TRUE(test::writeFile(path, f.left(len)));
        const QImage file = readBmpFile(path, nullptr, QImage::Format_BGR888);
        // All rows but the last row's padding must be there.
        const bool enough = len >= f.size() - 1;
        EXPECT_EQ(mem.isNull(), !enough) << len;
        EXPECT_EQ(file.isNull(), !enough) << len;
        if (enough) {
            EXPECT_EQ(mem, file);
        }
    }
}

TEST(Bmp, Decodes32BitPlainAndWithBitfields) {
    BmpLayout s{.w = 2, .h = 1, .bpp = 32};
    s.pixels = raw({0x10, 0x20, 0x30, 0x00, 0xFF, 0x00, 0x00, 0x7F});  // alpha is ignored
    expectPixels(decodeBmp(build(s)), {{qRgb(0x30, 0x20, 0x10), kB}});

    // Version 4 header with masks inside it: R in the top byte, G, B below.
    BmpLayout v4{.infoSize = 108,
                 .w = 1,
                 .h = 1,
                 .bpp = 32,
                 .compression = 3,
                 .masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0}};
    // Read as a little-endian number this is 0x11223300, so the masks pick 0x11 for red, 0x22 for
    // green and 0x33 for blue. A decoder that ignored them would return other channels.
    v4.pixels = raw({0x00, 0x33, 0x22, 0x11});
    expectPixels(decodeBmp(build(v4)), {{qRgb(0x11, 0x22, 0x33)}});

    // A 40-byte header with BI_BITFIELDS masks after it, 10-bit channels.
    BmpLayout f{
        .w = 1, .h = 1, .bpp = 32, .compression = 3, .masks = {0x3FF00000, 0x000FFC00, 0x000003FF}};
    f.pixels = raw({0xFF, 0x03, 0xF0, 0x3F});  // 0x3FF003FF: R full, G 0, B full
    // A full ten-bit channel is 1023 and must be scaled down to 255.
    expectPixels(decodeBmp(build(f)), {{qRgb(255, 0, 255)}});
}

TEST(Bmp, DecodesRle8) {
    BmpLayout s{.w = 4, .h = 3, .bpp = 8, .compression = 1, .palette = {kK, kR, kG, kB}};
    s.pixels = raw({
        4, 1, 0, 0,        // bottom row: four red; end of line
        0, 3, 2, 3, 1, 0,  // absolute: green, blue, red (+pad); row ends at x 3
        0, 0,              // end of line
        0, 2, 2, 0,        // delta: right 2
        1, 3,              // one blue at x 2
        0, 1,              // end of bitmap
    });
    // Pixels that the data skips, by an early end of line or by the delta, keep index 0, which is
    // black in this palette.
    expectPixels(decodeBmp(build(s)), {{kK, kK, kB, kK}, {kG, kB, kR, kK}, {kR, kR, kR, kR}});
}

TEST(Bmp, DecodesRle4) {
    BmpLayout s{.w = 5, .h = 2, .bpp = 4, .compression = 2, .palette = {kK, kR, kG, kB}};
    // The run byte 0x12 alternates its two halves over five pixels. The absolute block of three
    // indices fills two bytes, leaving the last half unused, and needs no further padding.
    s.pixels = raw({
        5,
        0x12,
        0,
        0,  // bottom row: R G R G R
        0,
        3,
        0x31,
        0x20,
        2,
        0x33,  // absolute B R G, then 2 x B
        0,
        1,
    });
    expectPixels(decodeBmp(build(s)), {{kB, kR, kG, kB, kB}, {kR, kG, kR, kG, kR}});
}

TEST(Bmp, RleRunsPastTheEdgeAreClippedAndDataEndingEarlyIsFine) {
    BmpLayout s{.w = 2, .h = 2, .bpp = 8, .compression = 1, .palette = {kK, kR}};
    // The run of 200 is cut to the two pixels of the bottom row. The delta then leaves the
    // picture, and the absolute block announces 250 indices with no byte behind it.
    s.pixels = raw({200, 1, 0, 2, 255, 255, 0, 250});  // huge run, huge delta, absolute cut
    const QImage img = decodeBmp(build(s));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(0, 1), kR);
    EXPECT_EQ(img.pixel(1, 1), kR);
    // Nothing was written to the upper row, so it shows index 0; the run did not spill over into
    // it.
    EXPECT_EQ(img.pixel(0, 0), kK);
}

TEST(Bmp, DecodesOs2CoreHeaders) {
    // A core header has no colour count, and this file holds two entries of three bytes rather
    // than 256. The pixel offset, 14 + 12 + 6 = 32, is what shows where the palette ends.
    BmpLayout s{.infoSize = 12, .w = 2, .h = 1, .bpp = 8, .palette = {kG, kB}};
    s.pixels = raw({1, 0, 0, 0});
    expectPixels(decodeBmp(build(s)), {{kB, kG}});
    BmpLayout t{.infoSize = 12, .w = 1, .h = 1, .bpp = 24};
    t.pixels = raw({1, 2, 3, 0});
    expectPixels(decodeBmp(build(t)), {{qRgb(3, 2, 1)}});
}

TEST(Bmp, AcceptsAMissingLastRowPaddingAndAZeroPixelOffset) {
    BmpLayout s{.w = 1, .h = 2, .bpp = 24};
    s.pixels = raw({1, 2, 3, 0, 4, 5, 6});  // second row lacks its pad byte
    expectPixels(decodeBmp(build(s)), {{qRgb(6, 5, 4)}, {qRgb(3, 2, 1)}});
    // With an offset of 0 the pixels must be found from the headers: 14 + 40 + 2 * 4 = 62. clrUsed
    // is set because the palette length is needed for that sum.
    BmpLayout z{.w = 1, .h = 1, .bpp = 8, .palette = {kK, kY}, .clrUsed = 2, .offBits = 0};
    z.pixels = raw({1, 0, 0, 0});
    expectPixels(decodeBmp(build(z)), {{kY}});
}

TEST(Bmp, RefusesHostileHeadersBeforeAllocating) {
    // The control picture: two rows of 6 bytes padded to 8 make 16. Many of the cases below have
    // the same size and data and change one property, so the refusal comes from that property.
    BmpLayout ok{.w = 2, .h = 2, .bpp = 24};
    ok.pixels = QByteArray(16, '\0');
    // An RLE picture may be far larger than its data, so the second case cannot be refused by
    // comparing sizes as the first can. The minimal height has no positive counterpart in 32 bits,
    // so negating it would overflow; it is written as a subtraction because its magnitude does not
    // fit an int literal.
    const struct {
        const char* what;
        BmpLayout layout;
    } cases[] = {
        {"60000 x 60000",
         BmpLayout{.w = 60000, .h = 60000, .bpp = 24, .pixels = QByteArray(64, '\0')}},
        {"60000 x 60000 RLE", BmpLayout{.w = 60000,
                                        .h = 60000,
                                        .bpp = 8,
                                        .compression = 1,
                                        .palette = {kK},
                                        .pixels = raw({0, 1})}},
        {"too little data",
         BmpLayout{.w = 1000, .h = 1000, .bpp = 24, .pixels = QByteArray(100, '\0')}},
        {"zero width", BmpLayout{.w = 0, .h = 2, .bpp = 24, .pixels = QByteArray(16, '\0')}},
        {"negative width", BmpLayout{.w = -2, .h = 2, .bpp = 24, .pixels = QByteArray(16, '\0')}},
        {"minimal height",
         BmpLayout{.w = 1, .h = -2147483647 - 1, .bpp = 24, .pixels = QByteArray(16, '\0')}},
        {"7 bits", BmpLayout{.w = 2, .h = 2, .bpp = 7, .pixels = QByteArray(16, '\0')}},
        {"JPEG inside",
         BmpLayout{.w = 2, .h = 2, .bpp = 24, .compression = 4, .pixels = QByteArray(16, '\0')}},
        {"RLE8 at 4 bits",
         BmpLayout{.w = 2, .h = 2, .bpp = 4, .compression = 1, .pixels = raw({0, 1})}},
        {"bitfields at 24 bits", BmpLayout{.w = 2,
                                           .h = 2,
                                           .bpp = 24,
                                           .compression = 3,
                                           .masks = {1, 2, 4},
                                           .pixels = QByteArray(16, '\0')}},
        {"odd header size",
         BmpLayout{.infoSize = 20, .w = 2, .h = 2, .bpp = 24, .pixels = QByteArray(16, '\0')}},
        {"16 bits in a core header",
         BmpLayout{.infoSize = 12, .w = 2, .h = 2, .bpp = 16, .pixels = QByteArray(16, '\0')}},
    };
    for (const auto& c : cases) {
        QString why;
        // A refusal must also give a reason, so the text is checked along with the null picture.
        EXPECT_TRUE(decodeBmp(build(c.layout), &why).isNull()) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
    // Shows that build() produces a file the decoder accepts, so the refusals above are not caused
    // by the builder.
    EXPECT_FALSE(decodeBmp(build(ok)).isNull());
    EXPECT_TRUE(decodeBmp(QByteArray("BM")).isNull());
    EXPECT_TRUE(decodeBmp(QByteArray()).isNull());
    QByteArray notBm = build(ok);
    notBm[0] = 'P';
    EXPECT_TRUE(decodeBmp(notBm).isNull());
}

TEST(Bmp, HugeColourCountAndOffsetsPastTheEndAreHandled) {
    // Multiplied by four bytes an entry, this count overflows 32 bits. A full palette of 256 would
    // take 1024 bytes, while the whole file has 66.
    BmpLayout s{.w = 1, .h = 1, .bpp = 8, .palette = {kK, kR}, .clrUsed = 0xFFFFFFFF};
    s.pixels = raw({1, 0, 0, 0});
    // clrUsed above 256 means the full palette; only two entries are there, then pixels.
    expectPixels(decodeBmp(build(s)), {{kR}});
    // Adding even one 4-byte row to this offset exceeds a signed 32-bit number.
    BmpLayout far{.w = 1, .h = 1, .bpp = 24, .pixels = raw({1, 2, 3, 0}), .offBits = 0x7FFFFFFF};
    expectPixels(decodeBmp(build(far)), {{qRgb(3, 2, 1)}});  // nonsense offset: after headers
}

TEST(Bmp, EveryTruncationOfValidFilesIsSafe) {
    std::vector<QByteArray> files;
    BmpLayout rle{.w = 4, .h = 3, .bpp = 8, .compression = 1, .palette = {kK, kR, kG, kB}};
    rle.pixels = raw({4, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 2, 0, 1, 3, 0, 1});
    files.push_back(build(rle));
    BmpLayout v5{.infoSize = 124,
                 .w = 3,
                 .h = -2,
                 .bpp = 16,
                 .compression = 3,
                 .masks = {0xF800, 0x07E0, 0x001F, 0}};
    v5.pixels = QByteArray(16, '\x5A');
    files.push_back(build(v5));
    files.push_back(encodeBmp(test::solidImage(5, 3, 0xFF336699)));
    for (const QByteArray& f : files) {
        // Shortened files have no required result, because run-length data that ends early may
        // still give a picture. What counts is that decoding returns; the complete file alone must
        // succeed.
        for (qsizetype len = 0; len <= f.size(); ++len) {
            const QImage img = decodeBmp(f.left(len));
            if (len == f.size()) {
                EXPECT_FALSE(img.isNull());
            }
        }
        // And with every byte of the header flipped.
        for (qsizetype i = 0; i < std::min<qsizetype>(f.size(), 80); ++i) {
            // A fresh copy for each position keeps the damage to one byte. The result is ignored,
            // as some changes, for example to the resolution, can leave a valid picture.
            QByteArray g = f;
            g[i] = static_cast<char>(~g[i]);
            (void)decodeBmp(g);
        }
    }
}

TEST(Bmp, Writes24BitBottomUpWithPaddedRows) {
    QImage img(3, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, kR);
    img.setPixel(1, 0, kG);
    img.setPixel(2, 0, kB);
    img.setPixel(0, 1, qRgb(1, 2, 3));
    img.setPixel(1, 1, kW);
    img.setPixel(2, 1, kK);
    const QByteArray b = encodeBmp(img);
    QByteArray expected("BM");
    // 54 is the file header of 14 plus the info header of 40. Three pixels take 9 bytes, padded to
    // 12, and two rows make 24.
    le32(expected, 54 + 24);
    le32(expected, 0);
    le32(expected, 54);
    le32(expected, 40);
    le32(expected, 3);
    le32(expected, 2);
    le16(expected, 1);
    le16(expected, 24);
    le32(expected, 0);
    le32(expected, 24);
    // The two resolution fields and the two colour counts are written as zero.
    for (int i = 0; i < 4; ++i) le32(expected, 0);
    expected += raw({3, 2, 1, 255, 255, 255, 0, 0, 0, 0, 0, 0});  // bottom row first
    expected += raw({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0});
    EXPECT_EQ(b, expected);
}

TEST(Bmp, EncodesEveryInputFormatToTheSamePixels) {
    QImage base(7, 3, QImage::Format_RGB32);
    // The factors keep the channels within 0 to 255 (at most 180 and 160, at least 135) and give
    // each pixel its own colour, so an exchanged row or column shows.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) base.setPixel(x, y, qRgb(x * 30, y * 80, 255 - x * 20));
    const QByteArray ref = encodeBmp(base);
    for (QImage::Format f :
         {QImage::Format_BGR888, QImage::Format_RGB888, QImage::Format_ARGB32,
          QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBX8888, QImage::Format_RGB16}) {
        const QImage conv = base.convertToFormat(f);
        const QImage back = decodeBmp(encodeBmp(conv));
        ASSERT_FALSE(back.isNull()) << f;
        EXPECT_EQ(back, conv.convertToFormat(QImage::Format_RGB32)) << f;
        // RGB16 drops low bits, so its file cannot match the reference bytes; it is compared with
        // its own conversion above. The other formats hold these opaque pixels without loss.
        if (f != QImage::Format_RGB16) {
            EXPECT_EQ(encodeBmp(conv), ref) << f;
        }
    }
    EXPECT_EQ(decodeBmp(ref), base);
    // Qt's own reader agrees with the writer.
    QImage qt;
    // A second reader is needed because an error made alike in encodeBmp and decodeBmp would
    // cancel out in a round trip.
    ASSERT_TRUE(qt.loadFromData(ref, "BMP"));
    EXPECT_EQ(qt.convertToFormat(QImage::Format_RGB32), base);
    EXPECT_TRUE(encodeBmp(QImage()).isEmpty());
}

TEST(Bmp, ReadsAndWritesFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("1.bmp"));
    const QImage img = test::solidImage(33, 17, 0xFF102030);
    ASSERT_TRUE(writeBmpFile(path, img));
    // 33 pixels take 99 bytes, padded to 100 a row.
    EXPECT_EQ(test::readFile(path).size(), 54 + 100 * 17);
    EXPECT_EQ(readBmpFile(path), img);
    QString why;
    EXPECT_TRUE(readBmpFile(dir.filePath(QStringLiteral("none.bmp")), &why).isNull());
    EXPECT_FALSE(why.isEmpty());
    // The writer reports failure for a missing folder and for a null picture, and creates neither.
    EXPECT_FALSE(writeBmpFile(dir.filePath(QStringLiteral("no/dir/x.bmp")), img));
    EXPECT_FALSE(writeBmpFile(path, QImage()));
    // A file that is not a bitmap.
    ASSERT_TRUE(test::writeFile(path, QByteArray(100, 'x')));
    EXPECT_TRUE(readBmpFile(path).isNull());
}

TEST(Bmp, DecodedPicturesBehaveAsOrdinaryImages) {
    // Page-sized pictures live in recycled memory; they must copy, convert, change and die
    // like any image, on any thread, and a recycled buffer must not show old pixels.
    const QByteArray a = encodeBmp(test::solidImage(750, 500, 0xFF112233));
    const QByteArray b = encodeBmp(test::solidImage(750, 500, 0xFF445566));
    // Later rounds repeat the decoding after the pictures of the round before are gone, so stale
    // pixels would turn up in the checks.
    for (int round = 0; round < 3; ++round) {
        QImage one = decodeBmp(a);
        QImage two = decodeBmp(b);
        ASSERT_FALSE(one.isNull());
        EXPECT_EQ(one.pixel(749, 499), 0xFF112233u);
        EXPECT_EQ(two.pixel(0, 0), 0xFF445566u);
        QImage shared = one;
        shared.setPixel(0, 0, qRgb(9, 9, 9));  // detaches from one
        EXPECT_EQ(one.pixel(0, 0), 0xFF112233u);
        one.setPixel(1, 1, qRgb(8, 8, 8));  // in place, in its own buffer
        EXPECT_EQ(one.pixel(1, 1), qRgb(8, 8, 8));
        // Converting from an rvalue lets Qt reuse the source, so two is not read again. Eight
        // bytes a pixel cannot fit the space of the decoded picture, so the result needs other
        // memory.
        QImage wide = std::move(two).convertToFormat(QImage::Format_RGBA64);
        EXPECT_EQ(wide.pixel(10, 10), 0xFF445566u);
        one.convertTo(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(one.pixel(5, 5), 0xFF112233u);
        // The capture owns the last reference to this picture, so its pixels are released on the
        // other thread. The lambda is mutable because it assigns to the capture, and join()
        // finishes the release before the next round.
        std::thread([img = std::move(shared)]() mutable { img = QImage(); }).join();
    }
}

TEST(Bmp, AgreesWithQtOnWideNoisyPictures) {
    // Widths around the four-pixel steps of the fast row conversions.
    for (int w : {1, 4, 6, 7, 10, 301, 750}) {
        QImage img(w, 5, QImage::Format_RGB32);
        quint32 seed = 12345u + static_cast<quint32>(w);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1664525u + 1013904223u;
                img.setPixel(x, y, 0xFF000000u | (seed >> 8));
            }
        // Both directions are compared with Qt: its reader takes our bytes, and our decoder takes
        // the bytes its writer produces below.
        const QByteArray ours = encodeBmp(img);
        QImage byQt;
        ASSERT_TRUE(byQt.loadFromData(ours, "BMP")) << w;
        EXPECT_EQ(byQt.convertToFormat(QImage::Format_RGB32), img) << w;
        QByteArray qtBytes;
        QBuffer buffer(&qtBytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&buffer, "BMP"));
        EXPECT_EQ(decodeBmp(qtBytes), img) << w;
        EXPECT_EQ(decodeBmp(ours), img) << w;
    }
}
