#pragma once
// Turning a bitmap by any angle in tenths of a degree (counter-clockwise as seen with y
// downwards), optionally mirrored left to right and grown to the turned picture's bounding
// box. Nearest-neighbour sampling in 10-bit fixed point, integer arithmetic only in the pixel
// loop. Used for turned photos on the print page bitmap.

#include <QImage>
#include <stdexcept>

namespace tav {

// Raised by RotateBitmap: "Bitmap Size Error" for an empty source, "Illegal Bitmap" for a
// pixel format it does not handle, "Out of memory" when the result cannot be allocated.
class ERotateError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Returns a new bitmap: the source turned counter-clockwise by angle / 10 degrees (any int;
// normalised to 0..3600), mirrored left to right when mirror is set, and sized to the turned
// picture's bounding box when grow is set (the source's size otherwise). The result has the
// source's format and palette; pixels that no source pixel covers get the format's fill:
//   Format_Mono, Format_MonoLSB ............. bit 1, whatever the palette
//   Format_Indexed8 .......................... the palette index of the greatest
//                                              blue x 65536 + green x 256 + red (last on ties)
//   Format_Grayscale8 ........................ 255 (the greatest of its implicit grey ramp)
//   Format_RGB555, Format_RGB16 ............. 0xFFFF
//   Format_RGB888, Format_BGR888 ............. white
//   Format_RGB32, Format_ARGB32 .............. the word 0x00FFFFFF
//   Format_ARGB32_Premultiplied .............. 0 (0x00FFFFFF is no valid premultiplied pixel)
// Other formats raise "Illegal Bitmap" (convert them first).
QImage RotateBitmap(const QImage& source, int angle, bool mirror, bool grow);

// The same into result: its memory is reused when it already has the turned picture's size and
// the source's format and shares its pixels with no other image (so turning picture after
// picture of one size does not fault in new pages each time); otherwise a new one is made.
// Every pixel is written, so what result held before does not matter.
void RotateBitmapInto(const QImage& source, int angle, bool mirror, bool grow, QImage& result);

}  // namespace tav
