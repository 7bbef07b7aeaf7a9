// Shrinking of pictures: nearest neighbour for thumbnails, area averaging for the cached
// pictures. The smooth path runs on every photo import, so it is separable, works on whole
// rows (one vertical accumulation per destination row, then one horizontal pass) and uses
// SSE2 on four channels at once where available.
#include "imaging/downscale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tav {

namespace {

// Source pixels that a destination pixel covers along one axis, with their shares.
struct Span {
    int start;
    int count;
    int weights;  // index of the first weight in the table
};

// Destination pixel i of m covers source interval [i n / m, (i + 1) n / m); source pixel j
// covers [j, j + 1). Measured in units of 1 / m both are integers, so every overlap is exact;
// the share of j in i is overlap / n.
void buildSpans(int n, int m, std::vector<Span>& spans, std::vector<float>& weights) {
    spans.resize(std::size_t(m));
    weights.clear();
    weights.reserve(std::size_t(m) * std::size_t(n / m + 2));
    const std::int64_t N = n, M = m;
    for (int i = 0; i < m; ++i) {
        const std::int64_t lo = i * N, hi = (i + 1) * N;  // in units of 1/m
        const int first = int(lo / M);
        const int last = int((hi - 1) / M);  // last source pixel with a part in [lo, hi)
        Span& s = spans[std::size_t(i)];
        s.start = first;
        s.count = last - first + 1;
        s.weights = int(weights.size());
        for (int j = first; j <= last; ++j) {
            const std::int64_t a = std::max<std::int64_t>(lo, j * M);
            const std::int64_t b = std::min<std::int64_t>(hi, (j + 1) * M);
            weights.push_back(float(double(b - a) / double(N)));
        }
    }
}

void shrinkNearest(const QImage& src, QImage& dst) {
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    // The source pixel under the centre of each destination pixel.
    std::vector<int> xs(static_cast<std::size_t>(dw));
    for (int x = 0; x < dw; ++x)
        xs[std::size_t(x)] = int((2 * std::int64_t(x) + 1) * sw / (2 * std::int64_t(dw)));
    for (int y = 0; y < dh; ++y) {
        const int sy = int((2 * std::int64_t(y) + 1) * sh / (2 * std::int64_t(dh)));
        const auto* s = reinterpret_cast<const std::uint32_t*>(src.constScanLine(sy));
        auto* d = reinterpret_cast<std::uint32_t*>(dst.scanLine(y));
        for (int x = 0; x < dw; ++x) d[x] = s[xs[std::size_t(x)]];
    }
}

#if defined(__SSE2__)

// acc (4 floats per pixel) = w * row, or += w * row.
template <bool kFirst>
void accumulateRow(float* acc, const std::uint8_t* row, int pixels, float w) {
    const __m128 wv = _mm_set1_ps(w);
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= pixels; x += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
        const __m128i lo = _mm_unpacklo_epi8(px, zero);
        const __m128i hi = _mm_unpackhi_epi8(px, zero);
        __m128 f[4] = {_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)),
                       _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)),
                       _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)),
                       _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero))};
        for (int k = 0; k < 4; ++k) {
            float* a = acc + 4 * (x + k);
            const __m128 v = _mm_mul_ps(f[k], wv);
            _mm_storeu_ps(a, kFirst ? v : _mm_add_ps(_mm_loadu_ps(a), v));
        }
    }
    for (; x < pixels; ++x) {
        const __m128i px = _mm_cvtsi32_si128(*reinterpret_cast<const int*>(row + 4 * x));
        const __m128 f = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(px, zero), zero));
        float* a = acc + 4 * x;
        const __m128 v = _mm_mul_ps(f, wv);
        _mm_storeu_ps(a, kFirst ? v : _mm_add_ps(_mm_loadu_ps(a), v));
    }
}

// Horizontal pass over one accumulated row; rounds to nearest (halves to even, the default
// SSE rounding mode) and saturates to 0..255.
void reduceRow(const float* acc, std::uint32_t* out, const std::vector<Span>& spans,
               const float* weights) {
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        const float* a = acc + 4 * s.start;
        const float* w = weights + s.weights;
        __m128 sum = _mm_mul_ps(_mm_loadu_ps(a), _mm_set1_ps(w[0]));
        for (int k = 1; k < s.count; ++k)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(a + 4 * k), _mm_set1_ps(w[k])));
        const __m128i v = _mm_cvtps_epi32(sum);
        const __m128i p16 = _mm_packs_epi32(v, v);
        out[i] = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(p16, p16)));
    }
}

#else

template <bool kFirst>
void accumulateRow(float* acc, const std::uint8_t* row, int pixels, float w) {
    for (int i = 0; i < 4 * pixels; ++i) acc[i] = (kFirst ? 0.0f : acc[i]) + w * float(row[i]);
}

void reduceRow(const float* acc, std::uint32_t* out, const std::vector<Span>& spans,
               const float* weights) {
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        std::uint8_t px[4];
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < s.count; ++k)
                sum += acc[4 * (s.start + k) + c] * weights[s.weights + k];
            const float r = std::nearbyint(sum);
            px[c] = std::uint8_t(r < 0.0f ? 0.0f : (r > 255.0f ? 255.0f : r));
        }
        std::memcpy(&out[i], px, 4);
    }
}

#endif

void shrinkSmooth(const QImage& src, QImage& dst) {
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    std::vector<Span> xSpans, ySpans;
    std::vector<float> xWeights, yWeights;
    buildSpans(sw, dw, xSpans, xWeights);
    buildSpans(sh, dh, ySpans, yWeights);
    std::vector<float> acc(static_cast<std::size_t>(sw) * 4);
    for (int y = 0; y < dh; ++y) {
        const Span& s = ySpans[std::size_t(y)];
        accumulateRow<true>(acc.data(), src.constScanLine(s.start), sw,
                            yWeights[std::size_t(s.weights)]);
        for (int k = 1; k < s.count; ++k)
            accumulateRow<false>(acc.data(), src.constScanLine(s.start + k), sw,
                                 yWeights[std::size_t(s.weights + k)]);
        reduceRow(acc.data(), reinterpret_cast<std::uint32_t*>(dst.scanLine(y)), xSpans,
                  xWeights.data());
    }
}

}  // namespace

void downscaleBitmap(QImage& image, int limit, bool fast) {
    if (image.width() == 0 || image.height() == 0) return;
    const int longer = image.width() > image.height() ? image.width() : image.height();
    const float scale = static_cast<float>(limit) / static_cast<float>(longer);
    if (scale >= 1.0f) return;
    // Trunc of side x scale, the product taken exactly (in double) from the single-precision
    // scale: so 1484 at limit 1480 gives 1479, because the single scale lies just below
    // 1480 / 1484. A side that would vanish keeps one pixel, so a long thin picture still
    // has a thumbnail.
    const int w = std::max(1, static_cast<int>(double(image.width()) * double(scale)));
    const int h = std::max(1, static_cast<int>(double(image.height()) * double(scale)));
    const QImage src = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    QImage dst(w, h, QImage::Format_RGB32);
    if (src.isNull() || dst.isNull()) return;  // out of memory: leave the picture as it is
    if (fast) {
        shrinkNearest(src, dst);
    } else {
        shrinkSmooth(src, dst);
    }
    image = dst;
}

}  // namespace tav
