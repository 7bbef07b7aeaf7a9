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
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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

// The guard of a restore that runs in steps (from an event loop): made before the first step,
// finished after the last. Made, it checks for a mark left by an earlier start, writes its own
// mark (on the disk before the first step) and starts reading ahead: a thread asks the disk
// for every file of the page folders and of the photo store at once (kernel read-ahead hints,
// so they arrive together), then reads the page folders through in page order, so that the
// restore can wait for a page's files without blocking on the disk. The work folder is
// created when missing.
class RestoreGuard {
  public:
    explicit RestoreGuard(const QString& workFolder);
    ~RestoreGuard();
    RestoreGuard(const RestoreGuard&) = delete;
    RestoreGuard& operator=(const RestoreGuard&) = delete;

    // Whether the restore may run: no mark of an earlier start was found and the mark was
    // written. When false the restore must not run at all (a crash in it would repeat at
    // every start); finish() then keeps the folder aside.
    bool mayRestore() const { return outcome_ == RestoreOutcome::Restored; }
    // After the last step (restored: the restore succeeded; not looked at when the restore was
    // not allowed to run): the mark is removed, or the work folder is moved aside
    // (moveWorkFolderAside with `now`) and an empty one made in its place. A second call
    // returns the first one's result.
    RestoreResult finish(bool restored, const QDateTime& now = QDateTime::currentDateTime());
    // Whether the files of page folder `page` (0..16) have been read from the disk by the
    // read-ahead thread, waiting at most `ms` milliseconds for them; true at once when there
    // is no read-ahead. A restore that waits for this before it loads a page does not stall
    // on the disk: the page's files are in memory then.
    bool waitForPageFolder(int page, int ms);

  private:
    QString workFolder_;
    RestoreOutcome outcome_ = RestoreOutcome::Restored;
    // Page folders the read-ahead thread has read through (0..17), with what waits for them.
    struct ReadProgress {
        std::mutex lock;
        std::condition_variable advanced;
        int pagesRead = 0;
    };
    std::shared_ptr<ReadProgress> progress_;
    std::jthread readAhead_;
    bool finished_ = false;
    RestoreResult result_;
};

// Runs restore() guarded by the mark (a RestoreGuard around one call). When it fails or a stale
// mark is found, the work folder is moved aside (moveWorkFolderAside with `now`) and an empty one
// made in its place; the caller then starts with an empty book.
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
