#include "store/restoreguard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "io/rawfile.h"
#include "store/backgroundthread.h"
#include "tavdef.h"

namespace tav {

namespace {

QString markPath(const QString& folder) {
    return folder + QLatin1Char('/') + QLatin1String(kRestoreMarkName);
}

// The mark reaches the disk before the restore starts (QSaveFile flushes it), so a power cut
// during the restore finds it too.
bool writeMark(const QString& folder) {
    QSaveFile f(markPath(folder));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    return f.commit();
}

// The names in the folder, hidden ones left out (empty when it cannot be listed).
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    ::closedir(dir);
    return names;
}

// Calls use(fd) for each regular file among `names` in the folder, until it returns false.
// Files are opened without blocking (a FIFO named like a page file must not hang the start)
// and never through a symbolic link; sub-folders and other kinds are skipped.
template <typename Use>
void forEachRegularFile(const std::string& folder, const std::vector<std::string>& names, Use use) {
    for (const std::string& n : names) {
        const raw::Fd fd(
            ::open((folder + '/' + n).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && !use(fd.get()))
            return;
    }
}

// How many folders the read-ahead of a restore asks the disk for beyond the one it reads.
constexpr int kFoldersAhead = 1;

// Asks the kernel to read the files ahead (POSIX_FADV_WILLNEED), without waiting for them.
void readAhead(const std::string& folder, const std::vector<std::string>& names) {
    forEachRegularFile(folder, names, [](int fd) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
        return true;
    });
}

// Reads the files through (into the page cache); stops early when asked to.
void readThrough(const std::string& folder, const std::vector<std::string>& names,
                 const std::stop_token& stop) {
    std::vector<char> buffer(1 << 20);
    forEachRegularFile(folder, names, [&](int fd) {
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        return !stop.stop_requested();
    });
}

bool exists(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

}  // namespace

QString moveWorkFolderAside(const QString& workFolder, const QDateTime& now) {
    const QFileInfo fi(workFolder);
    if (!fi.isDir()) return QString();
    const QString base = QDir::cleanPath(fi.absoluteFilePath()) + QLatin1Char('-') +
                         now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; exists(target); ++n) {
        if (n > 1000) return QString();
        target = base + QLatin1Char('-') + QString::number(n);
    }
    if (!QDir().rename(fi.absoluteFilePath(), target)) return QString();
    QFile::remove(markPath(target));
    return target;
}

RestoreGuard::RestoreGuard(const QString& workFolder) : workFolder_(workFolder) {
    if (QFileInfo::exists(markPath(workFolder))) {
        outcome_ = RestoreOutcome::DiedBefore;
        return;
    }
    ensureFolder(workFolder);
    // Without the mark a crash in the restore would repeat at every start: do not try.
    if (!writeMark(workFolder)) {
        outcome_ = RestoreOutcome::Failed;
        return;
    }
    // The restore reads the page folders one after the other, then the photo store, each file
    // waiting for the disk in turn. Asked for ahead, the disk serves them together while the
    // restore works on the ones before. Only a page folder or two are asked for at a time:
    // whatever else the program reads meanwhile (the fonts of its first paints, a picture)
    // waits for the disk behind everything asked for before it, and the window waits with it.
    progress_ = std::make_shared<ReadProgress>();
    readAhead_ = std::jthread([root = QFile::encodeName(workFolder).toStdString(),
                               progress = progress_](std::stop_token stop) {
        yieldToInteractiveThread();
        // Each folder listed once, for both passes.
        std::array<std::vector<std::string>, kPageIndexCount> names;
        auto pageFolder = [&root](int p) { return root + '/' + std::to_string(p); };
        for (int p = 0; p < kPageIndexCount; ++p) names[p] = folderEntries(pageFolder(p));
        const std::string store = root + '/' + kPhotoStoreFolder;
        // Folder p + kFoldersAhead is asked for as folder p is read through; the photo store
        // comes after the last page folder.
        auto askFor = [&](int p) {
            if (p < kPageIndexCount)
                readAhead(pageFolder(p), names[p]);
            else if (p == kPageIndexCount)
                readAhead(store, folderEntries(store));
        };
        for (int p = 0; p < kFoldersAhead; ++p) askFor(p);
        for (int p = 0; p < kPageIndexCount && !stop.stop_requested(); ++p) {
            askFor(p + kFoldersAhead);
            readThrough(pageFolder(p), names[p], stop);
            {
                const std::lock_guard<std::mutex> hold(progress->lock);
                progress->pagesRead = p + 1;
            }
            progress->advanced.notify_all();
        }
        // Whatever happened, nobody waits for this thread any more.
        {
            const std::lock_guard<std::mutex> hold(progress->lock);
            progress->pagesRead = kPageIndexCount;
        }
        progress->advanced.notify_all();
    });
}

bool RestoreGuard::waitForPageFolder(int page, int ms) {
    if (!progress_) return true;
    std::unique_lock<std::mutex> hold(progress_->lock);
    return progress_->advanced.wait_for(hold, std::chrono::milliseconds(ms),
                                        [&] { return progress_->pagesRead > page; });
}

RestoreGuard::~RestoreGuard() = default;  // the read-ahead thread is joined

RestoreResult RestoreGuard::finish(bool restored, const QDateTime& now) {
    if (finished_) return result_;
    finished_ = true;
    if (readAhead_.joinable()) {
        bool allRead = false;
        {
            const std::lock_guard<std::mutex> hold(progress_->lock);
            allRead = progress_->pagesRead >= kPageIndexCount;
        }
        if (allRead && restored && outcome_ == RestoreOutcome::Restored) {
            // The reads are over and the folder stays where it is: the thread only ends now,
            // at its own pace (it yields to this one), holding nothing of the guard.
            readAhead_.detach();
        } else {
            readAhead_.request_stop();  // a restore given up early need not wait for the reads
            readAhead_.join();          // done with the folder before it may move
        }
    }
    if (outcome_ == RestoreOutcome::Restored) {
        if (restored) {
            QFile::remove(markPath(workFolder_));
            return result_;
        }
        outcome_ = RestoreOutcome::Failed;
    }
    result_.outcome = outcome_;
    result_.keptAt = moveWorkFolderAside(workFolder_, now);
    if (!result_.keptAt.isEmpty()) ensureFolder(workFolder_);
    return result_;
}

RestoreResult runGuardedRestore(const QString& workFolder, const std::function<bool()>& restore,
                                const QDateTime& now) {
    RestoreGuard guard(workFolder);
    const bool restored = guard.mayRestore() && restore();
    return guard.finish(restored, now);
}

QString restoreFailureMessage(const RestoreResult& result) {
    if (result.keptAt.isEmpty())
        return QStringLiteral(
            "データ復元中にエラーが発生しました。作業ファイルを移動できなかっ"
            "たため、作業フォルダはそのまま残しています。");
    return QStringLiteral(
               "データ復元中にエラーが発生しました。作業ファイルは次のフォルダに移"
               "して保存し、新しく起動します。\n") +
           QDir::toNativeSeparators(result.keptAt);
}

}  // namespace tav
