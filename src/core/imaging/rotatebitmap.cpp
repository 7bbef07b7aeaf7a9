// RotateBitmap: fixed-point walk over the result, one addition per pixel per coordinate.
//
// Every value of the walk is scaled by 1024. For result row r and column c the source
// position is x = x0 - r S + c dx, y = y0 + r C + c dy (column step (dx, dy) = (C, S), or
// (-C, -S) when mirrored), and the source pixel is x / 1024 rounded half away from zero. The
// source pixel lies inside the picture for a contiguous run of columns, computed per row
// before the loop, so the inner loop carries no bounds test.
#include "imaging/rotatebitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/parallel.h"
#include "tavdef.h"

namespace tav {

namespace {

enum class Layout { Bits1Msb, Bits1Lsb, Bytes1, Bytes2, Bytes3, Bytes4 };

Layout layoutOf(QImage::Format f) {
    switch (f) {
        case QImage::Format_Mono:
            return Layout::Bits1Msb;
        case QImage::Format_MonoLSB:
            return Layout::Bits1Lsb;
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
            return Layout::Bytes1;
        case QImage::Format_RGB555:
        case QImage::Format_RGB16:
            return Layout::Bytes2;
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
            return Layout::Bytes3;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return Layout::Bytes4;
        default:
            throw ERotateError("Illegal Bitmap");
    }
}

// Fill of uncovered pixels as the raw pixel value of the format.
std::uint32_t fillValue(const QImage& src) {
    switch (src.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            return 1;
        case QImage::Format_Indexed8: {
            const QList<QRgb> table = src.colorTable();
            std::uint32_t best = 0;
            qint64 bestValue = -1;
            for (qsizetype i = 0; i < table.size(); ++i) {
                const QRgb e = table[i];
                const qint64 v = qint64(qBlue(e)) * 65536 + qGreen(e) * 256 + qRed(e);
                if (v >= bestValue) {  // on a tie the later index
                    bestValue = v;
                    best = std::uint32_t(i);
                }
            }
            return best;
        }
        case QImage::Format_Grayscale8:
            return 255;
        case QImage::Format_RGB555:
        case QImage::Format_RGB16:
            return 0xFFFF;
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
            return 0xFFFFFF;
        case QImage::Format_ARGB32_Premultiplied:
            return 0;
        default:
            return 0x00FFFFFF;
    }
}

// The Round rule (to nearest, halves to even) on values that may exceed the int range.
std::int64_t roundWide(double v) {
    return static_cast<std::int64_t>(std::nearbyint(v));
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return -floorDiv(-a, b);
}

// Columns c in [lo, hi] for which low <= a + c d <= high.
void clipRun(std::int64_t a, std::int64_t d, std::int64_t low, std::int64_t high, std::int64_t& lo,
             std::int64_t& hi) {
    if (d == 0) {
        if (a < low || a > high) hi = lo - 1;
        return;
    }
    if (d > 0) {
        lo = std::max(lo, ceilDiv(low - a, d));
        hi = std::min(hi, floorDiv(high - a, d));
    } else {
        lo = std::max(lo, ceilDiv(high - a, d));
        hi = std::min(hi, floorDiv(low - a, d));
    }
}

struct Walk {
    std::int64_t x0, y0;      // position of result pixel (0, 0), times 1024
    std::int64_t rowX, rowY;  // step per result row
    std::int64_t colX, colY;  // step per result column
    int srcW, srcH, dstW, dstH;
};

// One result row: the run of columns that see the source, as [first, last] (empty when
// last < first), and the walk position at column first.
struct Run {
    int first, last;
    std::int64_t x, y;
};

Run runOf(const Walk& w, int r) {
    const std::int64_t xr = w.x0 + r * w.rowX, yr = w.y0 + r * w.rowY;
    std::int64_t lo = 0, hi = w.dstW - 1;
    // Inside exactly when -511 <= x <= 1024 W - 513 (see the rounding of the walk).
    clipRun(xr, w.colX, -511, 1024 * std::int64_t(w.srcW) - 513, lo, hi);
    clipRun(yr, w.colY, -511, 1024 * std::int64_t(w.srcH) - 513, lo, hi);
    if (hi < lo) return {0, -1, 0, 0};
    return {int(lo), int(hi), xr + lo * w.colX, yr + lo * w.colY};
}

// Source column / row of a walk position known to be inside: (v + 512) div 1024 rounds half
// away from zero for v >= 0, and gives 0 for -511..-1 just as (v - 512) div 1024 does.
inline std::int64_t cell(std::int64_t v) {
    return (v + 512) >> 10;
}

template <int kBytes>
void rotateBytes(const Walk& w, const std::vector<const uchar*>& src,
                 const std::vector<uchar*>& dst, std::uint32_t fill) {
    // The fill as the pixel's bytes in memory (the 32- and 16-bit values are native words).
    uchar fillBytes[4] = {0, 0, 0, 0};
    if constexpr (kBytes == 4) {
        std::memcpy(fillBytes, &fill, 4);
    } else if constexpr (kBytes == 2) {
        const std::uint16_t v = std::uint16_t(fill);
        std::memcpy(fillBytes, &v, 2);
    } else {
        for (int i = 0; i < kBytes; ++i) fillBytes[i] = uchar(fill >> (8 * i));
    }
    bool uniformFill = true;  // all bytes alike (white, 0xFFFF, an index): one memset
    for (int i = 1; i < kBytes; ++i) uniformFill = uniformFill && fillBytes[i] == fillBytes[0];
    // The result in bands of 64 rows, each on its own: first the runs and the fill around them
    // row by row, then the covered pixels in tiles of 64 x 64, so that the source pixels a tile
    // reads (a turned square of the source) stay in the cache while the rows of the tile are
    // walked; the source pixel 32 columns ahead is prefetched, as the walk crosses source rows.
    constexpr int kTileColumns = 64;
    constexpr int kTileRows = 64;
    constexpr int kPrefetch = 32;
    const std::int64_t colX = w.colX, colY = w.colY;
    const uchar* const* const rows = src.data();
    auto bandRows = [&](int band) {
        const int rb = band * kTileRows;
        const int rEnd = std::min(w.dstH, rb + kTileRows);
        Run runs[kTileRows];
        for (int r = rb; r < rEnd; ++r) {
            uchar* out = dst[std::size_t(r)];
            Run run = runOf(w, r);
            if (run.last < run.first) run = {w.dstW, w.dstW - 1, 0, 0};
            runs[r - rb] = run;
            auto fillSpan = [&](int from, int to) {
                if (to <= from) return;
                if (uniformFill) {
                    std::memset(out + std::ptrdiff_t(from) * kBytes, fillBytes[0],
                                std::size_t(to - from) * kBytes);
                } else {
                    for (int c = from; c < to; ++c)
                        std::memcpy(out + c * kBytes, fillBytes, kBytes);
                }
            };
            fillSpan(0, run.first);
            fillSpan(run.last + 1, w.dstW);
        }
        for (int cb = 0; cb < w.dstW; cb += kTileColumns) {
            const int cEnd = std::min(w.dstW, cb + kTileColumns) - 1;
            for (int r = rb; r < rEnd; ++r) {
                const Run& run = runs[r - rb];
                const int first = std::max(run.first, cb), last = std::min(run.last, cEnd);
                if (last < first) continue;
                std::int64_t x = run.x + std::int64_t(first - run.first) * colX;
                std::int64_t y = run.y + std::int64_t(first - run.first) * colY;
                // Pixels are gathered in a small buffer and stored with one wide copy: byte
                // stores straight into the big result fill the store buffer and stall.
                uchar line[kTileColumns * kBytes + 1];
                uchar* o = line;
                for (int c = first; c <= last; ++c, o += kBytes, x += colX, y += colY) {
                    if constexpr (kPrefetch > 0) {
                        if (c + kPrefetch <= last) {
                            const std::int64_t px = x + kPrefetch * colX, py = y + kPrefetch * colY;
                            __builtin_prefetch(rows[cell(py)] + cell(px) * kBytes);
                        }
                    }
                    const uchar* p = rows[cell(y)] + cell(x) * kBytes;
                    if constexpr (kBytes == 4) {
                        std::memcpy(o, p, 4);
                    } else if constexpr (kBytes == 3) {
                        // One 4-byte move; the fourth byte is overwritten by the next pixel
                        // (or lies in the spare byte of the line buffer). Every source pixel
                        // has a readable byte after it: see the copy of the last row.
                        std::memcpy(o, p, 4);
                    } else if constexpr (kBytes == 2) {
                        std::memcpy(o, p, 2);
                    } else {
                        *o = *p;
                    }
                }
                std::memcpy(dst[std::size_t(r)] + std::ptrdiff_t(first) * kBytes, line,
                            std::size_t(last - first + 1) * kBytes);
            }
        }
    };
    const int bands = (w.dstH + kTileRows - 1) / kTileRows;
    // Small pictures are not worth handing to other threads.
    if (std::int64_t(w.dstW) * w.dstH < 256 * 256) {
        for (int b = 0; b < bands; ++b) bandRows(b);
    } else {
        forEachIndex(bands, bandRows);  // bands write disjoint rows
    }
}

template <bool kMsbFirst>
void rotateBits(const Walk& w, const std::vector<const uchar*>& src, const std::vector<uchar*>& dst,
                qsizetype dstBytesPerRow) {
    auto mask = [](std::int64_t c) {
        return kMsbFirst ? uchar(0x80u >> (c & 7)) : uchar(1u << (c & 7));
    };
    for (int r = 0; r < w.dstH; ++r) {
        uchar* out = dst[std::size_t(r)];
        std::memset(out, 0xFF, std::size_t(dstBytesPerRow));  // fill: bit 1
        const Run run = runOf(w, r);
        std::int64_t x = run.x, y = run.y;
        for (int c = run.first; c <= run.last; ++c, x += w.colX, y += w.colY) {
            const std::int64_t sx = cell(x);
            const uchar* p = src[std::size_t(cell(y))];
            if (!(p[sx >> 3] & mask(sx))) out[c >> 3] &= uchar(~mask(c));
        }
    }
}

}  // namespace

QImage RotateBitmap(const QImage& source, int angle, bool mirror, bool grow) {
    QImage result;
    RotateBitmapInto(source, angle, mirror, grow, result);
    return result;
}

void RotateBitmapInto(const QImage& source, int angle, bool mirror, bool grow, QImage& result) {
    const int W = source.width(), H = source.height();
    if (W <= 0 || H <= 0) throw ERotateError("Bitmap Size Error");
    const Layout layout = layoutOf(source.format());

    std::int64_t a = angle;
    a = a >= 0 ? a % 3600 : 3600 - (-a) % 3600;
    const double theta = double(a) / 10 * 0.017453292519943295;
    const std::int64_t S = Round(std::sin(theta) * 1024);
    const std::int64_t C = Round(std::cos(theta) * 1024);

    std::int64_t Wn = W, Hn = H;
    if (grow) {
        Wn = (std::llabs(W * C) + std::llabs(H * S) + 512) / 1024;
        Hn = (std::llabs(W * S) + std::llabs(H * C) + 512) / 1024;
    }
    if (Wn <= 0 || Hn <= 0 || Wn > 0x7FFFFFFF || Hn > 0x7FFFFFFF)
        throw ERotateError("Out of memory");
    if (result.width() != Wn || result.height() != Hn || result.format() != source.format() ||
        !result.isDetached()) {
        result = QImage();  // the old pixels go before the new ones are allocated
        result = QImage(int(Wn), int(Hn), source.format());
    }
    if (result.isNull()) throw ERotateError("Out of memory");
    if (layout == Layout::Bits1Msb || layout == Layout::Bits1Lsb ||
        source.format() == QImage::Format_Indexed8)
        result.setColorTable(source.colorTable());
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());

    Walk w;
    w.x0 = roundWide(double(C) * (-double(Wn - 1) / 2) - double(S) * (-double(Hn - 1) / 2) +
                     double(W - 1) * 512);
    w.y0 = roundWide(double(S) * (-double(Wn - 1) / 2) + double(C) * (-double(Hn - 1) / 2) +
                     double(H - 1) * 512);
    w.rowX = -S;
    w.rowY = C;
    w.colX = C;
    w.colY = S;
    if (mirror) {
        w.x0 += (Wn - 1) * C;
        w.y0 += (Wn - 1) * S;
        w.colX = -C;
        w.colY = -S;
    }
    w.srcW = W;
    w.srcH = H;
    w.dstW = int(Wn);
    w.dstH = int(Hn);

    // Row start pointers of source and result, gathered once.
    std::vector<const uchar*> srcRows(static_cast<std::size_t>(H));
    for (int y = 0; y < H; ++y) srcRows[std::size_t(y)] = source.constScanLine(y);
    std::vector<uchar*> dstRows(static_cast<std::size_t>(Hn));
    uchar* bits = result.bits();
    for (int y = 0; y < w.dstH; ++y) dstRows[std::size_t(y)] = bits + y * result.bytesPerLine();

    // 24-bit pixels are moved as 4-byte words. The byte after a source pixel is readable
    // except after the last pixel of the last row, unless the row has padding: that row is
    // read from a copy with a spare byte.
    std::vector<uchar> lastRow;
    if (layout == Layout::Bytes3 && source.bytesPerLine() == qsizetype(W) * 3) {
        lastRow.assign(std::size_t(W) * 3 + 1, 0);
        std::memcpy(lastRow.data(), srcRows[std::size_t(H - 1)], std::size_t(W) * 3);
        srcRows[std::size_t(H - 1)] = lastRow.data();
    }

    const std::uint32_t fill = fillValue(source);
    switch (layout) {
        case Layout::Bits1Msb:
            rotateBits<true>(w, srcRows, dstRows, result.bytesPerLine());
            break;
        case Layout::Bits1Lsb:
            rotateBits<false>(w, srcRows, dstRows, result.bytesPerLine());
            break;
        case Layout::Bytes1:
            rotateBytes<1>(w, srcRows, dstRows, fill);
            break;
        case Layout::Bytes2:
            rotateBytes<2>(w, srcRows, dstRows, fill);
            break;
        case Layout::Bytes3:
            rotateBytes<3>(w, srcRows, dstRows, fill);
            break;
        case Layout::Bytes4:
            rotateBytes<4>(w, srcRows, dstRows, fill);
            break;
    }
}

}  // namespace tav
