#pragma once
// Thumbnails of the folder browser: one photo file turned into a picture that fits 84 x 84,
// upright, made with libjpeg's scaled decoding so that a 12-megapixel photo is read at 1/8.
// Every file is outside input: a corrupt, truncated or huge file gives a null picture (the
// browser then shows the placeholder), never a crash or a long stall.
//
// Camera files carry a small copy of the photo in their EXIF segment (IFD1, usually 160 x 120).
// Where it is large enough for the browser, has the photo's proportions (so it is neither
// letterboxed nor left over from before a crop or turn) and decodes cleanly, and the file ends
// as a JPEG ends, the thumbnail is made from that copy: the file's first few dozen kilobytes
// are read instead of all of it and a few thousand pixels decoded instead of millions.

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

// Bytes read first from a JPEG file: enough for the EXIF segment (at most 64 KiB) and the
// frame header after it.
constexpr qint64 kThumbProbeBytes = 160 * 1024;

// Where the EXIF thumbnail (IFD1's JPEGInterchangeFormat) lies in `data`, a JPEG file or its
// beginning, and the photo's EXIF orientation (0 when none). False when there is none or any
// offset or length is out of range of `data`.
struct ExifThumbnailSpan {
    qsizetype offset = 0;
    qsizetype length = 0;
    int orientation = 0;
};
bool findExifThumbnail(const QByteArray& data, ExifThumbnailSpan* span);

// The thumbnail from a JPEG's EXIF thumbnail (data: the file or its first kThumbProbeBytes;
// fileEndsWithEoi: the file's last two bytes are the end marker FF D9), fitted and upright as
// makeThumbnailFromData gives it; null when that copy cannot be used.
QImage thumbnailFromExif(const QByteArray& data, bool fileEndsWithEoi, int side);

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
