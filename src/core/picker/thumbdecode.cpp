// libjpeg is called directly for the header only (its error exit longjmps back into a phase
// function that holds no object with a destructor); the pixels come from decodeJpeg, which
// keeps every failure rule of the photo import (truncated data, scan and memory limits, CMYK).
#include "picker/thumbdecode.h"

#include <QPainter>
#include <QtEndian>
#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
}

#include "imaging/bmp.h"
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

QImage makeThumbnailFromData(const QByteArray& data, PickerKind kind, int side, QString* error) {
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

QImage makeThumbnail(const QString& path, PickerKind kind, int side, QString* error) {
    QByteArray data;
    if (!readJpegFile(path, &data, error)) return {};  // one bounded read, any kind of file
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
