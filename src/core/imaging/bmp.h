#pragma once
// Windows bitmap files: reading 1, 4, 8, 16, 24 and 32 bits per pixel, with and without RLE
// (and bitfields), and writing 24-bit bitmaps. Files are outside input: every header field is
// checked against the file size before anything is allocated.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tav {

// Decodes a bitmap; a null image (and a reason in *error) when the data is not a readable
// bitmap. The result is Format_RGB32 or Format_BGR888 (opaque).
QImage decodeBmp(const QByteArray& data, QString* error = nullptr);
QImage readBmpFile(const QString& path, QString* error = nullptr);

// Encodes as an uncompressed 24-bit Windows bitmap (bottom-up, rows padded to 4 bytes).
QByteArray encodeBmp(const QImage& image);
// Writes the file in one go; false on any failure (the file may then be incomplete).
bool writeBmpFile(const QString& path, const QImage& image);

}  // namespace tav
