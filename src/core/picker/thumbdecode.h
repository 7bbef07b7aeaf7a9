#pragma once
// Thumbnails of the folder browser: one photo file turned into a picture that fits 84 x 84,
// upright, made with libjpeg's scaled decoding so that a 12-megapixel photo is read at 1/8.
// Every file is outside input: a corrupt, truncated or huge file gives a null picture (the
// browser then shows the placeholder), never a crash or a long stall.

#include <QByteArray>
#include <QImage>
#include <QString>

#include "picker/pickerrules.h"

namespace tav {

// Largest photo (full pixel count) the browser makes a thumbnail of. Beyond it even a scaled
// decode needs hundreds of megabytes (progressive JPEGs hold every coefficient), times the
// number of worker threads; such files get the placeholder.
constexpr qint64 kMaxThumbSourcePixels = 100'000'000;

// Largest libjpeg scale denominator (1, 2, 4 or 8) whose output still covers `side` pixels
// on the longer side of a width x height photo.
int thumbDecodeDenom(int width, int height, int side);

// Width and height from a JPEG's header, read with libjpeg without decoding any pixel; false
// when the data is no readable JPEG header.
bool jpegHeaderSize(const QByteArray& data, int* width, int* height);

// The thumbnail of a JPEG (data) or bitmap file: scaled to fit side x side keeping its
// proportions (at least 1 pixel each way), EXIF orientation applied, Format_RGB32. Null with
// a reason in *error when the file cannot be decoded or is larger than kMaxThumbSourcePixels.
QImage makeThumbnailFromData(const QByteArray& data, PickerKind kind, int side = kPickerThumbSide,
                             QString* error = nullptr);
QImage makeThumbnail(const QString& path, PickerKind kind, int side = kPickerThumbSide,
                     QString* error = nullptr);

// Scales a picture to fit side x side keeping its proportions (smooth).
QImage fitThumbnail(const QImage& image, int side);

// What the browser shows for a photo whose thumbnail cannot be made: side x side, a grey
// square with a dark frame and a cross.
QImage thumbnailPlaceholder(int side = kPickerThumbSide);

}  // namespace tav
