#pragma once
// EXIF orientation: reading tag 0x0112 from a JPEG's APP1 "Exif" segment and turning a decoded
// picture upright. The segment is outside input: every offset is checked before it is read.

#include <QImage>
#include <cstddef>

namespace tav {

// Orientation (1..8) stored in IFD0 of an APP1 payload that starts with "Exif\0\0" followed by
// a TIFF header ("II" or "MM"). Returns 0 when the payload is no EXIF segment, holds no
// orientation tag, or any offset or value is out of range; callers treat 0 like 1 (upright).
int parseExifOrientation(const unsigned char* payload, std::size_t size);

// Returns the picture turned and/or mirrored so that a picture stored with EXIF orientation
// 2..8 stands upright; orientations 5..8 swap width and height. Other values (0, 1, out of
// range) return the image unchanged. 32-bit formats are remapped directly; other formats are
// converted to Format_RGB32 (or ARGB32 when they carry alpha) first. A null image on failed
// allocation.
QImage applyExifOrientation(const QImage& image, int orientation);

}  // namespace tav
