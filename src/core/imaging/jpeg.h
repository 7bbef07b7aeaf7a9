#pragma once
// JPEG decoding and encoding through libjpeg-turbo. Corrupt or hostile files end in an error
// return, never in an exit or a crash; pixel counts are checked after the header is read and
// before any allocation.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tav {

// Largest number of pixels a decode may produce (after scaling).
constexpr qint64 kMaxDecodePixels = 120'000'000;

// Decodes a JPEG at 1/denom scale (denom 1, 2, 4 or 8). With applyOrientation the EXIF
// orientation (1..8) is applied after the scaled decode, so the result stands upright.
// Grayscale, CMYK and Adobe (inverted) CMYK decode to RGB. Null image on failure.
QImage decodeJpeg(const QByteArray& data, int denom, bool applyOrientation,
                  QString* error = nullptr);

// Preview decode for the photo list and page cache: 1/8 when the mean side (w + h) / 2
// exceeds 8 x 160, 1/4 above 4 x 160, 1/2 above 2 x 160, else full size. EXIF applied.
QImage LoadJpegPreview(const QString& path, QString* error = nullptr);
QImage LoadJpegPreviewData(const QByteArray& data, QString* error = nullptr);
// Full decode for the stored copy: half size when width + height exceeds 4096. EXIF applied.
QImage LoadJpegFull(const QString& path, QString* error = nullptr);

// Encodes at the given quality (90 for stored photos), without orientation tag.
QByteArray encodeJpeg(const QImage& image, int quality = 90, QString* error = nullptr);
bool saveJpeg(const QString& path, const QImage& image, int quality = 90,
              QString* error = nullptr);

}  // namespace tav
