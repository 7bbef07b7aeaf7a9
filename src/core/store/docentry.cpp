#include "store/docentry.h"

#include "store/cp932.h"

namespace tav {

bool isPlainEntryName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".")) return false;
    if (name.contains(QLatin1String(".."))) return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.isNull())
            return false;
    return true;
}

std::optional<QByteArray> encodeEntryName(const QString& name) {
    bool ok = true;
    QByteArray bytes = toCp932(name, &ok);
    if (!ok) return std::nullopt;
    return bytes;
}

std::optional<QString> decodeEntryName(const QByteArray& bytes) {
    // Valid CP932 decodes to a name that encodes back to the same bytes; anything else (an
    // invalid sequence, decoded as U+FFFD) is not a name this program wrote.
    QString name = fromCp932(bytes);
    bool ok = true;
    if (toCp932(name, &ok) != bytes || !ok) return std::nullopt;
    return name;
}

}  // namespace tav
