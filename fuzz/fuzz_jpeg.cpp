// Fuzz target: the JPEG decoder on arbitrary bytes, at every scale and with both scale rules,
// EXIF orientation applied. Any crash, sanitizer report, leak or exit is a finding; a null
// image is the expected answer to most inputs.
#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "imaging/jpeg.h"

namespace {

// Reads the first and last pixel, so a decoded image that is wrongly sized would be noticed
// by the address sanitizer.
void touch(const QImage& img) {
    if (img.isNull()) return;
    volatile QRgb a = img.pixel(0, 0);
    volatile QRgb b = img.pixel(img.width() - 1, img.height() - 1);
    (void)a;
    (void)b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int denom : {1, 2, 4, 8}) touch(tav::decodeJpeg(bytes, denom, true));
    touch(tav::LoadJpegPreviewData(bytes));
    touch(tav::LoadJpegFullData(bytes));
    return 0;
}
