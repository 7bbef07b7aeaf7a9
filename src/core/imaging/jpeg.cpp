// JPEG through libjpeg-turbo, called directly.
//
// libjpeg reports errors through error_exit, which by default ends the process. Ours records
// the message and longjmps back to the setjmp of the phase that called into libjpeg. So that
// the jump never skips a destructor, the work is split into plain phase functions that hold
// no C++ objects with destructors; everything with a destructor (QImage, QString) is made
// between the phases.
#include "imaging/jpeg.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

#include "imaging/exif.h"
#include "tavdef.h"

namespace tav {

namespace {

// Output layout of Format_RGB32 in memory: B, G, R, 0xFF on little-endian machines.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kRgb32Space = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kRgb32Space = JCS_EXT_XRGB;
#endif

struct ErrorMgr {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void errorExit(j_common_ptr ci) {
    auto* e = reinterpret_cast<ErrorMgr*>(ci->err);
    (*ci->err->format_message)(ci, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings are silent, except the two that mean the data ended early: they end the decode
// like an error, so a truncated photo is reported instead of being padded with grey.
void emitMessage(j_common_ptr ci, int level) {
    if (level >= 0) return;  // trace messages
    const int code = ci->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) errorExit(ci);
    ci->err->num_warnings++;
}

void outputMessage(j_common_ptr) {}

struct ScanGuard {
    jpeg_progress_mgr pub;
    int limit;  // most scans this file may have
};

// Refuses files with more scans than their size allows.
void progressMonitor(j_common_ptr ci) {
    if (!ci->is_decompressor) return;
    const auto* d = reinterpret_cast<j_decompress_ptr>(ci);
    const auto* guard = reinterpret_cast<const ScanGuard*>(ci->progress);
    if (d->input_scan_number > guard->limit) {
        auto* e = reinterpret_cast<ErrorMgr*>(ci->err);
        std::snprintf(e->message, sizeof e->message, "More than %d scans", guard->limit);
        std::longjmp(e->jump, 1);
    }
}

void initErrorMgr(ErrorMgr* e) {
    jpeg_std_error(&e->pub);
    e->pub.error_exit = errorExit;
    e->pub.emit_message = emitMessage;
    e->pub.output_message = outputMessage;
    e->message[0] = '\0';
}

// Exact Round(a * b / 255) for a, b in 0..255 (a * b / 255 never ends in a half).
inline unsigned mul255(unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// A read or write call that made no progress (cannot happen with memory sources and
// destinations, which never suspend); ends the phase instead of looping.
bool stalled(ErrorMgr* e) {
    std::snprintf(e->message, sizeof e->message, "libjpeg made no progress");
    return false;
}

enum class ScaleRule { Fixed, Preview, Full };

struct Decoder {
    jpeg_decompress_struct ci;
    ErrorMgr err;
    ScanGuard progress;
    // Filled by the header phase.
    int imageWidth, imageHeight;
    int outWidth, outHeight;
    int orientation;
    bool cmyk, invertedCmyk;
    qint64 coefficientBytes;  // whole-image coefficient buffers of a multi-scan file, else 0
};

// Header phase: reads the header and the markers, chooses the scale and computes the output
// size. Allocates nothing but libjpeg's own small state.
bool readHeaderPhase(Decoder* d, const unsigned char* data, std::size_t size, ScaleRule rule,
                     int fixedDenom) {
    if (setjmp(d->err.jump)) return false;
    jpeg_create_decompress(&d->ci);
    d->ci.mem->max_memory_to_use = 0;  // set from the output size below, before decoding
    d->progress.pub.progress_monitor = progressMonitor;
    d->progress.limit = kMaxJpegScans;
    d->ci.progress = &d->progress.pub;
    jpeg_mem_src(&d->ci, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&d->ci, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d->ci, TRUE);

    d->imageWidth = static_cast<int>(d->ci.image_width);
    d->imageHeight = static_cast<int>(d->ci.image_height);
    d->orientation = 0;
    for (jpeg_saved_marker_ptr m = d->ci.marker_list; m != nullptr; m = m->next) {
        if (m->marker != JPEG_APP0 + 1) continue;
        const int o = parseExifOrientation(m->data, m->data_length);
        if (o != 0) {
            d->orientation = o;
            break;
        }
    }
    int denom = fixedDenom;
    if (rule == ScaleRule::Preview) denom = jpegPreviewDenom(d->imageWidth, d->imageHeight);
    if (rule == ScaleRule::Full) denom = jpegFullDenom(d->imageWidth, d->imageHeight);
    d->ci.scale_num = 1;
    d->ci.scale_denom = static_cast<unsigned>(denom);
    // The same DCT and upsampling as djpeg's defaults, so quality matches the reference.
    d->ci.dct_method = JDCT_ISLOW;
    d->ci.do_fancy_upsampling = TRUE;
    d->cmyk = d->ci.jpeg_color_space == JCS_CMYK || d->ci.jpeg_color_space == JCS_YCCK;
    d->invertedCmyk = d->cmyk && d->ci.saw_Adobe_marker;
    d->ci.out_color_space = d->cmyk ? JCS_CMYK : kRgb32Space;
    jpeg_calc_output_dimensions(&d->ci);
    d->outWidth = static_cast<int>(d->ci.output_width);
    d->outHeight = static_cast<int>(d->ci.output_height);

    // Blocks of the image (each component padded to whole MCUs, as libjpeg stores them) give
    // the scan limit and, for a multi-scan file, the coefficient buffers it must hold.
    qint64 blocks = 0;
    for (int c = 0; c < d->ci.num_components; ++c) {
        const jpeg_component_info& comp = d->ci.comp_info[c];
        const qint64 h = comp.h_samp_factor, v = comp.v_samp_factor;
        blocks += (qint64(comp.width_in_blocks) + h - 1) / h * h *
                  ((qint64(comp.height_in_blocks) + v - 1) / v * v);
    }
    d->progress.limit = jpegScanLimit(blocks, static_cast<qint64>(size));
    d->coefficientBytes =
        jpeg_has_multiple_scans(&d->ci) ? blocks * DCTSIZE2 * qint64(sizeof(JCOEF)) : 0;
    return true;
}

// Pixel phase: decodes every row straight into the caller's Format_RGB32 buffer.
bool readPixelsPhase(Decoder* d, unsigned char* bits, qsizetype bpl) {
    if (setjmp(d->err.jump)) return false;
    j_decompress_ptr ci = &d->ci;
    jpeg_start_decompress(ci);
    if (static_cast<int>(ci->output_width) != d->outWidth ||
        static_cast<int>(ci->output_height) != d->outHeight) {
        std::snprintf(d->err.message, sizeof d->err.message, "Output size changed");
        return false;
    }
    const unsigned height = ci->output_height;
    if (!d->cmyk) {
        JSAMPROW rows[16];
        while (ci->output_scanline < height) {
            const unsigned first = ci->output_scanline;
            const unsigned n = height - first < 16 ? height - first : 16;
            for (unsigned i = 0; i < n; ++i) rows[i] = bits + qsizetype(first + i) * bpl;
            if (jpeg_read_scanlines(ci, rows, n) == 0) return stalled(&d->err);
        }
    } else {
        const unsigned width = ci->output_width;
        JSAMPARRAY buf =
            (*ci->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(ci), JPOOL_IMAGE, width * 4, 1);
        const bool inverted = d->invertedCmyk;
        while (ci->output_scanline < height) {
            const unsigned y = ci->output_scanline;
            if (jpeg_read_scanlines(ci, buf, 1) != 1) return stalled(&d->err);
            const unsigned char* s = buf[0];
            auto* out = reinterpret_cast<quint32*>(bits + qsizetype(y) * bpl);
            for (unsigned x = 0; x < width; ++x, s += 4) {
                unsigned c = s[0], m = s[1], yy = s[2], k = s[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                out[x] = 0xFF000000u | (mul255(c, k) << 16) | (mul255(m, k) << 8) | mul255(yy, k);
            }
        }
    }
    jpeg_finish_decompress(ci);
    return true;
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

QImage decodeWithRule(const QByteArray& data, ScaleRule rule, int denom, bool applyOrientation,
                      QString* error) {
    if (data.isEmpty()) {
        setError(error, QStringLiteral("Empty JPEG data"));
        return {};
    }
    if (denom != 1 && denom != 2 && denom != 4 && denom != 8) {
        setError(error, QStringLiteral("Unsupported scale 1/%1").arg(denom));
        return {};
    }
    Decoder d;
    std::memset(&d, 0, sizeof d);
    initErrorMgr(&d.err);
    d.ci.err = &d.err.pub;

    QImage image;
    bool ok = readHeaderPhase(&d, reinterpret_cast<const unsigned char*>(data.constData()),
                              static_cast<std::size_t>(data.size()), rule, denom);
    if (ok) {
        const qint64 source = qint64(d.imageWidth) * d.imageHeight;
        const qint64 output = qint64(d.outWidth) * d.outHeight;
        if (source > kMaxSourcePixels || output > kMaxDecodePixels || output <= 0) {
            std::snprintf(d.err.message, sizeof d.err.message, "Image too large (%d x %d)",
                          d.imageWidth, d.imageHeight);
            ok = false;
        } else if (output * 4 + d.coefficientBytes > kJpegDecodeBudgetBytes) {
            std::snprintf(d.err.message, sizeof d.err.message,
                          "Image needs more memory than a photo may take (%d x %d)", d.imageWidth,
                          d.imageHeight);
            ok = false;
        } else {
            // libjpeg may use what the budget leaves beside the decoded picture (its
            // coefficient buffers, computed above, fit in it).
            d.ci.mem->max_memory_to_use = static_cast<long>(kJpegDecodeBudgetBytes - output * 4);
        }
    }
    if (ok) {
        image = QImage(d.outWidth, d.outHeight, QImage::Format_RGB32);
        if (image.isNull()) {
            std::snprintf(d.err.message, sizeof d.err.message, "Out of memory");
            ok = false;
        }
    }
    if (ok) ok = readPixelsPhase(&d, image.bits(), image.bytesPerLine());
    jpeg_destroy_decompress(&d.ci);
    if (!ok) {
        setError(error, QString::fromLatin1(d.err.message));
        return {};
    }
    if (applyOrientation && d.orientation >= 2) {
        image = applyExifOrientation(image, d.orientation);
        if (image.isNull()) setError(error, QStringLiteral("Out of memory"));
    }
    return image;
}

struct Encoder {
    jpeg_compress_struct ci;
    ErrorMgr err;
    unsigned char* out;
    unsigned long outSize;
};

bool encodePhase(Encoder* e, const unsigned char* bits, qsizetype bpl, int width, int height,
                 bool gray, int quality) {
    if (setjmp(e->err.jump)) return false;
    jpeg_create_compress(&e->ci);
    jpeg_mem_dest(&e->ci, &e->out, &e->outSize);
    e->ci.image_width = static_cast<JDIMENSION>(width);
    e->ci.image_height = static_cast<JDIMENSION>(height);
    e->ci.input_components = gray ? 1 : 4;
    e->ci.in_color_space = gray ? JCS_GRAYSCALE : kRgb32Space;
    jpeg_set_defaults(&e->ci);  // YCbCr 4:2:0 (or grayscale), islow DCT, JFIF header
    jpeg_set_quality(&e->ci, quality, TRUE);
    jpeg_start_compress(&e->ci, TRUE);
    JSAMPROW rows[16];
    const unsigned h = static_cast<unsigned>(height);
    while (e->ci.next_scanline < h) {
        const unsigned first = e->ci.next_scanline;
        const unsigned n = h - first < 16 ? h - first : 16;
        for (unsigned i = 0; i < n; ++i)
            rows[i] = const_cast<unsigned char*>(bits + qsizetype(first + i) * bpl);
        if (jpeg_write_scanlines(&e->ci, rows, n) == 0) return stalled(&e->err);
    }
    jpeg_finish_compress(&e->ci);
    return true;
}

}  // namespace

int jpegPreviewDenom(int width, int height) {
    const qint64 m = (qint64(width) + height) / 2;
    if (m > 8 * kJpegPreviewBase) return 8;
    if (m > 4 * kJpegPreviewBase) return 4;
    if (m > 2 * kJpegPreviewBase) return 2;
    return 1;
}

int jpegFullDenom(int width, int height) {
    return qint64(width) + height > kJpegFullLimit ? 2 : 1;
}

int jpegScanLimit(qint64 blocks, qint64 fileBytes) {
    if (blocks <= 0) return kMaxJpegScans;
    const qint64 bySize = std::max<qint64>(kJpegScanWork / blocks, kMinJpegScanLimit);
    const qint64 byContent = kJpegScanPassesPerByte * std::max<qint64>(fileBytes, 0) / blocks;
    return static_cast<int>(std::clamp<qint64>(std::min(bySize, byContent), 1, kMaxJpegScans));
}

QImage decodeJpeg(const QByteArray& data, int denom, bool applyOrientation, QString* error) {
    return decodeWithRule(data, ScaleRule::Fixed, denom, applyOrientation, error);
}

QImage LoadJpegPreviewData(const QByteArray& data, QString* error) {
    return decodeWithRule(data, ScaleRule::Preview, 1, true, error);
}

QImage LoadJpegFullData(const QByteArray& data, QString* error) {
    return decodeWithRule(data, ScaleRule::Full, 1, true, error);
}

bool readJpegFile(const QString& path, QByteArray* data, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    const qint64 size = file.size();
    if (size <= 0 || size > kMaxJpegFileBytes) {
        setError(error,
                 size <= 0 ? QStringLiteral("Empty file") : QStringLiteral("File too large"));
        return false;
    }
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (file.read(bytes.data(), size) != size) {
        setError(error, QStringLiteral("Short read"));
        return false;
    }
    *data = std::move(bytes);
    return true;
}

QImage LoadJpegPreview(const QString& path, QString* error) {
    QByteArray data;
    if (!readJpegFile(path, &data, error)) return {};
    return LoadJpegPreviewData(data, error);
}

QImage LoadJpegFull(const QString& path, QString* error) {
    QByteArray data;
    if (!readJpegFile(path, &data, error)) return {};
    return LoadJpegFullData(data, error);
}

QByteArray encodeJpeg(const QImage& image, int quality, QString* error) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || image.width() > 65500 ||
        image.height() > 65500) {
        setError(error, QStringLiteral("Image size not encodable"));
        return {};
    }
    const bool gray = image.format() == QImage::Format_Grayscale8;
    QImage src = image;
    if (!gray && src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32) {
        src = src.convertToFormat(QImage::Format_RGB32);
        if (src.isNull()) {
            setError(error, QStringLiteral("Out of memory"));
            return {};
        }
    }
    Encoder e;
    std::memset(&e, 0, sizeof e);
    initErrorMgr(&e.err);
    e.ci.err = &e.err.pub;
    const bool ok = encodePhase(&e, src.constBits(), src.bytesPerLine(), src.width(), src.height(),
                                gray, qBound(1, quality, 100));
    jpeg_destroy_compress(&e.ci);
    QByteArray result;
    if (ok) result = QByteArray(reinterpret_cast<const char*>(e.out), qsizetype(e.outSize));
    std::free(e.out);
    if (!ok) setError(error, QString::fromLatin1(e.err.message));
    return result;
}

bool saveJpeg(const QString& path, const QImage& image, int quality, QString* error) {
    const QByteArray bytes = encodeJpeg(image, quality, error);
    if (bytes.isEmpty()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

}  // namespace tav
