// EXIF orientation and thumbnail parsing, and the eight upright transforms.
#include "imaging/exif.h"

#include <cstdint>
#include <cstring>

#include "io/byteorder.h"

namespace tav {

namespace {

constexpr std::size_t kTiffStart = 6;  // after "Exif\0\0"
constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagThumbnailOffset = 0x0201;
constexpr std::uint16_t kTagThumbnailLength = 0x0202;
constexpr std::uint32_t kTypeShort = 3;
constexpr std::uint32_t kTypeLong = 4;
constexpr std::uint64_t kEntrySize = 12;

// The TIFF block of an EXIF segment. Every read is checked against the end of the block and
// fails rather than reading past it; offsets are 64-bit so that a 32-bit offset from the file
// plus an entry index cannot wrap.
struct Tiff {
    const unsigned char* p = nullptr;
    std::size_t size = 0;
    bool bigEndian = false;

    // The block of an EXIF payload whose header (byte order, then 42) is well formed.
    bool open(const unsigned char* payload, std::size_t payloadSize) {
        if (!isExifPayload(payload, payloadSize)) return false;
        p = payload + kTiffStart;
        size = payloadSize - kTiffStart;
        bigEndian = p[0] == 'M';
        std::uint32_t magic = 0;
        return u16(2, &magic) && magic == 42;
    }
    bool u16(std::uint64_t at, std::uint32_t* v) const {
        if (at > size || size - at < 2) return false;
        *v = bigEndian ? io::loadBe16(p + at) : io::loadLe16(p + at);
        return true;
    }
    bool u32(std::uint64_t at, std::uint32_t* v) const {
        if (at > size || size - at < 4) return false;
        *v = bigEndian ? io::loadBe32(p + at) : io::loadLe32(p + at);
        return true;
    }

    // The tag, type and value count of the 12-byte IFD entry at `at`.
    struct Entry {
        std::uint32_t tag = 0, type = 0, count = 0;
    };
    bool entry(std::uint64_t at, Entry* e) const {
        return u16(at, &e->tag) && u16(at + 2, &e->type) && u32(at + 4, &e->count);
    }
    // The first value of a SHORT or LONG entry, which sits at the start of its value field;
    // false for any other type.
    bool value(std::uint64_t at, std::uint32_t type, std::uint32_t* v) const {
        if (type == kTypeShort) return u16(at + 8, v);
        if (type == kTypeLong) return u32(at + 8, v);
        return false;
    }
};

}  // namespace

bool isExifPayload(const unsigned char* payload, std::size_t size) {
    static const unsigned char kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (payload == nullptr || size < kTiffStart + 8 || std::memcmp(payload, kExifId, 6) != 0)
        return false;
    const unsigned char* order = payload + kTiffStart;
    return (order[0] == 'I' && order[1] == 'I') || (order[0] == 'M' && order[1] == 'M');
}

int parseExifOrientation(const unsigned char* payload, std::size_t size) {
    Tiff t;
    std::uint32_t ifd = 0, count = 0;
    // The entry count must be readable, and each 12-byte entry is read only when it lies
    // wholly inside the segment, so the loop never runs past what the data can back.
    if (!t.open(payload, size) || !t.u32(4, &ifd) || ifd < 8 || !t.u16(ifd, &count)) return 0;
    const std::uint64_t first = std::uint64_t(ifd) + 2;
    const std::uint64_t available = (t.size - first) / kEntrySize;
    const std::uint64_t entries = count < available ? count : available;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t at = first + i * kEntrySize;
        Tiff::Entry e;
        if (!t.entry(at, &e) || e.tag != kTagOrientation) continue;
        std::uint32_t value = 0;
        if (e.count < 1 || !t.value(at, e.type, &value)) return 0;
        return (value >= 1 && value <= 8) ? int(value) : 0;
    }
    return 0;
}

bool parseExifThumbnail(const unsigned char* payload, std::size_t size, std::size_t* offset,
                        std::size_t* length) {
    Tiff t;
    std::uint32_t ifd0 = 0, count0 = 0, ifd1 = 0, count1 = 0;
    // IFD1 is the one IFD0's next-IFD link names; no link beyond it is followed.
    if (!t.open(payload, size) || !t.u32(4, &ifd0) || !t.u16(ifd0, &count0) ||
        !t.u32(std::uint64_t(ifd0) + 2 + std::uint64_t(count0) * kEntrySize, &ifd1) || ifd1 == 0 ||
        !t.u16(ifd1, &count1))
        return false;
    std::uint32_t off = 0, len = 0;
    for (std::uint32_t i = 0; i < count1; ++i) {
        const std::uint64_t at = std::uint64_t(ifd1) + 2 + std::uint64_t(i) * kEntrySize;
        Tiff::Entry e;
        if (!t.entry(at, &e) || e.count != 1) {
            if (at + kEntrySize > t.size) return false;  // the IFD runs past the segment
            continue;
        }
        if (e.type != kTypeShort && e.type != kTypeLong) continue;
        std::uint32_t value = 0;
        if (!t.value(at, e.type, &value)) return false;
        if (e.tag == kTagThumbnailOffset) off = value;
        if (e.tag == kTagThumbnailLength) len = value;
    }
    if (off == 0 || len < 4 || std::uint64_t(off) + len > t.size) return false;
    *offset = kTiffStart + off;
    *length = len;
    return true;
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
