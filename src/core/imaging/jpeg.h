#pragma once
// JPEG decoding and encoding through libjpeg-turbo. Corrupt or hostile files end in an error
// return, never in an exit or a crash; pixel counts are checked after the header is read and
// before any allocation.
//
// Failure rules of the decoder:
// - anything libjpeg reports as an error (bad markers, bad Huffman tables, unsupported
//   colour conversion, ...) fails the decode;
// - data that ends early fails too: libjpeg would pad a truncated file with grey rows and
//   only warn ("Premature end of JPEG file", "premature end of data segment"); such a photo
//   is reported as broken rather than imported half grey. Other warnings (for example
//   extraneous bytes before a marker, common in camera files) are ignored;
// - an image whose decoded size exceeds kMaxDecodePixels, or whose full size exceeds
//   kMaxSourcePixels, is refused right after the header, before any pixel buffer exists;
// - memory: one decode may take at most kJpegDecodeBudgetBytes for the decoded picture and
//   libjpeg's working memory together. A progressive (or multi-scan) file keeps the DCT
//   coefficients of the whole image while its scans arrive, 128 bytes per 8 x 8 block of
//   each component, whatever the decode scale; that need is computed from the header and a
//   file that cannot fit beside its decoded picture is refused before anything is allocated.
//   libjpeg's own limit (max_memory_to_use) is set to what the budget leaves beside the
//   decoded picture, so it can never take more;
// - scans: a file with more scans than jpegScanLimit allows is refused while it is read
//   (the progress monitor, as libjpeg-turbo's djpeg -maxscans and TurboJPEG's scan limit do).
//   Each scan is one pass over the blocks of the image, whatever the few bytes it may take,
//   so the passes a file may cost are bounded by its size in bytes (kJpegScanPassesPerByte)
//   and by kJpegScanWork, and the scans by kMaxJpegScans (the limit of libjpeg-turbo's own
//   fuzz targets; its encoder writes 6 scans for greyscale, 10 for colour, 18 for CMYK): a
//   file of many near-empty scans costs what its bytes are worth, not what its header
//   claims.
//
// Decoded images are Format_RGB32 (opaque), whatever the file's colour space: grayscale,
// YCbCr, RGB, CMYK and YCCK. CMYK is turned into RGB as R = (255 - C)(255 - K) / 255 (and
// likewise for G, B); files with an Adobe marker store inverted CMYK and are read as such.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tav {

// Largest number of pixels a decode may produce (after scaling).
constexpr qint64 kMaxDecodePixels = 120'000'000;
// Largest number of pixels of the full image a file may declare, whatever the scale.
constexpr qint64 kMaxSourcePixels = 4 * kMaxDecodePixels;
// Largest number of scans of a multi-scan file, whatever its size.
constexpr int kMaxJpegScans = 100;
// Fewest scans the size rule allows a file of any size.
constexpr int kMinJpegScanLimit = 16;
// Block passes one decode may spend on scans: scans x 8 x 8 blocks of all components.
constexpr qint64 kJpegScanWork = 64LL * 1024 * 1024;
// Block passes per byte of the file. A photo spends several bytes on every block (a
// 6000 x 4000 photo at quality 90 about 9), so its scans are never near this; even a
// progressive picture of one flat colour, at about a bit per block, is allowed 16 scans.
constexpr qint64 kJpegScanPassesPerByte = 128;
// Memory of one decode: the decoded picture plus libjpeg's working memory.
constexpr qint64 kJpegDecodeBudgetBytes = 384LL * 1024 * 1024;
// Largest JPEG file read from disk.
constexpr qint64 kMaxJpegFileBytes = 512LL * 1024 * 1024;

// Decodes a JPEG at 1/denom scale (denom 1, 2, 4 or 8; the result's sides are the full
// sides divided by denom, rounded up). With applyOrientation the EXIF orientation (1..8)
// is applied after the scaled decode, so the result stands upright. Null image (and a reason
// in *error) on failure.
QImage decodeJpeg(const QByteArray& data, int denom, bool applyOrientation,
                  QString* error = nullptr);

// Decode scale of LoadJpegPreview for a full image of width x height pixels: m = (w + h) / 2;
// 8 when m > 8 x 160, 4 when m > 4 x 160, 2 when m > 2 x 160, else 1. So the decoded mean side
// stays at least 160 pixels unless the file itself is smaller.
int jpegPreviewDenom(int width, int height);
// Decode scale of LoadJpegFull: 2 when width + height > 4096, else 1.
int jpegFullDenom(int width, int height);
// Most scans a file of fileBytes bytes with `blocks` 8 x 8 blocks (all components together)
// may have: the smaller of kJpegScanWork / blocks (at least kMinJpegScanLimit) and
// kJpegScanPassesPerByte x fileBytes / blocks, within 1 .. kMaxJpegScans.
int jpegScanLimit(qint64 blocks, qint64 fileBytes);

// Preview decode for the photo list and page cache (scale by jpegPreviewDenom), EXIF applied.
QImage LoadJpegPreview(const QString& path, QString* error = nullptr);
QImage LoadJpegPreviewData(const QByteArray& data, QString* error = nullptr);
// Full decode for the stored copy and printing (scale by jpegFullDenom), EXIF applied.
QImage LoadJpegFull(const QString& path, QString* error = nullptr);
QImage LoadJpegFullData(const QByteArray& data, QString* error = nullptr);

// Reads a whole file (at most kMaxJpegFileBytes) in one read; false with a reason on failure.
bool readJpegFile(const QString& path, QByteArray* data, QString* error = nullptr);

// Encodes like cjpeg's defaults: baseline, 4:2:0 chroma, islow DCT, standard Huffman tables,
// JFIF header and no EXIF (so no orientation: the stored copy is already upright). Quality
// 1..100 (90 for stored photos). Format_Grayscale8 images are written as one-component
// grayscale; every other format is written as YCbCr from its RGB32 form. Empty on failure.
QByteArray encodeJpeg(const QImage& image, int quality = 90, QString* error = nullptr);
// encodeJpeg, then writes the file atomically (a failure leaves no half-written file).
bool saveJpeg(const QString& path, const QImage& image, int quality = 90, QString* error = nullptr);

}  // namespace tav
