#pragma once
// Windows bitmap files: reading 1, 4, 8, 16, 24 and 32 bits per pixel, with and without RLE
// (and bitfields), and writing 24-bit bitmaps. Files are outside input: every header field is
// checked against the file size before anything is allocated.
//
// In-memory format: decoding yields QImage::Format_RGB32 (opaque, 0xFFRRGGBB), the format the
// raster painter draws fastest, for pictures that are drawn on every repaint (thumbnails).
// A caller may ask for Format_BGR888 instead, which is exactly the byte order of a 24-bit
// bitmap row: 24-bit files then decode by copying rows (a file read goes straight into the
// picture), which suits pictures that are mostly loaded and saved and seldom drawn (the
// full-size pictures of the page image cache). Encoding accepts any format; RGB32, ARGB32
// and RGB888 are converted row by row, BGR888 rows are copied as they are.

#include <sys/stat.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

namespace tav {

// Largest picture (in pixels) a bitmap header may announce by default: what one page load may
// hold in all (store/pagebudget.h), since a larger picture could never be shown on a page.
// Larger ones are refused before any allocation.
constexpr qint64 kMaxBmpPixels = 64LL * 1024 * 1024;

// Decodes a bitmap; a null image (and a reason in *error) when the data is not a readable
// bitmap or its header announces more than maxPixels pixels (refused before any pixel memory
// is taken). The result is opaque, in Format_BGR888 when preferred is Format_BGR888 (24-bit
// files by row copies, other depths decoded and converted), else in Format_RGB32.
QImage decodeBmp(const QByteArray& data, QString* error = nullptr,
                 QImage::Format preferred = QImage::Format_RGB32, qint64 maxPixels = kMaxBmpPixels);
QImage decodeBmp(const uchar* data, qsizetype size, QString* error = nullptr,
                 QImage::Format preferred = QImage::Format_RGB32, qint64 maxPixels = kMaxBmpPixels);
QImage readBmpFile(const QString& path, QString* error = nullptr,
                   QImage::Format preferred = QImage::Format_RGB32,
                   qint64 maxPixels = kMaxBmpPixels);
// Reads the bitmap from an open file descriptor (from its current position to the end, only
// as much as the header says is needed). The descriptor stays open.
QImage readBmpFromFd(int fd, QString* error = nullptr,
                     QImage::Format preferred = QImage::Format_RGB32,
                     qint64 maxPixels = kMaxBmpPixels);

// The same for a file open at fd read from its first byte, whose status st the caller already
// has (so the file is not asked for it again). Files up to 1 MiB are read in one call; a
// larger 24-bit file asked for as Format_BGR888 is read in two (headers, then all pixels
// straight into the picture).
// reserve, when given, is asked for the picture's pixel count once the headers are read and
// before any pixel memory is taken; a false answer refuses the bitmap as larger than the
// memory budget allows (budgets shared by reads on several threads).
using PixelReservation = std::function<bool(qint64 pixels)>;
QImage readBmpFromOpenFile(int fd, const struct stat& st, QString* error = nullptr,
                           QImage::Format preferred = QImage::Format_RGB32,
                           qint64 maxPixels = kMaxBmpPixels, const PixelReservation& reserve = {});

// Encodes as an uncompressed 24-bit Windows bitmap (bottom-up, rows padded to 4 bytes).
QByteArray encodeBmp(const QImage& image);
// The same into out (its capacity is reused); false for a null image.
bool encodeBmpInto(const QImage& image, QByteArray& out);
// Writes the file in one go; false on any failure (the file may then be incomplete).
bool writeBmpFile(const QString& path, const QImage& image);

}  // namespace tav
