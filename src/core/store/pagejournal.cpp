#include "store/pagejournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "tavdef.h"

namespace tav {

namespace {

constexpr char kJournalHeader[] = "tav page save 1";
constexpr char kJournalEnd[] = "end";
constexpr std::int64_t kMaxJournalBytes = 4096;  // 33 names of at most 8 bytes, and a little

PageSaveFaultHook& faultHook() {
    static PageSaveFaultHook hook;
    return hook;
}

// The journal's text: the header, "move NAME" and "remove NAME" lines, the closing line.
QByteArray journalText(const std::vector<QByteArray>& moves,
                       const std::vector<QByteArray>& removals) {
    QByteArray text = kJournalHeader;
    text += '\n';
    for (const QByteArray& name : moves) text += "move " + name + '\n';
    for (const QByteArray& name : removals) text += "remove " + name + '\n';
    text += kJournalEnd;
    text += '\n';
    return text;
}

// Reads a journal's lists; false unless it is complete (header to closing line) and names only
// files a page folder holds, each once.
bool parseJournal(const QByteArray& text, std::vector<QByteArray>& moves,
                  std::vector<QByteArray>& removals) {
    moves.clear();
    removals.clear();
    if (!text.endsWith('\n')) return false;
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    if (lines.size() < 2 || lines.front() != kJournalHeader || lines.back() != kJournalEnd)
        return false;
    std::vector<QByteArray> seen;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const bool move = line.startsWith("move ");
        if (!move && !line.startsWith("remove ")) return false;
        const QByteArray name = line.mid(move ? 5 : 7);
        if (!isPageFolderFileName(name) || std::find(seen.begin(), seen.end(), name) != seen.end())
            return false;
        seen.push_back(name);
        (move ? moves : removals).push_back(name);
    }
    return true;
}

// Reads the journal in the staging folder; false when there is none that is complete.
bool readJournal(int staging, std::vector<QByteArray>& moves, std::vector<QByteArray>& removals) {
    const raw::Fd fd(
        ::openat(staging, kPendingJournal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kMaxJournalBytes)
        return false;
    QByteArray text(static_cast<qsizetype>(st.st_size), '\0');
    return raw::preadAll(fd.get(), text.data(), text.size(), 0) &&
           parseJournal(text, moves, removals);
}

// Carries out a committed journal: each staged file that is still staged takes its name in the
// folder (the old file of that name removed first, so no file is replaced by the rename: ext4
// would write a file replaced that way back to disk at once), then the removals. Every step may
// be repeated after an interruption. `step` is asked before each; false from it ends the work
// there, as does the first failure (the journal then stays for the next settle).
template <typename Step>
bool finishJournal(int dir, int staging, const std::vector<QByteArray>& moves,
                   const std::vector<QByteArray>& removals, Step step) {
    for (const QByteArray& name : moves) {
        struct stat st {};
        if (::fstatat(staging, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // moved before the interruption
            return false;
        }
        if (!step()) return false;
        if (::unlinkat(dir, name.constData(), 0) != 0 && errno != ENOENT) return false;
        if (::renameat(staging, name.constData(), dir, name.constData()) != 0) return false;
    }
    for (const QByteArray& name : removals) {
        if (!step()) return false;
        if (::unlinkat(dir, name.constData(), 0) != 0 && errno != ENOENT) return false;
    }
    return true;
}

// Removes the staging folder with whatever it holds (plain files only are expected there).
void removeStaging(int dir, int staging) {
    if (::unlinkat(dir, kPendingSaveFolder, AT_REMOVEDIR) == 0) return;
    const int listFd = ::dup(staging);
    if (listFd < 0) return;
    DIR* d = ::fdopendir(listFd);
    if (!d) {
        ::close(listFd);
        return;
    }
    ::rewinddir(d);
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : names)
        if (::unlinkat(staging, name.c_str(), 0) != 0)
            ::unlinkat(staging, name.c_str(), AT_REMOVEDIR);
    ::unlinkat(dir, kPendingSaveFolder, AT_REMOVEDIR);
}

}  // namespace

void setPageSaveFaultHook(PageSaveFaultHook hook) {
    faultHook() = std::move(hook);
}

bool isPageFolderFileName(const QByteArray& name) {
    if (name == kItemFileName) return true;
    if (!name.endsWith(".bmp")) return false;
    QByteArray number = name.left(name.size() - 4);
    if (number.startsWith('t')) number.remove(0, 1);
    if (number.isEmpty() || number.size() > 2 || (number.size() == 2 && number[0] == '0'))
        return false;
    for (char c : number)
        if (c < '0' || c > '9') return false;
    return number.toInt() <= kCacheSlots;
}

bool settlePageFolder(const QString& folder) {
    const QByteArray pending = raw::native(folder) + '/' + kPendingSaveFolder;
    struct stat st {};
    if (::lstat(pending.constData(), &st) != 0) return false;
    const raw::Fd dir = raw::openFolder(folder);
    if (!dir.valid()) return false;
    if (!S_ISDIR(st.st_mode)) {
        ::unlinkat(dir.get(), kPendingSaveFolder, 0);  // not ours: never followed
        return true;
    }
    const raw::Fd staging(
        ::openat(dir.get(), kPendingSaveFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!staging.valid()) return true;
    std::vector<QByteArray> moves, removals;
    if (readJournal(staging.get(), moves, removals)) {
        if (!finishJournal(dir.get(), staging.get(), moves, removals, [] { return true; }))
            return true;  // stays committed; tried again at the next settle
        ::unlinkat(staging.get(), kPendingJournal, 0);
    }
    removeStaging(dir.get(), staging.get());
    return true;
}

PageFolderSave::PageFolderSave(QString folder) : folder_(std::move(folder)) {}

PageFolderSave::~PageFolderSave() {
    if (!committed_ && !stopped_) discard();
}

bool PageFolderSave::step() {
    const PageSaveFaultHook& hook = faultHook();
    if (!hook) return true;
    const SaveStepFault fault = hook(steps_++);
    if (fault == SaveStepFault::stop) stopped_ = true;
    if (fault == SaveStepFault::fail) errno = ENOSPC;
    return fault == SaveStepFault::proceed;
}

bool PageFolderSave::openStaging() {
    if (staging_.valid()) return true;
    if (!dir_.valid()) dir_ = raw::openFolder(folder_);
    if (!dir_.valid() || !step()) return false;
    if (::mkdirat(dir_.get(), kPendingSaveFolder, 0777) != 0) {
        // Left by an earlier save that was interrupted: finish or discard it first, so this
        // save starts from a settled folder.
        if (errno != EEXIST) return false;
        settlePageFolder(folder_);
        if (::mkdirat(dir_.get(), kPendingSaveFolder, 0777) != 0) return false;
    }
    staging_ = raw::Fd(
        ::openat(dir_.get(), kPendingSaveFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return staging_.valid();
}

bool PageFolderSave::stageBytes(const QByteArray& name, const char* data, std::int64_t size,
                                struct stat* written) {
    if (stopped_ || !openStaging()) return false;
    if (!step() && !stopped_) return false;
    raw::Fd fd(::openat(staging_.get(), name.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) return false;
    if (stopped_) {
        raw::writeAll(fd.get(), data, size / 2);  // killed in the middle of the write
        return false;
    }
    bool ok = raw::writeAll(fd.get(), data, size);
    if (written) ok = ::fstat(fd.get(), written) == 0 && ok;
    ok = fd.close() && ok;
    if (!ok) {
        ::unlinkat(staging_.get(), name.constData(), 0);
        return false;
    }
    moves_.push_back(name);
    return true;
}

bool PageFolderSave::stageLink(const QByteArray& name, const QByteArray& source) {
    if (stopped_ || !openStaging() || !step()) return false;
    if (::linkat(AT_FDCWD, source.constData(), staging_.get(), name.constData(), 0) != 0)
        return false;
    moves_.push_back(name);
    return true;
}

void PageFolderSave::stageRemoval(const QByteArray& name) {
    removals_.push_back(name);
}

bool PageFolderSave::commit() {
    if (stopped_) return false;
    if (empty()) return true;
    if (!openStaging()) {
        if (!stopped_) discard();
        return false;
    }
    const QByteArray text = journalText(moves_, removals_);
    const bool go = step();
    if (!go && !stopped_) {
        discard();
        return false;
    }
    {
        raw::Fd fd(::openat(staging_.get(), kPendingJournal,
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (stopped_) {
            if (fd.valid()) raw::writeAll(fd.get(), text.constData(), text.size() - 2);
            return false;
        }
        // One write of a few hundred bytes; its closing line makes the journal complete.
        const bool ok =
            fd.valid() && raw::writeAll(fd.get(), text.constData(), text.size()) && fd.close();
        if (!ok) {
            discard();
            return false;
        }
    }
    committed_ = true;
    const auto hooked = [this] { return step(); };
    if (!finishJournal(dir_.get(), staging_.get(), moves_, removals_, hooked)) return false;
    if (!step()) return false;
    ::unlinkat(staging_.get(), kPendingJournal, 0);
    if (!step()) return false;
    removeStaging(dir_.get(), staging_.get());
    return true;
}

void PageFolderSave::discard() {
    if (!staging_.valid()) return;
    removeStaging(dir_.get(), staging_.get());
    staging_.reset();
}

}  // namespace tav
