// EXIF orientation parsing and the eight upright transforms.
#include "imaging/exif.h"

#include <cstdint>
#include <cstring>

#include "io/byteorder.h"

namespace tav {

namespace {

// Reader over the TIFF part of the segment; every access is bounds-checked by the caller.
struct Tiff {
    const unsigned char* p;
    std::size_t size;
    bool bigEndian;

    std::uint16_t u16(std::size_t off) const {
        return bigEndian ? io::loadBe16(p + off) : io::loadLe16(p + off);
    }
    std::uint32_t u32(std::size_t off) const {
        return bigEndian ? io::loadBe32(p + off) : io::loadLe32(p + off);
    }
};

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;

}  // namespace

int parseExifOrientation(const unsigned char* payload, std::size_t size) {
    static const unsigned char kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (payload == nullptr || size < 6 + 8 || std::memcmp(payload, kExifId, 6) != 0) return 0;
    Tiff t{payload + 6, size - 6, false};
    if (t.p[0] == 'I' && t.p[1] == 'I') {
        t.bigEndian = false;
    } else if (t.p[0] == 'M' && t.p[1] == 'M') {
        t.bigEndian = true;
    } else {
        return 0;
    }
    if (t.u16(2) != 42) return 0;
    const std::uint32_t ifd = t.u32(4);
    // The entry count must be readable, and each 12-byte entry is read only when it lies
    // wholly inside the segment, so the loop never runs past what the data can back.
    if (ifd < 8 || ifd > t.size || t.size - ifd < 2) return 0;
    const std::uint32_t count = t.u16(ifd);
    const std::size_t first = std::size_t(ifd) + 2;
    const std::size_t available = (t.size - first) / 12;
    const std::size_t entries = count < available ? count : available;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t e = first + i * 12;
        if (t.u16(e) != kTagOrientation) continue;
        const std::uint16_t type = t.u16(e + 2);
        const std::uint32_t n = t.u32(e + 4);
        if (n < 1) return 0;
        std::uint32_t value;
        if (type == kTypeShort) {
            value = t.u16(e + 8);  // a SHORT sits in the first two bytes of the value field
        } else if (type == kTypeLong) {
            value = t.u32(e + 8);
        } else {
            return 0;
        }
        return (value >= 1 && value <= 8) ? int(value) : 0;
    }
    return 0;
}

QImage applyExifOrientation(const QImage& image, int orientation) {
    if (orientation < 2 || orientation > 8 || image.isNull()) return image;
    QImage src = image;
    if (src.depth() != 32) {
        src = src.convertToFormat(src.hasAlphaChannel() ? QImage::Format_ARGB32
                                                        : QImage::Format_RGB32);
        if (src.isNull()) return {};
    }
    const int w = src.width();
    const int h = src.height();
    const bool swap = orientation >= 5;
    QImage dst(swap ? h : w, swap ? w : h, src.format());
    if (dst.isNull()) return {};
    const int dw = dst.width();
    const int dh = dst.height();

    // Source pixel of result pixel (x, y) is origin + x * stepX + y * stepY (in pixels); the
    // eight cases are the eight ways the stored rows and columns can lie in the upright view.
    const std::ptrdiff_t stride = src.bytesPerLine() / 4;
    const std::ptrdiff_t right = w - 1;
    const std::ptrdiff_t bottom = std::ptrdiff_t(h - 1) * stride;
    std::ptrdiff_t origin = 0, stepX = 1, stepY = stride;
    switch (orientation) {
        case 2:
            origin = right;
            stepX = -1;
            stepY = stride;
            break;  // mirrored
        case 3:
            origin = bottom + right;
            stepX = -1;
            stepY = -stride;
            break;  // 180
        case 4:
            origin = bottom;
            stepX = 1;
            stepY = -stride;
            break;  // flipped
        case 5:
            origin = 0;
            stepX = stride;
            stepY = 1;
            break;  // transposed
        case 6:
            origin = bottom;
            stepX = -stride;
            stepY = 1;
            break;  // 90 cw
        case 7:
            origin = bottom + right;
            stepX = -stride;
            stepY = -1;
            break;  // transverse
        case 8:
            origin = right;
            stepX = stride;
            stepY = -1;
            break;  // 90 ccw
    }
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.constBits());
    uchar* const dbits = dst.bits();
    const qsizetype dbpl = dst.bytesPerLine();
    // Tiles keep both the reads and the writes inside a few cache lines when the walk runs
    // across source rows (orientations 5..8).
    constexpr int kTile = 32;
    for (int ty = 0; ty < dh; ty += kTile) {
        const int yEnd = ty + kTile < dh ? ty + kTile : dh;
        for (int tx = 0; tx < dw; tx += kTile) {
            const int xEnd = tx + kTile < dw ? tx + kTile : dw;
            for (int y = ty; y < yEnd; ++y) {
                auto* d = reinterpret_cast<std::uint32_t*>(dbits + y * dbpl);
                const std::uint32_t* row = s + origin + std::ptrdiff_t(y) * stepY;
                for (int x = tx; x < xEnd; ++x) d[x] = row[std::ptrdiff_t(x) * stepX];
            }
        }
    }
    dst.setDotsPerMeterX(swap ? src.dotsPerMeterY() : src.dotsPerMeterX());
    dst.setDotsPerMeterY(swap ? src.dotsPerMeterX() : src.dotsPerMeterY());
    return dst;
}

}  // namespace tav
