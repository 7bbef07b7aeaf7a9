/*
 * Saves a book type's display name as a line of text and reads it back, checking it against the
 * table in both directions.
 */
#include "book/booktypefile.h"

#include <QFile>
#include <QSaveFile>

#include "book/booktype.h"

namespace tav {

namespace {
QString filePath(const QString& workFolder) {
    return workFolder + QLatin1Char('/') + QLatin1String(kBookTypeFileName);
}
// A name longer than any display name is not ours; reading stops there.
constexpr qint64 kLongestLine = 64;
}  // namespace

bool writeBookTypeFile(const QString& workFolder, const QString& displayName) {
    if (!findBookType(displayName)) return false;
    QSaveFile f(filePath(workFolder));
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray line = displayName.toUtf8() + '\n';
    if (f.write(line) != line.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

QString readBookTypeFile(const QString& workFolder) {
    const QString basic = QString::fromUtf8(kBookTypes[0].name);
    QFile f(filePath(workFolder));
    if (!f.open(QIODevice::ReadOnly)) return basic;
    // One byte more than the limit is requested, so that a file of exactly 64 bytes can be told
    // from a longer one.
    const QByteArray bytes = f.read(kLongestLine + 1);
    if (bytes.size() > kLongestLine) return basic;
    QByteArray line = bytes;
    // The newline is optional, but only that one byte is dropped: a name ending in "\r\n" keeps
    // its "\r", matches no type and gives Basic.
    if (line.endsWith('\n')) line.chop(1);
    const QString name = QString::fromUtf8(line);
    return findBookType(name) ? name : basic;
}

}  // namespace tav
