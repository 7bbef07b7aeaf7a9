#pragma once
// Private temporary work folders of the headless commands, marked with the process that owns
// them, and the removal of those that a run left behind when it was killed.
//
// A folder is named "tav-headless-<pid>-<start>-XXXXXX" in the temporary folder: <pid> is the
// owning process and <start> its start time (clock ticks after boot, from /proc), so a process
// id that the system has since given to another program is not taken for the owner. The mark
// is part of the name, so a folder is marked from the moment it exists.

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tav {

// Start time of process pid (field 22 of /proc/<pid>/stat); -1 when there is no such process.
long long processStartTime(long long pid);

// The name prefix of this process's folders, "tav-headless-<pid>-<start>-".
QString headlessFolderPrefix();

// Creates a fresh private folder in base (the system's temporary folder when empty), marked
// with this process. Invalid (isValid() false) when it cannot be made.
std::unique_ptr<QTemporaryDir> makeHeadlessWorkFolder(const QString& base = QString());

// Removes, from base (the system's temporary folder when empty), the folders of headless runs
// whose process is gone: only plain folders (not links) owned by this user whose name carries
// the mark; every other entry is left alone. Returns how many folders were removed.
int removeStaleHeadlessFolders(const QString& base = QString());

}  // namespace tav
