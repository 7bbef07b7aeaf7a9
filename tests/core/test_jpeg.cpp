// JPEG decoding and encoding: scale rules at their boundaries, colour spaces (grayscale, CMYK,
// Adobe CMYK, YCCK, progressive), EXIF orientation, the encoder's settings, and every kind of
// broken input failing cleanly.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>

extern "C" {
#include <jpeglib.h>
}

#include "imaging/exif.h"
#include "imaging/jpeg.h"
#include "io/byteorder.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Four solid quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
// Solid areas survive JPEG compression, so colours can be checked with a small tolerance.
constexpr QRgb kTL = 0xFFFF0000, kTR = 0xFF00FF00, kBL = 0xFF0000FF, kBR = 0xFFFFFFFF;

// For odd sides the halves are cut by integer division, so the right and bottom quadrants get the
// extra column or row: 101 splits into 50 and 51.
QImage quadrants(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, y < h / 2 ? (x < w / 2 ? kTL : kTR) : (x < w / 2 ? kBL : kBR));
    return img;
}

// Compares channel by channel, limit included, and ignores alpha.
bool near(QRgb a, QRgb b, int tol = 12) {
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

::testing::AssertionResult colourNear(const QImage& img, int x, int y, QRgb want, int tol = 12) {
    // Returns an AssertionResult so that a failed probe names its position and both colours; the
    // position is streamed before std::hex and stays decimal.
    const QRgb got = img.pixel(x, y);
    if (near(got, want, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", want " << want;
}

// Corner probes a few pixels inside each corner (away from the quadrant borders).
void expectCorners(const QImage& img, QRgb tl, QRgb tr, QRgb bl, QRgb br) {
    // The third pixel from the right or bottom edge, matching the 2 used at the left and top. A
    // side of 40 is probed at 2 and 37.
    const int r = img.width() - 3, b = img.height() - 3;
    EXPECT_TRUE(colourNear(img, 2, 2, tl));
    EXPECT_TRUE(colourNear(img, r, 2, tr));
    EXPECT_TRUE(colourNear(img, 2, b, bl));
    EXPECT_TRUE(colourNear(img, r, b, br));
}

QByteArray encode(const QImage& img) {
    QString err;
    QByteArray bytes = encodeJpeg(img, 90, &err);
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. On failure the empty
    // array goes on to the caller.
    EXPECT_FALSE(bytes.isEmpty()) << err.toStdString();
    return bytes;
}

// Raw libjpeg encoder for colour spaces our own encoder does not write.
struct RawOptions {
    int components = 4;
    // The layout in which the pixel callback supplies samples. When the stored space differs,
    // libjpeg converts, for example CMYK to YCCK or RGB to YCbCr.
    J_COLOR_SPACE in = JCS_CMYK;
    J_COLOR_SPACE stored = JCS_CMYK;
    // For four components this marker tells a reader whether CMYK or YCCK was stored; without it
    // libjpeg assumes plain CMYK.
    bool adobe = true;
    bool progressive = false;
};

// Progressive YCbCr (components 3, from RGB) or greyscale (components 1) with libjpeg's script.
RawOptions progressiveOptions(int components) {
    RawOptions o;
    o.components = components;
    o.in = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    o.stored = components == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
    o.adobe = false;
    o.progressive = true;
    return o;
}

QByteArray rawEncode(int w, int h, const RawOptions& o,
                     const std::function<void(int x, int y, unsigned char* px)>& pixel) {
    jpeg_compress_struct ci;
    jpeg_error_mgr jerr;
    // The error manager has to be in place before the compressor is created, since creation can
    // already report errors. Its default handler exits the process, so a libjpeg error here ends
    // the whole test run.
    ci.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&ci);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the output itself and enlarges it as needed;
    // the caller must free it.
    jpeg_mem_dest(&ci, &out, &size);
    ci.image_width = w;
    ci.image_height = h;
    ci.input_components = o.components;
    ci.in_color_space = o.in;
    // The order matters. The defaults depend on the input colour space and pick a stored one,
    // which the next call replaces. That call also resets the Adobe flag, so the flag is set after
    // it, and the progressive script is built last because it depends on the stored space and
    // component count.
    jpeg_set_defaults(&ci);
    jpeg_set_colorspace(&ci, o.stored);
    ci.write_Adobe_marker = o.adobe ? TRUE : FALSE;
    jpeg_set_quality(&ci, 95, TRUE);
    if (o.progressive) jpeg_simple_progression(&ci);
    jpeg_start_compress(&ci, TRUE);
    std::vector<unsigned char> row(std::size_t(w) * o.components);
    // next_scanline is advanced by jpeg_write_scanlines, which ends the loop. The callback gets a
    // pointer to one pixel and must fill exactly o.components bytes.
    while (ci.next_scanline < ci.image_height) {
        for (int x = 0; x < w; ++x)
            pixel(x, int(ci.next_scanline), &row[std::size_t(x) * o.components]);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&ci, &r, 1);
    }
    // Finishing writes the remaining data and the end marker and only then sets the final buffer
    // address and size, so both are read after this call.
    jpeg_finish_compress(&ci);
    jpeg_destroy_compress(&ci);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// Offset of the first marker segment with the given code (0xC0 = SOF0, ...), -1 if none
// before the scan data.
int findSegment(const QByteArray& jpeg, unsigned char code) {
    // Starts behind the two SOI bytes.
    int pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const unsigned char m = uchar(jpeg[pos + 1]);
        // Tested before the stop at the scan header, so asking for 0xDA itself returns the offset
        // of the first scan.
        if (m == code) return pos;
        if (m == 0xDA) return -1;
        // A segment's length counts its own two bytes but not the marker, so the next marker is at
        // 2 + length.
        pos += 2 + io::loadBe16(jpeg.constData() + pos + 2);
    }
    return -1;
}

// An APP1 EXIF segment holding only IFD0 with the orientation tag (SHORT).
QByteArray exifSegment(int orientation, bool bigEndian) {
    QByteArray tiff;
    auto u16 = [&](int v) {
        const auto u = static_cast<std::uint16_t>(v);
        bigEndian ? io::appendBe16(tiff, u) : io::appendLe16(tiff, u);
    };
    auto u32 = [&](quint32 v) { bigEndian ? io::appendBe32(tiff, v) : io::appendLe32(tiff, v); };
    tiff.append(bigEndian ? "MM" : "II");
    u16(42);
    // IFD0 starts at offset 8 of the TIFF part, directly behind the 8-byte header.
    u32(8);
    u16(2);  // two entries: an unrelated tag first, then the orientation
    u16(0x010F);
    u16(2);
    u32(4);
    // Four bytes including the terminating zero fit into the entry's value field, so no offset to
    // outside data is needed.
    tiff.append("Cam", 4);
    u16(0x0112);
    u16(3);
    u32(1);
    // A SHORT takes the first two bytes of the 4-byte value field in both byte orders; the zero
    // after it fills the rest.
    u16(orientation);
    u16(0);
    u32(0);  // no next IFD
    // The explicit length keeps the two zero bytes that belong to the signature.
    QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray seg;
    seg.append(char(0xFF)).append(char(0xE1));
    // The payload is 6 + 38 = 44 bytes, so the length field holds 46. JPEG lengths are big-endian,
    // whatever byte order the TIFF part uses.
    const int len = int(payload.size()) + 2;
    io::appendBe16(seg, static_cast<std::uint16_t>(len));
    return seg + payload;
}

QByteArray withExif(const QByteArray& jpeg, int orientation, bool bigEndian = false) {
    return jpeg.left(2) + exifSegment(orientation, bigEndian) + jpeg.mid(2);
}

// A small valid JPEG whose SOF0 claims the given size (the scan data is the original's).
QByteArray withClaimedSize(const QByteArray& jpeg, int w, int h, unsigned char sofCode = 0xC0) {
    QByteArray b = jpeg;
    const int sof = findSegment(b, sofCode);
    EXPECT_GT(sof, 0);
    // Behind the marker come two length bytes and one precision byte, which puts the height at
    // offset 5 and the width, after it, at 7.
    io::storeBe16(b.data() + sof + 5, static_cast<std::uint16_t>(h));
    io::storeBe16(b.data() + sof + 7, static_cast<std::uint16_t>(w));
    return b;
}

// Writes a seed for the fuzz target into <build>/fuzz-seeds/jpeg.
void seed(const QString& name, const QByteArray& bytes) {
    // The folder is found from the executable's location and not from the working directory, and
    // is created on first use.
    const QString dir = QCoreApplication::applicationDirPath() + "/../fuzz-seeds/jpeg";
    QDir().mkpath(dir);
    writeFile(dir + "/" + name, bytes);
}

TEST(Jpeg, RoundTripKeepsSizeAndColours) {
    const QByteArray bytes = encode(quadrants(640, 480));
    seed("quadrants.jpg", bytes);
    QString err;
    const QImage img = decodeJpeg(bytes, 1, true, &err);
    ASSERT_FALSE(img.isNull()) << err.toStdString();
    EXPECT_EQ(img.format(), QImage::Format_RGB32);
    EXPECT_EQ(img.size(), QSize(640, 480));
    expectCorners(img, kTL, kTR, kBL, kBR);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 255);
}

TEST(Jpeg, ScaledDecodeRoundsSidesUp) {
    const QByteArray bytes = encode(quadrants(101, 37));
    const int denoms[] = {1, 2, 4, 8};
    const QSize sizes[] = {{101, 37}, {51, 19}, {26, 10}, {13, 5}};
    for (int i = 0; i < 4; ++i) {
        // The last argument decides whether EXIF orientation is applied. Sides are rounded up: 101
        // / 8 = 12.6 gives 13 and 37 / 4 = 9.25 gives 10. A denominator of 3 is refused.
        const QImage img = decodeJpeg(bytes, denoms[i], false);
        EXPECT_EQ(img.size(), sizes[i]) << denoms[i];
    }
    EXPECT_TRUE(decodeJpeg(bytes, 3, false).isNull());
}

TEST(Jpeg, PreviewDenomByMeanSide) {
    struct Case {
        int w, h, denom;
    };
    // The mean m = (w + h) / 2 picks 1/8 above 1280, 1/4 above 640, 1/2 above 320 and 1/1
    // otherwise. For 321 x 320 the sum 641 truncates to m = 320, so the image is not reduced,
    // while 2562 x 0 has m = 1281 and gets 1/8.
    const Case cases[] = {
        {4000, 3000, 8}, {1000, 700, 4},  {600, 400, 2},   {320, 320, 1},
        {1281, 1281, 8}, {1280, 1280, 4}, {1281, 1280, 4},  // m = 1280 (div truncates)
        {1282, 1281, 8}, {641, 641, 4},   {640, 640, 2},   {321, 321, 2},
        {321, 320, 1},   {0, 0, 1},       {2562, 0, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(jpegPreviewDenom(c.w, c.h), c.denom) << c.w << "x" << c.h;
}

TEST(Jpeg, FullDenomBySum) {
    // A sum of exactly 4096 still decodes at full size; 4097 is halved. Even 6000 + 4000 gives no
    // more than a halving.
    EXPECT_EQ(jpegFullDenom(3000, 1096), 1);
    EXPECT_EQ(jpegFullDenom(3000, 1097), 2);
    EXPECT_EQ(jpegFullDenom(6000, 4000), 2);
}

TEST(Jpeg, PreviewDecodeAtTheBoundaries) {
    struct Case {
        int side;
        QSize out;
    };
    // The output drops where the next denominator starts: 1280 / 4 = 320, but 1281 / 8 = 160.1,
    // rounded up to 161.
    const Case cases[] = {{1281, {161, 161}}, {1280, {320, 320}}, {641, {161, 161}},
                          {640, {320, 320}},  {321, {161, 161}},  {320, {320, 320}}};
    for (const Case& c : cases) {
        const QImage img = LoadJpegPreviewData(encode(solidImage(c.side, c.side, 0xFF808080)));
        EXPECT_EQ(img.size(), c.out) << c.side;
    }
}

TEST(Jpeg, FullDecodeHalvesAboveSum4096) {
    EXPECT_EQ(LoadJpegFullData(encode(solidImage(4000, 96, 0xFF406080))).size(), QSize(4000, 96));
    // The odd height shows the rounding: 97 / 2 = 48.5 becomes 49.
    EXPECT_EQ(LoadJpegFullData(encode(solidImage(4000, 97, 0xFF406080))).size(), QSize(2000, 49));
}

TEST(Jpeg, FilesRoundTripThroughSaveAndLoad) {
    QTemporaryDir dir;
    const QString path = dir.filePath("0_.jpg");
    QString err;
    ASSERT_TRUE(saveJpeg(path, quadrants(640, 480), 90, &err)) << err.toStdString();
    const QImage preview = LoadJpegPreview(path, &err);  // m = 560 -> 1/2
    EXPECT_EQ(preview.size(), QSize(320, 240));
    expectCorners(preview, kTL, kTR, kBL, kBR);
    EXPECT_EQ(LoadJpegFull(path).size(), QSize(640, 480));
    EXPECT_TRUE(LoadJpegFull(dir.filePath("missing.jpg"), &err).isNull());
    EXPECT_FALSE(err.isEmpty());
    // Saving does not create missing folders, and the call works without an error string.
    EXPECT_FALSE(saveJpeg(dir.filePath("no/such/folder/x.jpg"), quadrants(8, 8)));
}

TEST(Jpeg, GrayscaleDecodesToGrey) {
    QImage gray(64, 16, QImage::Format_Grayscale8);
    // The step at x = 32 falls on the edge of an 8-pixel block. Every block is flat, so the
    // tolerance can be as tight as 3.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) gray.scanLine(y)[x] = uchar(x < 32 ? 40 : 200);
    const QByteArray bytes = encode(gray);
    seed("gray.jpg", bytes);
    const int sof = findSegment(bytes, 0xC0);
    ASSERT_GT(sof, 0);
    // The component count follows the marker, length, precision, height and width, at offset 9.
    EXPECT_EQ(uchar(bytes[sof + 9]), 1) << "one component";
    const QImage img = decodeJpeg(bytes, 1, true);
    ASSERT_EQ(img.format(), QImage::Format_RGB32);
    EXPECT_TRUE(colourNear(img, 4, 8, qRgb(40, 40, 40), 3));
    EXPECT_TRUE(colourNear(img, 60, 8, qRgb(200, 200, 200), 3));
}

// CMYK patches (left to right): pure cyan, magenta, yellow, 50 % black, white.
struct CmykPatch {
    // Ink amounts: 0 is no ink, 255 full ink. Black alone at 128 leaves 255 − 128 = 127 in each
    // channel.
    unsigned char c, m, y, k;
    QRgb rgb;
};
const CmykPatch kPatches[] = {
    {255, 0, 0, 0, qRgb(0, 255, 255)}, {0, 255, 0, 0, qRgb(255, 0, 255)},
    {0, 0, 255, 0, qRgb(255, 255, 0)}, {0, 0, 0, 128, qRgb(127, 127, 127)},
    {0, 0, 0, 0, qRgb(255, 255, 255)},
};

void expectPatches(const QImage& img) {
    ASSERT_EQ(img.size(), QSize(160, 16));
    // Each patch is 32 pixels wide and is probed in its middle, at 16, 48, 80, 112 and 144. The
    // width is a multiple of 16, so subsampled chroma in the YCCK file does not mix neighbours.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(colourNear(img, i * 32 + 16, 8, kPatches[i].rgb, 6)) << i;
}

QByteArray cmykFile(const RawOptions& o, bool invertValues) {
    return rawEncode(160, 16, o, [&](int x, int, unsigned char* px) {
        const CmykPatch& p = kPatches[x / 32];
        const unsigned char v[4] = {p.c, p.m, p.y, p.k};
        // The Adobe tests store 255 − ink: pure cyan becomes 0, 255, 255, 255. All three CMYK
        // tests expect the same colours, so the decoder has to tell from the marker whether to
        // invert.
        for (int i = 0; i < 4; ++i) px[i] = invertValues ? 255 - v[i] : v[i];
    });
}

TEST(Jpeg, PlainCmykDecodesToRgb) {
    RawOptions o;
    o.adobe = false;
    const QByteArray bytes = cmykFile(o, false);
    seed("cmyk.jpg", bytes);
    expectPatches(decodeJpeg(bytes, 1, true));
}

TEST(Jpeg, AdobeCmykIsReadInverted) {
    RawOptions o;  // Adobe marker written, values stored inverted as Photoshop does
    const QByteArray bytes = cmykFile(o, true);
    seed("cmyk_adobe.jpg", bytes);
    expectPatches(decodeJpeg(bytes, 1, true));
}

TEST(Jpeg, AdobeYcckDecodes) {
    RawOptions o;
    // The callback still supplies inverted CMYK; libjpeg turns it into YCCK while writing, and
    // decoding has to undo both steps.
    o.stored = JCS_YCCK;
    const QByteArray bytes = cmykFile(o, true);
    seed("ycck.jpg", bytes);
    expectPatches(decodeJpeg(bytes, 1, true));
    EXPECT_EQ(decodeJpeg(bytes, 8, true).size(), QSize(20, 2));
}

TEST(Jpeg, ProgressiveDecodesLikeBaseline) {
    const RawOptions o = progressiveOptions(3);
    const QImage src = quadrants(320, 240);
    const QByteArray bytes = rawEncode(320, 240, o, [&](int x, int y, unsigned char* px) {
        const QRgb c = src.pixel(x, y);
        px[0] = uchar(qRed(c));
        px[1] = uchar(qGreen(c));
        px[2] = uchar(qBlue(c));
    });
    // Makes sure the file really is progressive; a baseline file would pass the colour checks as
    // well and prove nothing.
    ASSERT_GT(findSegment(bytes, 0xC2), 0) << "progressive SOF2";
    seed("progressive.jpg", bytes);
    for (int denom : {1, 8}) {
        const QImage img = decodeJpeg(bytes, denom, true);
        ASSERT_EQ(img.size(), QSize(320 / denom, 240 / denom));
        expectCorners(img, kTL, kTR, kBL, kBR);
    }
}

TEST(Jpeg, ProgressiveHugeHeaderIsRefusedByTheMemoryCap) {
    const RawOptions o = progressiveOptions(3);
    const QByteArray small =
        rawEncode(16, 16, o, [](int, int, unsigned char* px) { px[0] = px[1] = px[2] = 128; });
    // 20000 x 20000 passes the pixel limits at 1/8, but its coefficient buffer (1.2 GB) does
    // not fit the decode's memory budget: refused from the header, before libjpeg allocates.
    const QByteArray huge = withClaimedSize(small, 20000, 20000, 0xC2);
    QString err;
    // With 4:2:0 chroma there are 1.5 coefficients per pixel at 2 bytes each: 400 million × 3 =
    // 1.2 GB. The message is checked because the missing scan data would also give a null image,
    // but for another reason.
    EXPECT_TRUE(decodeJpeg(huge, 8, true, &err).isNull());
    EXPECT_TRUE(err.startsWith(QStringLiteral("Image needs more memory"))) << err.toStdString();
}

// A small progressive greyscale file of one grey (libjpeg's script: 6 scans, the last an AC
// refinement that, with no AC coefficients to refine, can be repeated without changing a pixel).
QByteArray progressiveGrey(int w, int h) {
    const RawOptions o = progressiveOptions(1);
    return rawEncode(w, h, o, [](int, int, unsigned char* px) { *px = 90; });
}

int countScans(const QByteArray& jpeg) {
    int n = 0;
    // Inside scan data an 0xFF byte is stuffed with a zero, so coded pixels cannot be mistaken for
    // a scan header.
    for (qsizetype i = 0; i + 1 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xDA) ++n;
    return n;
}

// The file with its last scan repeated until it has `scans` scans: the repeated refinement
// scans change nothing (libjpeg only warns of a bogus progression) but each costs a pass.
QByteArray withScans(const QByteArray& jpeg, int scans) {
    const qsizetype last = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype eoi = jpeg.lastIndexOf(QByteArray("\xFF\xD9", 2));
    // The copied piece runs from the last scan header to the end marker. Its Huffman table stands
    // before that header and is not copied; the decoder keeps the table, so each repeat can use
    // it.
    const QByteArray scan = jpeg.mid(last, eoi - last);
    QByteArray out = jpeg.left(eoi);
    // A file that already has the wanted number of scans or more comes back unchanged.
    for (int n = countScans(jpeg); n < scans; ++n) out += scan;
    return out + jpeg.mid(eoi);
}

TEST(Jpeg, ScanLimitFollowsTheFileBytesAndTheImageSize) {
    const qint64 mb = 1024 * 1024;
    // Blocks are 8 x 8 coefficients over all components: 8000 x 8000 grey has 1000 × 1000, and
    // 6000 x 4000 with 4:2:0 chroma has 375000 × 1.5 = 562500. For the same million blocks 172 KB
    // allow 22 scans and 375 KB allow 48. A file with almost no data still gets 1, not 0.
    const struct {
        const char* what;
        qint64 blocks, bytes;
        int limit;
    } cases[] = {
        {"no blocks", 0, 100, kMaxJpegScans},
        {"small photo", 4800, 40000, kMaxJpegScans},
        {"6000 x 4000 photo, 5 MB", 562500, 5 * mb, kMaxJpegScans},
        {"100 MP photo, 20 MB: the size rule", 2343750, 20 * mb, 28},
        {"8000 x 8000 grey flat, 375 KB", 1000000, 375616, 48},
        {"8000 x 8000 grey scan bomb, 172 KB", 1000000, 172 * 1024, 22},
        {"16000 x 16000 grey, 1.6 MB", 4000000, 1672699, kMinJpegScanLimit},
        {"16000 x 16000 grey, 200 KB", 4000000, 200 * 1024, 6},
        {"header only", qint64(1) << 30, 600, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(jpegScanLimit(c.blocks, c.bytes), c.limit) << c.what;
}

TEST(Jpeg, ManyScansAreRefusedWhileReadingAndTheLimitItselfDecodes) {
    const QByteArray base = progressiveGrey(64, 48);
    // The script must give exactly 6 scans, and the last must be the harmless refinement, for the
    // repeated files to mean what the test assumes.
    ASSERT_EQ(countScans(base), 6);
    // The limit is inclusive: kMaxJpegScans scans decode, one more is refused.
    const QByteArray atLimit = withScans(base, kMaxJpegScans);
    const QByteArray bomb = withScans(base, kMaxJpegScans + 1);
    seed("many_scans.jpg", withScans(base, 499));
    ASSERT_EQ(countScans(bomb), kMaxJpegScans + 1);
    QString err;
    const QImage ok = decodeJpeg(atLimit, 1, true, &err);
    ASSERT_FALSE(ok.isNull()) << err.toStdString();
    EXPECT_EQ(ok, decodeJpeg(base, 1, true));  // the repeated scans changed nothing
    // The plain decoder and both loaders are tried, so none of the three ways in can pass by the
    // limit.
    for (const QImage& img : {decodeJpeg(bomb, 1, true, &err), LoadJpegPreviewData(bomb, &err),
                              LoadJpegFullData(bomb, &err)}) {
        EXPECT_TRUE(img.isNull());
        EXPECT_EQ(err, QStringLiteral("More than %1 scans").arg(kMaxJpegScans));
    }
}

TEST(Jpeg, HostileProgressiveHeadersAreRefusedBeforeDecoding) {
    // A progressive greyscale header announcing 21900 x 21900 (a 0.9 MB file of this kind
    // took 1.4 GB): its coefficients alone need 960 MB at any decode scale.
    const QByteArray grey = withClaimedSize(progressiveGrey(16, 16), 21900, 21900, 0xC2);
    seed("progressive_grey_21900.jpg", grey);
    QString err;
    for (const QImage& img : {LoadJpegPreviewData(grey, &err), LoadJpegFullData(grey, &err),
                              decodeJpeg(grey, 8, true, &err)}) {
        EXPECT_TRUE(img.isNull());
        EXPECT_TRUE(err.startsWith(QStringLiteral("Image needs more memory"))) << err.toStdString();
    }
    // A baseline file of that size holds no coefficient buffers: its half-size decode
    // (10950 x 10950) is over the budget by its own pixels only, the 1/8 preview is not.
    const QByteArray baseline = withClaimedSize(encode(quadrants(16, 16)), 21900, 21900);
    // 10950 x 10950 at 4 bytes per pixel is about 480 MB.
    EXPECT_TRUE(LoadJpegFullData(baseline, &err).isNull());
    EXPECT_TRUE(err.startsWith(QStringLiteral("Image needs more memory"))) << err.toStdString();
    EXPECT_TRUE(LoadJpegPreviewData(baseline, &err).isNull());
    // At 1/8 the picture is only 2738 pixels a side and fits the budget. It then fails on the
    // missing scan data, so the error must be a different one.
    EXPECT_FALSE(err.startsWith(QStringLiteral("Image needs more memory"))) << err.toStdString();
}

// Photo import through the photo store: a hostile file is refused with the read message and
// leaves the list as it was; a legitimate large progressive photo still imports.
class PhotoImportBudget : public ModelTest {};

TEST_F(PhotoImportBudget, HostileJpegIsRefusedLargePhotoImports) {
    f->book().bookTypeName = QStringLiteral("Basic");
    const QString hostile = tmp.filePath(QStringLiteral("hostile.jpg"));
    ASSERT_TRUE(writeFile(hostile, withClaimedSize(progressiveGrey(16, 16), 21900, 21900, 0xC2)));
    EXPECT_FALSE(f->FileExtSub(hostile, 0));
    EXPECT_EQ(f->photos().gaCount(), 0);
    // The refusal has to reach the user as an event, not only as a return value.
    ASSERT_FALSE(fb.events.empty());

    const RawOptions o = progressiveOptions(3);
    const QString large = tmp.filePath(QStringLiteral("large.jpg"));
    ASSERT_TRUE(writeFile(large, rawEncode(3000, 2000, o, [](int x, int y, unsigned char* px) {
                              px[0] = x & 255;
                              px[1] = y & 255;
                              px[2] = (x + y) & 255;
                          })));
    // The same store is used after the refusal, which shows that the failed import did not block
    // it.
    ASSERT_TRUE(f->FileExtSub(large, 0));
    EXPECT_EQ(f->photos().gaCount(), 1);
    // The photo is stored under number 0, so the refused file did not use one up.
    const QImage stored = LoadJpegFull(f->photoStorePath() + QStringLiteral("/0_.jpg"));
    EXPECT_EQ(stored.size(), QSize(1500, 1000));  // halved: 3000 + 2000 > 4096
}

TEST(Jpeg, EncoderWritesQuality90With420AndNoExif) {
    const QByteArray bytes = encode(quadrants(64, 48));
    ASSERT_GE(bytes.size(), 4);
    EXPECT_EQ(uchar(bytes[0]), 0xFF);
    EXPECT_EQ(uchar(bytes[1]), 0xD8);
    EXPECT_EQ(findSegment(bytes, 0xE1), -1) << "no APP1 / EXIF";
    EXPECT_GT(findSegment(bytes, 0xE0), 0) << "JFIF";
    const int sof = findSegment(bytes, 0xC0);
    ASSERT_GT(sof, 0) << "baseline";
    // Each component takes three bytes from offset 10: id, sampling factors, table number. The
    // sampling factors are therefore at 11 for luma and at 14 for the first chroma component.
    EXPECT_EQ(uchar(bytes[sof + 9]), 3);
    EXPECT_EQ(uchar(bytes[sof + 11]), 0x22) << "luma 2x2: 4:2:0";
    EXPECT_EQ(uchar(bytes[sof + 14]), 0x11);
    // Quality 90 scales the standard tables by 20 %: luminance DC 16 -> 3, chroma DC 17 -> 3,
    // luminance entry 1 (zig-zag) 11 -> 2.
    const int dqt = findSegment(bytes, 0xDB);
    ASSERT_GT(dqt, 0);
    EXPECT_EQ(uchar(bytes[dqt + 4]), 0) << "8-bit table 0";
    // Quality 90 gives a factor of 200 − 2 × 90 = 20, and each entry is (value × 20 + 50) / 100 in
    // integers: 16 gives 370 / 100 = 3 and 11 gives 270 / 100 = 2.
    EXPECT_EQ(uchar(bytes[dqt + 5]), 3);
    EXPECT_EQ(uchar(bytes[dqt + 6]), 2);
}

TEST(Jpeg, EncoderAcceptsOtherFormats) {
    // The source is opaque, so premultiplying leaves the colours as they are and the same corners
    // can be expected.
    QImage argb = quadrants(32, 32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    expectCorners(decodeJpeg(encode(argb), 1, true), kTL, kTR, kBL, kBR);
    QImage rgb888 = quadrants(32, 32).convertToFormat(QImage::Format_RGB888);
    expectCorners(decodeJpeg(encode(rgb888), 1, true), kTL, kTR, kBL, kBR);
    EXPECT_TRUE(encodeJpeg(QImage()).isEmpty());
}

// Stored picture: the quadrants. Expected upright corners for each orientation, as
// (top-left, top-right, bottom-left, bottom-right), and whether the sides swap.
struct OrientCase {
    int orientation;
    QRgb tl, tr, bl, br;
    bool swap;
};
// Orientation 6 needs a quarter turn clockwise: the stored bottom-left corner moves to the top
// left and the stored top-left to the top right, hence kBL, kTL, kBR, kTR. Orientations 5 to 8
// swap the sides.
const OrientCase kOrient[] = {
    {1, kTL, kTR, kBL, kBR, false}, {2, kTR, kTL, kBR, kBL, false}, {3, kBR, kBL, kTR, kTL, false},
    {4, kBL, kBR, kTL, kTR, false}, {5, kTL, kBL, kTR, kBR, true},  {6, kBL, kTL, kBR, kTR, true},
    {7, kBR, kTR, kBL, kTL, true},  {8, kTR, kBR, kTL, kBL, true},
};

TEST(Jpeg, ExifOrientationTurnsThePictureUpright) {
    const QByteArray plain = encode(quadrants(128, 64));
    for (const OrientCase& c : kOrient) {
        for (bool be : {false, true}) {
            const QByteArray bytes = withExif(plain, c.orientation, be);
            if (c.orientation == 6 && !be) seed("exif6.jpg", bytes);
            SCOPED_TRACE(testing::Message()
                         << "orientation " << c.orientation << (be ? " MM" : " II"));
            const QImage img = decodeJpeg(bytes, 2, true);  // turned after the scaled decode
            ASSERT_EQ(img.size(), c.swap ? QSize(32, 64) : QSize(64, 32));
            expectCorners(img, c.tl, c.tr, c.bl, c.br);
            // Without the orientation flag the size stays as stored, also for the cases that swap.
            EXPECT_EQ(decodeJpeg(bytes, 2, false).size(), QSize(64, 32));
        }
    }
}

TEST(Jpeg, PreviewAndFullApplyOrientationAndKeepTheScaleRule) {
    // 1000 x 700 stored, orientation 6: the rule still sees m = 850 -> 1/4, result 175 x 250.
    const QByteArray bytes = withExif(encode(quadrants(1000, 700)), 6);
    const QImage img = LoadJpegPreviewData(bytes);
    ASSERT_EQ(img.size(), QSize(175, 250));
    expectCorners(img, kBL, kTL, kBR, kTR);
    // The sum 1000 + 700 is below the limit, so the full decode is not reduced and only turned.
    EXPECT_EQ(LoadJpegFullData(bytes).size(), QSize(700, 1000));
}

TEST(Exif, ParsesOnlyWellFormedSegments) {
    // Drops the marker and the length field, since the parser expects data that starts with the
    // Exif signature.
    auto payload = [](int o, bool be) { return exifSegment(o, be).mid(4); };
    auto parse = [](const QByteArray& p) {
        return parseExifOrientation(reinterpret_cast<const unsigned char*>(p.constData()),
                                    std::size_t(p.size()));
    };
    EXPECT_EQ(parse(payload(6, false)), 6);
    EXPECT_EQ(parse(payload(8, true)), 8);
    // 0 is the parser's answer for no usable orientation; valid values run from 1 to 8.
    EXPECT_EQ(parse(payload(0, false)), 0) << "value out of range";
    EXPECT_EQ(parse(payload(9, false)), 0) << "value out of range";
    QByteArray p = payload(6, false);
    // 6 signature bytes, 8 of TIFF header, 2 of entry count and 12 of the first entry come before
    // the orientation entry. One byte less than its 12 fails; the next-IFD offset behind it is not
    // needed.
    EXPECT_EQ(parse(p.left(6 + 8 + 2 + 12 + 11)), 0) << "orientation entry cut off";
    EXPECT_EQ(parse(p.left(6 + 8 + 2 + 12 + 12)), 6) << "entry complete";
    QByteArray badMagic = p;
    // Offsets here count from the signature, so the TIFF part starts at 6: byte order at 6, the
    // number 42 at 8, the IFD0 offset at 10 and the entry count at 14.
    badMagic[8] = 43;
    EXPECT_EQ(parse(badMagic), 0);
    QByteArray badOrder = p;
    badOrder[6] = 'X';
    EXPECT_EQ(parse(badOrder), 0);
    QByteArray farIfd = p;
    farIfd[10] = char(0xF0);  // IFD0 offset 0xF0 beyond the segment
    EXPECT_EQ(parse(farIfd), 0);
    QByteArray hugeCount = p;
    hugeCount[14] = char(0xFF);  // 0xFFFF entries announced; only the real two are read
    hugeCount[15] = char(0xFF);
    EXPECT_EQ(parse(hugeCount), 6);
    QByteArray wrongType = p;
    // The type field comes two bytes into an entry, behind the tag.
    wrongType[6 + 8 + 2 + 12 + 2] = 2;  // ASCII instead of SHORT
    EXPECT_EQ(parse(wrongType), 0);
    EXPECT_EQ(parse(QByteArray("Exif\0\0", 6)), 0);
    // XMP data uses the same APP1 marker, so a foreign signature has to be turned down quietly.
    EXPECT_EQ(parse(QByteArray("http://ns.adobe.com/xap/1.0/")), 0);
    EXPECT_EQ(parseExifOrientation(nullptr, 100), 0);
}

TEST(Exif, MalformedExifLeavesThePictureAsStored) {
    QByteArray bytes = withExif(encode(quadrants(64, 32)), 6);
    // In the file, 2 SOI bytes, 2 marker bytes, 2 length bytes and 6 signature bytes come before
    // the TIFF part. The low byte of the IFD0 offset is at 16, and 0x7F = 127 points past the 38
    // bytes there.
    bytes[4 + 2 + 6 + 4] = char(0x7F);  // break the IFD0 offset
    const QImage img = decodeJpeg(bytes, 1, true);
    ASSERT_EQ(img.size(), QSize(64, 32));
    expectCorners(img, kTL, kTR, kBL, kBR);
}

TEST(Jpeg, BrokenInputFailsCleanly) {
    const QByteArray good = encode(quadrants(160, 120));
    QByteArray badSof = good;
    // The precision byte follows the marker and the length, at offset 4.
    badSof[findSegment(good, 0xC0) + 4] = 12;  // 12-bit precision: not supported
    QByteArray badHuffman = good;
    const int dht = findSegment(good, 0xC4);
    // Offsets 5 to 20 hold the 16 counts of codes per length. There can be at most two codes of
    // length 1, so 255 is impossible.
    for (int i = 5; i < 21; ++i) badHuffman[dht + i] = char(0xFF);  // impossible code counts
    QByteArray garbageScan = good;
    const int sos = findSegment(good, 0xDA);
    ASSERT_GT(sos, 0);
    // Only the two end marker bytes are gone, yet this is expected to fail like any other cut
    // file.
    QByteArray noEoi = good.left(good.size() - 2);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not a jpeg", QByteArray("GIF89a not a jpeg at all")},
        {"soi only", good.left(2)},
        {"header only", good.left(sos)},
        {"truncated half", good.left(good.size() / 2)},
        {"truncated near end", good.left(good.size() - 40)},
        {"no EOI", noEoi},
        {"12-bit", badSof},
        {"bad huffman table", badHuffman},
        {"60000 x 60000", withClaimedSize(good, 60000, 60000)},
        {"0 x 120", withClaimedSize(good, 0, 120)},
    };
    for (const Case& c : cases) {
        for (int denom : {1, 2, 4, 8}) {
            // A fresh string each time, so a message left by an earlier case cannot satisfy the
            // check.
            QString err;
            EXPECT_TRUE(decodeJpeg(c.bytes, denom, true, &err).isNull())
                << c.name << " 1/" << denom;
            EXPECT_FALSE(err.isEmpty()) << c.name;
        }
        EXPECT_TRUE(LoadJpegPreviewData(c.bytes).isNull()) << c.name;
        EXPECT_TRUE(LoadJpegFullData(c.bytes).isNull()) << c.name;
    }
    seed("truncated.jpg", good.left(good.size() / 2));
    seed("huge_header.jpg", withClaimedSize(good, 60000, 60000));
}

TEST(Jpeg, HugeHeaderRefusedBeforeDecoding) {
    QString err;
    const QByteArray huge = withClaimedSize(encode(quadrants(16, 16)), 60000, 60000);
    // At 1/8 the output would be 7500 x 7500, less than the 10950 x 10950 that gets as far as the
    // memory check elsewhere. The refusal therefore rests on the size in the header, whatever the
    // scale.
    EXPECT_TRUE(decodeJpeg(huge, 8, true, &err).isNull());
    EXPECT_TRUE(err.contains("too large")) << err.toStdString();
    // 12000 x 12000 at 1/1 exceeds the output limit; at 1/8 (1500 x 1500) it is allowed and
    // fails only on the missing data.
    const QByteArray big = withClaimedSize(encode(quadrants(16, 16)), 12000, 12000);
    EXPECT_TRUE(decodeJpeg(big, 1, true, &err).isNull());
    EXPECT_TRUE(err.contains("too large")) << err.toStdString();
    EXPECT_TRUE(decodeJpeg(big, 8, true, &err).isNull());
    EXPECT_FALSE(err.contains("too large")) << err.toStdString();
}

}  // namespace
}  // namespace tav::test
