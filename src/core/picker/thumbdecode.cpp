// libjpeg is called directly for the header only (its error exit longjmps back into a phase
// function that holds no object with a destructor); the pixels come from decodeJpeg, which
// keeps every failure rule of the photo import (truncated data, scan and memory limits, CMYK).
#include "picker/thumbdecode.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <jpeglib.h>
}

#include "imaging/bmp.h"
#include "imaging/exif.h"
#include "imaging/jpeg.h"

namespace tav {

namespace {

struct HeaderErr {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void headerErrorExit(j_common_ptr ci) {
    std::longjmp(reinterpret_cast<HeaderErr*>(ci->err)->jump, 1);
}
void headerSilent(j_common_ptr, int) {}
void headerNoOutput(j_common_ptr) {}

bool headerPhase(jpeg_decompress_struct* ci, HeaderErr* err, const unsigned char* data,
                 std::size_t size, int* w, int* h) {
    if (setjmp(err->jump)) return false;
    jpeg_create_decompress(ci);
    jpeg_mem_src(ci, data, static_cast<unsigned long>(size));
    jpeg_read_header(ci, TRUE);
    *w = static_cast<int>(ci->image_width);
    *h = static_cast<int>(ci->image_height);
    return true;
}

// Width and height a bitmap header announces (BITMAPINFOHEADER and later, or the OS/2 core
// header); false when the data is too short to tell.
bool bmpHeaderSize(const QByteArray& data, qint64* w, qint64* h) {
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M') return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const quint32 headerSize = qFromLittleEndian<quint32>(p + 14);
    if (headerSize == 12) {
        *w = qFromLittleEndian<quint16>(p + 18);
        *h = qFromLittleEndian<quint16>(p + 20);
    } else {
        *w = qAbs(qint64(qFromLittleEndian<qint32>(p + 18)));
        *h = qAbs(qint64(qFromLittleEndian<qint32>(p + 22)));
    }
    return true;
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

}  // namespace

bool findExifThumbnail(const QByteArray& data, ExifThumbnailSpan* span) {
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    qsizetype at = 2;
    // The EXIF segment comes among the application segments before the frame header.
    while (at + 4 <= n) {
        if (p[at] != 0xFF) return false;
        const uchar marker = p[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9 ||
            (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
             marker != 0xCC))
            return false;  // scan, end or frame header: no EXIF segment before it
        const qsizetype len = qFromBigEndian<quint16>(p + at + 2);
        if (len < 2 || at + 2 + len > n) return false;
        const uchar* payload = p + at + 4;
        const qsizetype size = len - 2;
        if (marker == 0xE1 && isExifPayload(payload, std::size_t(size))) {
            std::size_t off = 0, length = 0;
            if (!parseExifThumbnail(payload, std::size_t(size), &off, &length)) return false;
            span->offset = (payload - p) + qsizetype(off);
            span->length = qsizetype(length);
            span->orientation = parseExifOrientation(payload, std::size_t(size));
            return true;
        }
        at += 2 + len;
    }
    return false;
}

QImage thumbnailFromExif(const QByteArray& data, bool fileEndsWithEoi, int side) {
    ExifThumbnailSpan span;
    int w = 0, h = 0, tw = 0, th = 0;
    if (!fileEndsWithEoi || !findExifThumbnail(data, &span) || !jpegHeaderSize(data, &w, &h) ||
        qint64(w) * h > kMaxThumbSourcePixels)
        return {};
    const QByteArray embedded = data.mid(span.offset, span.length);
    if (!jpegHeaderSize(embedded, &tw, &th) || std::max(tw, th) < side) return {};
    // The copy must have the photo's proportions to within one of its pixels.
    if (std::abs(qint64(th) * w - qint64(tw) * h) > std::max(w, h)) return {};
    QImage image = decodeJpeg(embedded, thumbDecodeDenom(tw, th, side), false);
    if (image.isNull()) return {};
    if (span.orientation >= 2) image = applyExifOrientation(image, span.orientation);
    return fitThumbnail(image, side);
}

int thumbDecodeDenom(int width, int height, int side) {
    const int longer = width > height ? width : height;
    for (int d : {8, 4, 2}) {
        if ((longer + d - 1) / d >= side) return d;
    }
    return 1;
}

bool jpegHeaderSize(const QByteArray& data, int* width, int* height) {
    if (data.isEmpty()) return false;
    jpeg_decompress_struct ci;
    HeaderErr err;
    std::memset(&ci, 0, sizeof ci);
    ci.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = headerErrorExit;
    err.pub.emit_message = headerSilent;
    err.pub.output_message = headerNoOutput;
    const bool ok = headerPhase(&ci, &err, reinterpret_cast<const unsigned char*>(data.constData()),
                                static_cast<std::size_t>(data.size()), width, height);
    jpeg_destroy_decompress(&ci);
    return ok && *width > 0 && *height > 0;
}

QImage fitThumbnail(const QImage& image, int side) {
    if (image.isNull()) return {};
    QImage out = image;
    if (image.width() > side || image.height() > side) {
        const QSize target =
            image.size().scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1});
        out = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (out.format() != QImage::Format_RGB32) out = out.convertToFormat(QImage::Format_RGB32);
    return out;
}

namespace {

QImage thumbnailFromWholeFile(const QByteArray& data, PickerKind kind, int side, QString* error) {
    if (kind == PickerKind::Jpeg) {
        int w = 0, h = 0;
        if (!jpegHeaderSize(data, &w, &h)) {
            setError(error, QStringLiteral("Not a readable JPEG"));
            return {};
        }
        if (qint64(w) * h > kMaxThumbSourcePixels) {
            setError(error, QStringLiteral("Image too large (%1 x %2)").arg(w).arg(h));
            return {};
        }
        const QImage decoded = decodeJpeg(data, thumbDecodeDenom(w, h, side), true, error);
        return fitThumbnail(decoded, side);
    }
    if (kind == PickerKind::Bitmap) {
        qint64 w = 0, h = 0;
        if (!bmpHeaderSize(data, &w, &h)) {
            setError(error, QStringLiteral("Not a readable bitmap"));
            return {};
        }
        if (w * h > kMaxThumbSourcePixels) {
            setError(error, QStringLiteral("Image too large (%1 x %2)").arg(w).arg(h));
            return {};
        }
        return fitThumbnail(decodeBmp(data, error), side);
    }
    setError(error, QStringLiteral("No image kind"));
    return {};
}

bool endsWithEoi(const QByteArray& data) {
    return data.size() >= 2 && uchar(data[data.size() - 2]) == 0xFF &&
           uchar(data[data.size() - 1]) == 0xD9;
}

}  // namespace

QImage makeThumbnailFromData(const QByteArray& data, PickerKind kind, int side, QString* error) {
    if (kind == PickerKind::Jpeg) {
        const QImage fromExif = thumbnailFromExif(data, endsWithEoi(data), side);
        if (!fromExif.isNull()) return fromExif;
    }
    return thumbnailFromWholeFile(data, kind, side, error);
}

QImage makeThumbnail(const QString& path, PickerKind kind, int side, QString* error) {
    if (kind != PickerKind::Jpeg) {
        QByteArray data;
        if (!readJpegFile(path, &data, error)) return {};  // one bounded read, any kind of file
        return thumbnailFromWholeFile(data, kind, side, error);
    }
    // A JPEG: its beginning and its last two bytes first, for the EXIF thumbnail; the rest
    // only when that copy cannot be used.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        setError(error, file.errorString());
        return {};
    }
    const qint64 size = file.size();
    if (size <= 0 || size > kMaxJpegFileBytes) {
        setError(error,
                 size <= 0 ? QStringLiteral("Empty file") : QStringLiteral("File too large"));
        return {};
    }
    const qint64 head = std::min(size, kThumbProbeBytes);
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (file.read(data.data(), head) != head) {
        setError(error, QStringLiteral("Short read"));
        return {};
    }
    if (head < size) {
        char tail[2] = {};
        const bool eoi = file.seek(size - 2) && file.read(tail, 2) == 2 && uchar(tail[0]) == 0xFF &&
                         uchar(tail[1]) == 0xD9;
        const QByteArray first =
            QByteArray::fromRawData(data.constData(), static_cast<qsizetype>(head));
        const QImage fromExif = thumbnailFromExif(first, eoi, side);
        if (!fromExif.isNull()) return fromExif;
        // A photo too large for a thumbnail is refused before the rest of it is read.
        int w = 0, h = 0;
        const bool sized = jpegHeaderSize(first, &w, &h);
        if (sized && qint64(w) * h > kMaxThumbSourcePixels) {
            setError(error, QStringLiteral("Image too large (%1 x %2)").arg(w).arg(h));
            return {};
        }
        if (!file.seek(head) || file.read(data.data() + head, size - head) != size - head) {
            setError(error, QStringLiteral("Short read"));
            return {};
        }
        // The frame header was in the first read, and every EXIF segment before it: the copy
        // was already tried, the photo itself is decoded.
        if (sized) return thumbnailFromWholeFile(data, kind, side, error);
    }
    // The whole file: its copy again where the first read ended before the frame header.
    return makeThumbnailFromData(data, kind, side, error);
}

QImage thumbnailPlaceholder(int side) {
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(qRgb(224, 224, 224));
    QPainter p(&img);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, side - 1, side - 1);
    p.drawLine(side / 4, side / 4, side - 1 - side / 4, side - 1 - side / 4);
    p.drawLine(side - 1 - side / 4, side / 4, side / 4, side - 1 - side / 4);
    return img;
}

}  // namespace tav
