#pragma once
// File names as the document file carries them: CP932 bytes, and only plain file names.

#include <QByteArray>
#include <QString>
#include <optional>

namespace tav {

// A name that may be written into a folder: not empty, not "." or "..", no "..", no path
// separator (/ or \) and no drive colon.
bool isPlainEntryName(const QString& name);

// CP932 bytes of a name; nothing when a character cannot be represented.
std::optional<QByteArray> encodeEntryName(const QString& name);
// The name of CP932 bytes; nothing when the bytes are not valid CP932.
std::optional<QString> decodeEntryName(const QByteArray& bytes);

}  // namespace tav
