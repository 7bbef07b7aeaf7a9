// JPEG through libjpeg-turbo. (Being written.)
#include "imaging/jpeg.h"

namespace tav {

QImage decodeJpeg(const QByteArray&, int, bool, QString* error) {
    if (error) *error = QStringLiteral("not implemented");
    return {};
}
QImage LoadJpegPreview(const QString&, QString* error) { return decodeJpeg({}, 1, true, error); }
QImage LoadJpegPreviewData(const QByteArray& d, QString* error) { return decodeJpeg(d, 1, true, error); }
QImage LoadJpegFull(const QString&, QString* error) { return decodeJpeg({}, 1, true, error); }
QByteArray encodeJpeg(const QImage&, int, QString*) { return {}; }
bool saveJpeg(const QString&, const QImage&, int, QString*) { return false; }

}  // namespace tav
