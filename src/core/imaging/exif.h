#pragma once
// EXIF orientation: reading tag 0x0112 from a JPEG's APP1 "Exif" segment and turning a decoded
// picture upright. The segment is outside input: every offset is checked before it is read.

#include <QImage>
#include <cstddef>

namespace tav {

// True when an APP1 payload is an EXIF segment: "Exif\0\0" followed by a TIFF byte-order mark
// ("II" or "MM"), with room for the TIFF header.
bool isExifPayload(const unsigned char* payload, std::size_t size);

// Orientation (1..8) stored in IFD0 of an APP1 payload that starts with "Exif\0\0" followed by
// a TIFF header ("II" or "MM"). Returns 0 when the payload is no EXIF segment, holds no
// orientation tag, or any offset or value is out of range; callers treat 0 like 1 (upright).
int parseExifOrientation(const unsigned char* payload, std::size_t size);

// Where the JPEG copy of the photo that IFD1 of an APP1 EXIF payload points to lies (tags
// JPEGInterchangeFormat 0x0201 and JPEGInterchangeFormatLength 0x0202): *offset from the start
// of the payload, *length in bytes. False when the payload is no EXIF segment, has no IFD1 or
// no copy, or any offset, entry or the copy itself lies past the end of the payload.
bool parseExifThumbnail(const unsigned char* payload, std::size_t size, std::size_t* offset,
                        std::size_t* length);

// Returns the picture turned and/or mirrored so that a picture stored with EXIF orientation
// 2..8 stands upright; orientations 5..8 swap width and height. Other values (0, 1, out of
// range) return the image unchanged. 32-bit formats are remapped directly; other formats are
// converted to Format_RGB32 (or ARGB32 when they carry alpha) first. A null image on failed
// allocation.
QImage applyExifOrientation(const QImage& image, int orientation);

}  // namespace tav
