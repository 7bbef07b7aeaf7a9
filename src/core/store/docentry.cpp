#include "store/docentry.h"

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
    QByteArray out;
    for (QChar c : name) {
        if (c.unicode() >= 0x80) return std::nullopt;
        out.append(static_cast<char>(c.unicode()));
    }
    return out;
}

std::optional<QString> decodeEntryName(const QByteArray& bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    return QString::fromLatin1(bytes);
}

}  // namespace tav
