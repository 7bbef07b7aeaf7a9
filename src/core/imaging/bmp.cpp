// Windows bitmap reading and writing.
//
// Reading: BITMAPCOREHEADER (OS/2 1.x, 12 bytes), OS/2 2.x headers (16 and 64 bytes) and the
// Windows headers of 40, 52, 56, 108 and 124 bytes; 1, 4, 8, 16, 24 and 32 bits per pixel;
// BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS and BI_ALPHABITFIELDS; bottom-up and top-down rows.
// Alpha is ignored (the result is opaque). Writing: 24 bits per pixel, BI_RGB, bottom-up.
#include "imaging/bmp.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QFile>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "io/byteorder.h"
#include "io/rawfile.h"

namespace tav {

namespace {

constexpr qsizetype kFileHeaderBytes = 14;
// File header, largest info header, alpha bit fields and a full 256-entry palette.
constexpr qsizetype kMaxHeadBytes = kFileHeaderBytes + 124 + 16 + 256 * 4;

enum Compression : quint32 {
    kBiRgb = 0,
    kBiRle8 = 1,
    kBiRle4 = 2,
    kBiBitfields = 3,
    kBiAlphaBitfields = 6
};

using io::loadLe16;
using io::loadLe32;
using io::loadLeI32;

void setError(QString* error, const char* text) {
    if (error) *error = QString::fromLatin1(text);
}

// One colour channel given by a bit mask, scaled to 0..255.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 max = 0;  // mask >> shift
    void set(quint32 m) {
        mask = m;
        shift = m ? std::countr_zero(m) : 0;
        max = m ? (m >> shift) : 0;
    }
    quint32 value(quint32 px) const {
        if (!max) return 0;
        const quint64 v = (px & mask) >> shift;
        return static_cast<quint32>((v * 255 + max / 2) / max);
    }
};

// What the headers say, validated against the data size.
struct Header {
    qint64 width = 0;
    qint64 height = 0;  // positive
    bool topDown = false;
    int bpp = 0;
    quint32 compression = kBiRgb;
    qsizetype pixelOffset = 0;
    qint64 rowBytes = 0;    // uncompressed rows
    qint64 pixelBytes = 0;  // bytes the pixel data needs (uncompressed), or may use (RLE)
    std::array<QRgb, 256> palette{};
    Channel r, g, b;
};

// Parses the headers from head (the first headSize bytes of a file of fileSize bytes).
bool parseHeader(const uchar* head, qsizetype headSize, qint64 fileSize, Header& h,
                 qint64 maxPixels, QString* error) {
    if (headSize < kFileHeaderBytes + 12 || fileSize < headSize) {
        setError(error, "not a bitmap (too short)");
        return false;
    }
    if (head[0] != 'B' || head[1] != 'M') {
        setError(error, "not a bitmap (no BM signature)");
        return false;
    }
    const quint32 offBits = loadLe32(head + 10);
    const quint32 infoSize = loadLe32(head + 14);
    const bool core = infoSize == 12;
    const bool os2 = infoSize == 16 || infoSize == 64;
    const bool windows =
        infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124;
    if (!core && !os2 && !windows) {
        setError(error, "unsupported bitmap header");
        return false;
    }
    if (kFileHeaderBytes + static_cast<qint64>(infoSize) > headSize) {
        setError(error, "truncated bitmap header");
        return false;
    }
    const uchar* info = head + kFileHeaderBytes;
    qint64 height = 0;
    if (core) {
        h.width = loadLe16(info + 4);
        height = loadLe16(info + 6);
        h.bpp = loadLe16(info + 10);
        h.compression = kBiRgb;
    } else {
        h.width = loadLeI32(info + 4);
        height = loadLeI32(info + 8);
        h.bpp = loadLe16(info + 14);
        h.compression = infoSize >= 20 ? loadLe32(info + 16) : kBiRgb;
    }
    if (h.width <= 0 || height == 0) {
        setError(error, "bitmap has no pixels");
        return false;
    }
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    if (h.width > maxPixels || h.height > maxPixels || h.width * h.height > maxPixels) {
        setError(error, "bitmap larger than the memory budget allows");
        return false;
    }
    switch (h.bpp) {
        case 1:
        case 4:
        case 8:
        case 24:
            break;
        case 16:
        case 32:
            if (core) {
                setError(error, "unsupported bit depth");
                return false;
            }
            break;
        default:
            setError(error, "unsupported bit depth");
            return false;
    }
    // OS/2 2.x uses 3 and 4 for Huffman and RLE24, which are not supported.
    const bool okCompression =
        h.compression == kBiRgb || (h.compression == kBiRle8 && h.bpp == 8) ||
        (h.compression == kBiRle4 && h.bpp == 4) ||
        (!os2 && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) &&
         (h.bpp == 16 || h.bpp == 32));
    if (!okCompression) {
        setError(error, "unsupported bitmap compression");
        return false;
    }
    // Colour masks: inside the header from 52 bytes on, else right after a 40-byte header.
    qsizetype afterHeader = kFileHeaderBytes + infoSize;
    if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
        const uchar* m = nullptr;
        if (infoSize >= 52) {
            m = info + 40;
        } else {
            const qsizetype maskBytes = h.compression == kBiAlphaBitfields ? 16 : 12;
            if (afterHeader + maskBytes > headSize) {
                setError(error, "truncated bitmap masks");
                return false;
            }
            m = head + afterHeader;
            afterHeader += maskBytes;
        }
        h.r.set(loadLe32(m));
        h.g.set(loadLe32(m + 4));
        h.b.set(loadLe32(m + 8));
    } else if (h.bpp == 16) {
        h.r.set(0x7C00);
        h.g.set(0x03E0);
        h.b.set(0x001F);
    } else if (h.bpp == 32) {
        h.r.set(0x00FF0000);
        h.g.set(0x0000FF00);
        h.b.set(0x000000FF);
    }

    // Pixel data offset: bfOffBits when it points past the headers and into the file;
    // otherwise (0 or nonsense, as some writers leave it) right after the palette.
    const int entryBytes = core ? 3 : 4;
    qint64 colours = 0;
    if (h.bpp <= 8) {
        colours = qint64(1) << h.bpp;
        if (!core && infoSize >= 36) {
            const quint32 used = loadLe32(info + 32);
            if (used > 0 && used < static_cast<quint32>(colours)) colours = used;
        }
    }
    const qint64 paletteEnd = afterHeader + colours * entryBytes;
    qint64 offset = offBits;
    if (offset < afterHeader || offset >= fileSize) offset = paletteEnd;
    if (offset >= fileSize) {
        setError(error, "bitmap has no pixel data");
        return false;
    }
    h.pixelOffset = static_cast<qsizetype>(offset);
    if (h.bpp <= 8) {
        // Entries that lie before the pixel data and inside what was read; the rest are black.
        const qint64 limit = std::min<qint64>({paletteEnd, offset, headSize});
        const qint64 avail = std::max<qint64>(0, (limit - afterHeader) / entryBytes);
        h.palette.fill(0xFF000000);
        for (qint64 i = 0; i < avail; ++i) {
            const uchar* e = head + afterHeader + i * entryBytes;
            h.palette[static_cast<std::size_t>(i)] = qRgb(e[2], e[1], e[0]);
        }
    }

    const qint64 available = fileSize - offset;
    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        // RLE data: at most what a worst-case encoder could produce, never past the file.
        const qint64 worst = 2 * h.width * h.height + 4 * h.height + 16;
        h.pixelBytes = std::min(available, worst);
        if (h.pixelBytes < 2) {
            setError(error, "truncated bitmap data");
            return false;
        }
    } else {
        h.rowBytes = (h.width * h.bpp + 31) / 32 * 4;
        h.pixelBytes = h.rowBytes * h.height;
        // Some writers drop the padding of the last row; accept that, nothing shorter.
        const qint64 lastRowData = (h.width * h.bpp + 7) / 8;
        if (available < h.pixelBytes - (h.rowBytes - lastRowData)) {
            setError(error, "truncated bitmap data");
            return false;
        }
        h.pixelBytes = std::min(available, h.pixelBytes);
    }
    return true;
}

// Pixel memory of decoded pictures, recycled. A page load drops the previous page's pictures
// and decodes the next page's right after; memory fresh from the system costs a page fault and
// a zero fill per 4 KiB, a large part of a page load. Buffers of pictures that are gone (up
// to kPoolLimit bytes) are kept for the next decodes. The images own their buffers through
// QImage's cleanup function; Qt never converts or reallocates such a buffer in place.
// Thread-safe, and never destroyed, since pictures may outlive every static object.
class PixelPool {
  public:
    static PixelPool& instance() {
        static PixelPool* pool = new PixelPool;  // intentionally never destroyed
        return *pool;
    }

    // An uninitialised picture of Format_RGB32 or (with bgr) Format_BGR888, rows padded to
    // 4 bytes as QImage pads its own (so a BGR888 row has the length of a 24-bit file row).
    QImage make(int w, int h, bool bgr) {
        const QImage::Format format = bgr ? QImage::Format_BGR888 : QImage::Format_RGB32;
        const qsizetype bpl =
            bgr ? (static_cast<qsizetype>(w) * 3 + 3) / 4 * 4 : static_cast<qsizetype>(w) * 4;
        const std::size_t bytes = static_cast<std::size_t>(bpl) * static_cast<std::size_t>(h);
        if (bytes < kMinPooled || bytes > kPoolLimit) return QImage(w, h, format);
        Block* b = take(bytes);
        if (!b) return QImage(w, h, format);
        QImage img(b->pixels(), w, h, bpl, format, &PixelPool::release, b);
        if (img.isNull()) give(b);
        return img;
    }

  private:
    static constexpr std::size_t kHeader = 64;  // keeps pixels 64-byte aligned
    static constexpr std::size_t kMinPooled = 64 * 1024;
    static constexpr std::size_t kPoolLimit = 64 * 1024 * 1024;
    static constexpr std::size_t kMaxBlocks = 64;

    struct Block {
        std::size_t capacity;
        uchar* pixels() { return reinterpret_cast<uchar*>(this) + kHeader; }
    };

    static void release(void* info) { instance().give(static_cast<Block*>(info)); }

    Block* take(std::size_t bytes) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The smallest kept buffer that fits without wasting more than a quarter.
            std::size_t best = free_.size();
            for (std::size_t i = 0; i < free_.size(); ++i) {
                const std::size_t cap = free_[i]->capacity;
                if (cap >= bytes && cap <= bytes + bytes / 4 &&
                    (best == free_.size() || cap < free_[best]->capacity))
                    best = i;
            }
            if (best != free_.size()) {
                Block* b = free_[best];
                free_[best] = free_.back();
                free_.pop_back();
                freeBytes_ -= b->capacity;
                return b;
            }
        }
        const std::size_t total = (kHeader + bytes + 63) / 64 * 64;
        void* mem = std::aligned_alloc(64, total);
        if (!mem) return nullptr;
        return new (mem) Block{bytes};
    }

    void give(Block* b) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (freeBytes_ + b->capacity <= kPoolLimit && free_.size() < kMaxBlocks) {
                free_.push_back(b);
                freeBytes_ += b->capacity;
                return;
            }
        }
        std::free(b);
    }

    std::mutex mutex_;
    std::vector<Block*> free_;
    std::size_t freeBytes_ = 0;
};

inline uchar* scanBytes(QImage& img, const Header& h, qint64 fileRow) {
    const qint64 y = h.topDown ? fileRow : h.height - 1 - fileRow;
    return img.scanLine(static_cast<int>(y));
}

inline QRgb* scanRow(QImage& img, const Header& h, qint64 fileRow) {
    return reinterpret_cast<QRgb*>(scanBytes(img, h, fileRow));
}

// Whether a file decodes straight into Format_BGR888 rows: 24 bits per pixel, uncompressed
// (the only compression parseHeader accepts at that depth), when the caller asks for BGR888.
inline bool rowsAsBgr(const Header& h, QImage::Format preferred) {
    return preferred == QImage::Format_BGR888 && h.bpp == 24 && h.compression == kBiRgb;
}

#if defined(__x86_64__) || defined(__i386__)
#define TAV_BMP_SSSE3 1
// Byte shuffles of SSSE3 (every x86-64 processor since 2006 has it; checked at run time):
// four pixels per instruction, about three times the speed of the portable loops, which are
// what a page load and a page save spend their processor time on.
bool hasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// Converts the first pixels of a row and returns how many; it reads and writes 16 bytes per
// step, so it stops early enough to stay inside the row (the caller finishes the row).
__attribute__((target("ssse3"))) qint64 bgr24ToRgb32Ssse3(const uchar* src, QRgb* dst, qint64 w) {
    const __m128i shuffle = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    qint64 x = 0;
    for (; x + 6 <= w; x += 4, src += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm_or_si128(_mm_shuffle_epi8(v, shuffle), alpha));
    }
    return x;
}

__attribute__((target("ssse3"))) qint64 rgb32ToBgr24Ssse3(const quint32* src, uchar* dst,
                                                          qint64 w) {
    const __m128i shuffle = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    qint64 x = 0;
    for (; x + 6 <= w; x += 4, dst += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(v, shuffle));
    }
    return x;
}
#endif

// Three bytes B, G, R per pixel into 0xFFRRGGBB.
void bgr24ToRgb32(const uchar* src, QRgb* dst, qint64 w) {
    qint64 x = 0;
#ifdef TAV_BMP_SSSE3
    if (hasSsse3()) {
        x = bgr24ToRgb32Ssse3(src, dst, w);
        src += 3 * x;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= w; x += 4, src += 12) {
            quint32 a, b, c;
            std::memcpy(&a, src, 4);
            std::memcpy(&b, src + 4, 4);
            std::memcpy(&c, src + 8, 4);
            dst[x] = 0xFF000000u | (a & 0xFFFFFFu);
            dst[x + 1] = 0xFF000000u | (a >> 24) | ((b & 0xFFFFu) << 8);
            dst[x + 2] = 0xFF000000u | (b >> 16) | ((c & 0xFFu) << 16);
            dst[x + 3] = 0xFF000000u | (c >> 8);
        }
    }
    for (; x < w; ++x, src += 3) dst[x] = qRgb(src[2], src[1], src[0]);
}

void rgb32ToBgr24(const quint32* src, uchar* dst, int w);

// Zeroes the bytes of a Format_BGR888 row after its pixels, so a picture's bytes do not
// depend on the memory it was made in.
inline void clearRowPadding(uchar* row, const QImage& img) {
    const qsizetype used = qsizetype(img.width()) * 3;
    std::memset(row + used, 0, static_cast<std::size_t>(img.bytesPerLine() - used));
}

// Rows firstRow .. firstRow + rowCount - 1 (file order); pix points at row firstRow. Into a
// Format_BGR888 picture, 24-bit rows are copied as they are and other depths are decoded one
// row at a time and packed, so such a picture never exists twice in memory.
void decodeRows(const uchar* pix, qint64 avail, const Header& h, QImage& img, qint64 firstRow,
                qint64 rowCount) {
    const qint64 w = h.width;
    std::vector<uchar> padded;
    const bool fast16 =
        h.bpp == 16 && h.r.mask == 0x7C00 && h.g.mask == 0x03E0 && h.b.mask == 0x001F;
    const bool fast32 =
        h.bpp == 32 && h.r.mask == 0xFF0000 && h.g.mask == 0xFF00 && h.b.mask == 0xFF;
    const bool bgr = img.format() == QImage::Format_BGR888;
    std::vector<QRgb> rgbRow(bgr && h.bpp != 24 ? static_cast<std::size_t>(w) : 0);
    for (qint64 i = 0; i < rowCount; ++i) {
        const uchar* s = pix + i * h.rowBytes;
        if ((i + 1) * h.rowBytes > avail) {
            padded.assign(static_cast<std::size_t>(h.rowBytes), 0);
            const qint64 have = std::max<qint64>(0, avail - i * h.rowBytes);
            if (have > 0) std::memcpy(padded.data(), s, static_cast<std::size_t>(have));
            s = padded.data();
        }
        if (bgr && h.bpp == 24) {  // 24-bit rows as they are in the file
            uchar* d = scanBytes(img, h, firstRow + i);
            std::memcpy(d, s, static_cast<std::size_t>(w * 3));
            clearRowPadding(d, img);
            continue;
        }
        QRgb* d = bgr ? rgbRow.data() : scanRow(img, h, firstRow + i);
        switch (h.bpp) {
            case 1:
                for (qint64 x = 0; x < w; ++x) d[x] = h.palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                for (qint64 x = 0; x < w; ++x)
                    d[x] = h.palette[(x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4)];
                break;
            case 8:
                for (qint64 x = 0; x < w; ++x) d[x] = h.palette[s[x]];
                break;
            case 16:
                if (fast16) {
                    for (qint64 x = 0; x < w; ++x) {
                        const quint32 v = loadLe16(s + 2 * x);
                        const quint32 r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                        d[x] = qRgb((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
                    }
                } else {
                    for (qint64 x = 0; x < w; ++x) {
                        const quint32 v = loadLe16(s + 2 * x);
                        d[x] = qRgb(h.r.value(v), h.g.value(v), h.b.value(v));
                    }
                }
                break;
            case 24:
                bgr24ToRgb32(s, d, w);
                break;
            case 32:
                if (fast32) {
                    for (qint64 x = 0; x < w; ++x)
                        d[x] = 0xFF000000u | (loadLe32(s + 4 * x) & 0xFFFFFFu);
                } else {
                    for (qint64 x = 0; x < w; ++x) {
                        const quint32 v = loadLe32(s + 4 * x);
                        d[x] = qRgb(h.r.value(v), h.g.value(v), h.b.value(v));
                    }
                }
                break;
        }
        if (bgr) {
            uchar* out = scanBytes(img, h, firstRow + i);
            rgb32ToBgr24(rgbRow.data(), out, static_cast<int>(w));
            clearRowPadding(out, img);
        }
    }
}

// RLE8 / RLE4: runs and absolute blocks, end of line, end of bitmap and deltas. Pixels the
// data never reaches keep palette entry 0; pixels beyond the right edge are dropped.
void decodeRle(const uchar* p, qsizetype n, const Header& h, QImage& img) {
    const bool bgr = img.format() == QImage::Format_BGR888;
    if (bgr) {
        const QRgb c = h.palette[0];
        for (int y = 0; y < img.height(); ++y) {
            uchar* row = img.scanLine(y);
            for (qint64 x = 0; x < h.width; ++x) {
                row[3 * x] = static_cast<uchar>(qBlue(c));
                row[3 * x + 1] = static_cast<uchar>(qGreen(c));
                row[3 * x + 2] = static_cast<uchar>(qRed(c));
            }
            clearRowPadding(row, img);
        }
    } else {
        img.fill(h.palette[0]);
    }
    const bool four = h.compression == kBiRle4;
    qint64 x = 0, row = 0;
    qsizetype i = 0;
    auto put = [&](uchar index) {
        if (x < h.width && row < h.height) {
            const QRgb c = h.palette[index];
            if (bgr) {
                uchar* px = scanBytes(img, h, row) + 3 * x;
                px[0] = static_cast<uchar>(qBlue(c));
                px[1] = static_cast<uchar>(qGreen(c));
                px[2] = static_cast<uchar>(qRed(c));
            } else {
                scanRow(img, h, row)[x] = c;
            }
        }
        ++x;
    };
    while (i + 1 < n && row < h.height) {
        const uchar count = p[i], value = p[i + 1];
        i += 2;
        if (count > 0) {
            const int todo =
                static_cast<int>(std::min<qint64>(count, std::max<qint64>(0, h.width - x)));
            if (four) {
                for (int k = 0; k < todo; ++k) put((k & 1) ? (value & 0x0F) : (value >> 4));
            } else {
                for (int k = 0; k < todo; ++k) put(value);
            }
            x += count - todo;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            if (i + 1 >= n) break;
            x += p[i];
            row += p[i + 1];
            i += 2;
        } else {  // absolute block of `value` pixels, padded to 16 bits
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            const qsizetype take = std::min<qsizetype>(bytes, n - i);
            for (int k = 0; k < value; ++k) {
                const qsizetype bi = four ? k / 2 : k;
                if (bi >= take) break;
                const uchar b = p[i + bi];
                put(four ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            i += bytes + (bytes & 1);
        }
    }
}

// A reusable read buffer (per thread, never zero-filled) for the page store's file reads; a
// buffer of page-picture size is kept for the next read, anything larger is released.
class ReadBuffer {
  public:
    uchar* reserve(qint64 size) {
        if (size > capacity_) {
            data_.reset(new (std::nothrow) uchar[static_cast<std::size_t>(size)]);
            capacity_ = data_ ? size : 0;
        }
        return data_.get();
    }
    // Keeps the head already read when growing.
    uchar* grow(qint64 keep, qint64 size) {
        if (size <= capacity_) return data_.get();
        std::unique_ptr<uchar[]> bigger(new (std::nothrow) uchar[static_cast<std::size_t>(size)]);
        if (!bigger) return nullptr;
        std::memcpy(bigger.get(), data_.get(), static_cast<std::size_t>(keep));
        data_ = std::move(bigger);
        capacity_ = size;
        return data_.get();
    }
    void trim() {
        if (capacity_ > (16 << 20)) {
            data_.reset();
            capacity_ = 0;
        }
    }

  private:
    std::unique_ptr<uchar[]> data_;
    qint64 capacity_ = 0;
};

ReadBuffer& readBuffer() {
    thread_local ReadBuffer buf;
    return buf;
}

constexpr qint64 kChunkBytes = 64 * 1024;
// Files up to this size are read whole in one call and decoded from memory: the buffer stays
// in the processor's cache while it is decoded (a thumbnail is about 175 KB).
constexpr qint64 kWholeReadBytes = 1024 * 1024;

// Swaps n bytes of a and b (disjoint), 32 bytes per step.
void swapBytes(uchar* a, uchar* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uchar ta[32], tb[32];
        std::memcpy(ta, a + i, 32);
        std::memcpy(tb, b + i, 32);
        std::memcpy(a + i, tb, 32);
        std::memcpy(b + i, ta, 32);
    }
    for (; i < n; ++i) std::swap(a[i], b[i]);
}

// Reads the h.height rows of h.rowBytes bytes each from offset on into img (whose
// bytesPerLine is h.rowBytes) with one read of the whole pixel block into the picture's own
// memory, then turns a bottom-up file's rows into top-down order in place and clears the row
// padding, so the picture's bytes do not depend on what the file had there. (One read
// followed by the row swap takes half the time of a read with one vector per row in reverse
// order, which the kernel copies piece by piece backwards through memory.)
bool preadRows(int fd, QImage& img, const Header& h, qint64 offset) {
    const std::size_t rowBytes = static_cast<std::size_t>(h.rowBytes);
    uchar* const bits = img.bits();  // one detach check
    if (!raw::preadAll(fd, bits, h.rowBytes * h.height, offset)) return false;
    if (!h.topDown)
        for (qint64 y = 0, z = h.height - 1; y < z; ++y, --z)
            swapBytes(bits + y * h.rowBytes, bits + z * h.rowBytes, rowBytes);
    const std::size_t used = static_cast<std::size_t>(h.width) * 3;
    if (used < rowBytes)
        for (qint64 y = 0; y < h.height; ++y)
            std::memset(bits + y * h.rowBytes + static_cast<qint64>(used), 0, rowBytes - used);
    return true;
}

// img in the caller's preferred format: Format_BGR888 when asked for, else Format_RGB32 (what
// the decoders produce for every file that is not decoded into BGR888 rows directly).
QImage inPreferredFormat(QImage img, QImage::Format preferred, QString* error) {
    if (preferred != QImage::Format_BGR888 || img.format() == QImage::Format_BGR888) return img;
    QImage converted = img.convertToFormat(QImage::Format_BGR888);
    if (converted.isNull()) setError(error, "out of memory for bitmap");
    return converted;
}

// RGB32 pixels (bytes B, G, R, X in memory) into packed B, G, R, four pixels per step.
void rgb32ToBgr24(const quint32* src, uchar* dst, int w) {
    int x = 0;
#ifdef TAV_BMP_SSSE3
    if (hasSsse3()) {
        x = static_cast<int>(rgb32ToBgr24Ssse3(src, dst, w));
        dst += 3 * x;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= w; x += 4, dst += 12) {
            const quint32 p0 = src[x], p1 = src[x + 1], p2 = src[x + 2], p3 = src[x + 3];
            const quint32 a = (p0 & 0xFFFFFFu) | (p1 << 24);
            const quint32 b = ((p1 >> 8) & 0xFFFFu) | (p2 << 16);
            const quint32 c = ((p2 >> 16) & 0xFFu) | (p3 << 8);
            std::memcpy(dst, &a, 4);
            std::memcpy(dst + 4, &b, 4);
            std::memcpy(dst + 8, &c, 4);
        }
    }
    for (; x < w; ++x, dst += 3) {
        dst[0] = static_cast<uchar>(qBlue(src[x]));
        dst[1] = static_cast<uchar>(qGreen(src[x]));
        dst[2] = static_cast<uchar>(qRed(src[x]));
    }
}

}  // namespace

namespace {

// Whether reserve (when given) grants the picture's pixels; else the error is set.
bool reserved(const PixelReservation& reserve, const Header& h, QString* error) {
    if (!reserve || reserve(h.width * h.height)) return true;
    setError(error, "bitmap larger than the memory budget allows");
    return false;
}

QImage decodeBmpReserved(const uchar* data, qsizetype size, QString* error,
                         QImage::Format preferred, qint64 maxPixels,
                         const PixelReservation& reserve) {
    if (!data || size <= 0) {
        setError(error, "not a bitmap (empty)");
        return {};
    }
    Header h;
    if (!parseHeader(data, std::min(size, kMaxHeadBytes), size, h, maxPixels, error)) return {};
    if (!reserved(reserve, h, error)) return {};
    QImage img = PixelPool::instance().make(static_cast<int>(h.width), static_cast<int>(h.height),
                                            preferred == QImage::Format_BGR888);
    if (img.isNull()) {
        setError(error, "out of memory for bitmap");
        return {};
    }
    const uchar* pix = data + h.pixelOffset;
    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        decodeRle(pix, static_cast<qsizetype>(h.pixelBytes), h, img);
    } else {
        decodeRows(pix, h.pixelBytes, h, img, 0, h.height);
    }
    return inPreferredFormat(std::move(img), preferred, error);
}

}  // namespace

QImage decodeBmp(const uchar* data, qsizetype size, QString* error, QImage::Format preferred,
                 qint64 maxPixels) {
    return decodeBmpReserved(data, size, error, preferred, maxPixels, {});
}

QImage decodeBmp(const QByteArray& data, QString* error, QImage::Format preferred,
                 qint64 maxPixels) {
    return decodeBmp(reinterpret_cast<const uchar*>(data.constData()), data.size(), error,
                     preferred, maxPixels);
}

namespace {

// The bitmap in the fileSize bytes of fd from offset start on.
QImage readBmpAt(int fd, qint64 start, qint64 fileSize, QString* error, QImage::Format preferred,
                 qint64 maxPixels, const PixelReservation& reserve = {}) {
    ReadBuffer& buf = readBuffer();
    if (fileSize <= 0) {
        setError(error, "not a bitmap (empty)");
        return {};
    }
    if (fileSize <= kWholeReadBytes) {
        uchar* data = buf.reserve(fileSize);
        if (!data || !raw::preadAll(fd, data, fileSize, start)) {
            setError(error, "cannot read bitmap file");
            return {};
        }
        return decodeBmpReserved(data, static_cast<qsizetype>(fileSize), error, preferred,
                                 maxPixels, reserve);
    }
    const qint64 headSize = std::min<qint64>(fileSize, kMaxHeadBytes);
    uchar* data = buf.reserve(headSize);
    if (!data || !raw::preadAll(fd, data, headSize, start)) {
        setError(error, "cannot read bitmap file");
        return {};
    }
    Header h;
    if (!parseHeader(data, static_cast<qsizetype>(headSize), fileSize, h, maxPixels, error) ||
        !reserved(reserve, h, error))
        return {};
    const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    const bool allRows = !rle && h.pixelBytes == h.rowBytes * h.height;
    const bool bgr = rowsAsBgr(h, preferred);
    if (allRows && bgr) {
        // 24-bit rows into BGR888 rows of the same length: the pixels are read straight into
        // the picture in one call, with no copy and no per-pixel work.
        QImage img =
            PixelPool::instance().make(static_cast<int>(h.width), static_cast<int>(h.height), true);
        if (img.isNull() || img.bytesPerLine() != h.rowBytes) {
            setError(error, "out of memory for bitmap");
            return {};
        }
        if (!preadRows(fd, img, h, start + h.pixelOffset)) {
            setError(error, "cannot read bitmap file");
            return {};
        }
        return img;
    }
    if (allRows && h.pixelBytes > kChunkBytes) {
        // Uncompressed with all rows present: read and decode about 64 KiB of rows at a
        // time, so the rows just read are still in the processor's cache when decoded.
        QImage img =
            PixelPool::instance().make(static_cast<int>(h.width), static_cast<int>(h.height),
                                       preferred == QImage::Format_BGR888);
        if (img.isNull()) {
            setError(error, "out of memory for bitmap");
            return {};
        }
        const qint64 rowsPerChunk = std::max<qint64>(1, kChunkBytes / h.rowBytes);
        uchar* chunk = buf.reserve(rowsPerChunk * h.rowBytes);
        if (!chunk) {
            setError(error, "out of memory for bitmap");
            return {};
        }
        for (qint64 row = 0; row < h.height; row += rowsPerChunk) {
            const qint64 n = std::min(rowsPerChunk, h.height - row);
            if (!raw::preadAll(fd, chunk, n * h.rowBytes,
                               start + h.pixelOffset + row * h.rowBytes)) {
                setError(error, "cannot read bitmap file");
                return {};
            }
            decodeRows(chunk, n * h.rowBytes, h, img, row, n);
        }
        buf.trim();
        return inPreferredFormat(std::move(img), preferred, error);
    }
    const qint64 needed = h.pixelOffset + h.pixelBytes;
    if (needed > headSize) {
        data = buf.grow(headSize, needed);
        if (!data || !raw::preadAll(fd, data + headSize, needed - headSize, start + headSize)) {
            setError(error, "cannot read bitmap file");
            return {};
        }
    }
    QImage img = decodeBmp(data, static_cast<qsizetype>(std::max(needed, headSize)), error,
                           preferred, maxPixels);
    buf.trim();
    return img;
}

}  // namespace

QImage readBmpFromFd(int fd, QString* error, QImage::Format preferred, qint64 maxPixels) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(error, "cannot read bitmap file");
        return {};
    }
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (start < 0 || start > st.st_size) {
        setError(error, "cannot read bitmap file");
        return {};
    }
    return readBmpAt(fd, start, st.st_size - start, error, preferred, maxPixels);
}

QImage readBmpFromOpenFile(int fd, const struct stat& st, QString* error, QImage::Format preferred,
                           qint64 maxPixels, const PixelReservation& reserve) {
    if (!S_ISREG(st.st_mode)) {
        setError(error, "cannot read bitmap file");
        return {};
    }
    return readBmpAt(fd, 0, st.st_size, error, preferred, maxPixels, reserve);
}

QImage readBmpFile(const QString& path, QString* error, QImage::Format preferred,
                   qint64 maxPixels) {
    const raw::Fd fd = raw::openForReading(path);
    if (!fd.valid()) {
        setError(error, "cannot open bitmap file");
        return {};
    }
    return readBmpFromFd(fd.get(), error, preferred, maxPixels);
}

bool encodeBmpInto(const QImage& image, QByteArray& out) {
    if (image.isNull()) return false;
    QImage converted;
    const QImage* src = &image;
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_BGR888:
        case QImage::Format_RGB888:
            break;
        default:
            converted = image.convertToFormat(QImage::Format_RGB32);
            if (converted.isNull()) return false;
            src = &converted;
            break;
    }
    const qint64 w = src->width(), h = src->height();
    const qint64 rowBytes = (w * 3 + 3) / 4 * 4;
    const qint64 imageBytes = rowBytes * h;
    const qint64 total = 54 + imageBytes;
    if (total > 0xFFFFFFFFLL || total > std::numeric_limits<qsizetype>::max() / 2) return false;
    out.resize(static_cast<qsizetype>(total));
    uchar* p = reinterpret_cast<uchar*>(out.data());
    std::memset(p, 0, 54);
    p[0] = 'B';
    p[1] = 'M';
    io::storeLe32(p + 2, static_cast<quint32>(total));
    io::storeLe32(p + 10, 54);
    io::storeLe32(p + 14, 40);
    io::storeLe32(p + 18, static_cast<quint32>(w));
    io::storeLe32(p + 22, static_cast<quint32>(h));
    p[26] = 1;   // planes
    p[28] = 24;  // bits per pixel
    io::storeLe32(p + 34, static_cast<quint32>(imageBytes));
    const QImage::Format fmt = src->format();
    for (qint64 r = 0; r < h; ++r) {
        uchar* d = p + 54 + r * rowBytes;
        const uchar* s = src->constScanLine(static_cast<int>(h - 1 - r));
        if (fmt == QImage::Format_RGB32) {
            rgb32ToBgr24(reinterpret_cast<const quint32*>(s), d, static_cast<int>(w));
        } else if (fmt == QImage::Format_BGR888) {
            std::memcpy(d, s, static_cast<std::size_t>(w * 3));
        } else {  // RGB888
            for (qint64 x = 0; x < w; ++x) {
                d[3 * x] = s[3 * x + 2];
                d[3 * x + 1] = s[3 * x + 1];
                d[3 * x + 2] = s[3 * x];
            }
        }
        for (qint64 k = w * 3; k < rowBytes; ++k) d[k] = 0;
    }
    return true;
}

QByteArray encodeBmp(const QImage& image) {
    QByteArray out;
    if (!encodeBmpInto(image, out)) return {};
    return out;
}

bool writeBmpFile(const QString& path, const QImage& image) {
    QByteArray bytes;
    if (!encodeBmpInto(image, bytes)) return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    return ok && f.error() == QFileDevice::NoError;
}

}  // namespace tav
