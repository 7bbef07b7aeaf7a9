#pragma once
// Restoring the work folder at start-up without ever losing it or getting stuck on it.
//
// While a restore runs, a mark file sits in the work folder. A restore that fails, and a mark
// found at start (the previous start died during its restore, for instance on a picture that
// crashes the decoder), make the work folder move aside under a dated name next to it; the
// program then starts with a fresh, empty work folder. The old folder is never deleted, so the
// user's unsaved work stays on disk, and a restore that crashes cannot repeat at every start.

#include <QDateTime>
#include <QString>
#include <functional>

namespace tav {

// File name of the mark inside the work folder.
inline constexpr char kRestoreMarkName[] = "restoring.mark";

enum class RestoreOutcome {
    Restored,    // restore() succeeded; the mark is gone
    Failed,      // restore() reported a failure
    DiedBefore,  // a mark was left by a start that died during its restore; restore() not run
};

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::Restored;
    // Where the work folder was moved (Failed, DiedBefore); empty when it could not be moved,
    // in which case it stays where it is, untouched apart from the mark.
    QString keptAt;
};

// Runs restore() guarded by the mark. When it fails or a stale mark is found, the work folder
// is moved aside (moveWorkFolderAside with `now`) and an empty one made in its place; the
// caller then starts with an empty book. The work folder is created when missing. While
// restore() runs, the files of the page folders and of the photo store are asked of the disk
// ahead (a thread that only gives the kernel read-ahead hints), so they arrive together.
RestoreResult runGuardedRestore(const QString& workFolder, const std::function<bool()>& restore,
                                const QDateTime& now = QDateTime::currentDateTime());

// Renames the work folder to "<folder>-yyyyMMdd-HHmmss" beside it ("-2", "-3", ... appended
// when that name is taken) and returns the new path; the mark is removed from the moved
// folder. Empty when the folder does not exist or cannot be renamed.
QString moveWorkFolderAside(const QString& workFolder, const QDateTime& now);

// The message shown after a failed or interrupted restore: where the work was kept (or that
// it could not be moved).
QString restoreFailureMessage(const RestoreResult& result);

}  // namespace tav
