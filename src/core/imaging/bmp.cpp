// Windows bitmap reading and writing. (Being written.)
#include "imaging/bmp.h"

#include <QBuffer>
#include <QFile>

namespace tav {

QImage decodeBmp(const QByteArray& data, QString* error) {
    QImage img;
    if (!img.loadFromData(data, "BMP") && error) *error = QStringLiteral("not a bitmap");
    return img;
}
QImage readBmpFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return {};
    }
    return decodeBmp(f.readAll(), error);
}
QByteArray encodeBmp(const QImage& image) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&b, "BMP");
    return out;
}
bool writeBmpFile(const QString& path, const QImage& image) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray d = encodeBmp(image);
    return f.write(d) == d.size();
}

}  // namespace tav
