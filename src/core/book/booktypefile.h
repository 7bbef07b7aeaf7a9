#pragma once
// The book type of the work folder. The document file carries the type, but the work folder
// alone did not, so work restored after a crash came back as "Basic" with every page at the
// wrong size. A small file in the work folder keeps the display name; it is rewritten whenever
// the type changes and read by the restore.

#include <QString>

namespace tav {

// File name inside the work folder.
inline constexpr char kBookTypeFileName[] = "booktype.dat";

// Writes the display name (UTF-8, one line) into the work folder, replacing the file at once
// (a crash leaves the old or the new name, never half of one). False when it cannot be
// written or the name is not one of the eight types.
bool writeBookTypeFile(const QString& workFolder, const QString& displayName);

// The display name kept in the work folder; "Basic" when the file is missing, unreadable or
// names no book type.
QString readBookTypeFile(const QString& workFolder);

}  // namespace tav
