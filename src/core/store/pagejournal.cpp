#include "store/pagejournal.h"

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

QByteArray stagedName(const QByteArray& name) {
    return name + kStagedSuffix;
}

// A journal's lists: the staged files ("move NAME") and the removals ("remove NAME") between
// the header and the closing line. closed tells whether the closing line is there; an open
// journal is read up to its last whole line (it grows a line at a time). False when it is not
// one of ours or names anything but the files a page folder holds, none both moved and removed.
bool parseJournal(const QByteArray& text, std::vector<QByteArray>& moves,
                  std::vector<QByteArray>& removals, bool& closed) {
    moves.clear();
    removals.clear();
    closed = false;
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();  // empty after a final newline, else a line cut short
    if (lines.isEmpty() || lines.front() != kJournalHeader) return false;
    std::vector<QByteArray> seen;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line == kJournalEnd && i + 1 == lines.size()) {
            closed = true;
            break;
        }
        const bool move = line.startsWith("move ");
        if (!move && !line.startsWith("remove ")) return false;
        const QByteArray name = line.mid(move ? 5 : 7);
        if (!isPageFolderFileName(name)) return false;
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            // Listed twice (earlier journals noted a name again after a link that could not
            // be made): the same move, once.
            if (move && std::find(moves.begin(), moves.end(), name) != moves.end()) continue;
            return false;
        }
        seen.push_back(name);
        (move ? moves : removals).push_back(name);
    }
    return true;
}

// Carries out a closed journal: each staged file that is still staged takes its name (the old
// file of that name removed first, so no file is replaced by the rename: ext4 would write a
// file replaced that way back to disk at once), then the removals. Every step may be repeated
// after an interruption. `step` is asked before each; false from it ends the work there, as
// does the first failure (the journal then stays for the next settle).
template <typename Step>
bool finishJournal(int dir, const std::vector<QByteArray>& moves,
                   const std::vector<QByteArray>& removals, Step step) {
    for (const QByteArray& name : moves) {
        const QByteArray staged = stagedName(name);
        struct stat st {};
        if (::fstatat(dir, staged.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // moved before the interruption
            return false;
        }
        if (!step()) return false;
        if (::unlinkat(dir, name.constData(), 0) != 0 && errno != ENOENT) return false;
        if (::renameat(dir, staged.constData(), dir, name.constData()) != 0) return false;
    }
    for (const QByteArray& name : removals) {
        if (!step()) return false;
        if (::unlinkat(dir, name.constData(), 0) != 0 && errno != ENOENT) return false;
    }
    return true;
}

void removeStaged(int dir, const std::vector<QByteArray>& moves) {
    for (const QByteArray& name : moves) ::unlinkat(dir, stagedName(name).constData(), 0);
}

// Every name a staged file of a page folder may have.
std::vector<QByteArray> everyFolderFileName() {
    std::vector<QByteArray> names{kItemFileName};
    for (int n = 0; n <= kCacheSlots; ++n)
        for (const char* prefix : {"", "t"})
            names.push_back(prefix + QByteArray::number(n) + ".bmp");
    return names;
}

}  // namespace

void setPageSaveFaultHook(PageSaveFaultHook hook) {
    faultHook() = std::move(hook);
}

bool isPageFolderFileName(const QByteArray& name) {
    static const std::vector<QByteArray> names = everyFolderFileName();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool settlePageFolder(const QString& folder) {
    const QByteArray path = raw::native(folder) + '/' + kPageJournal;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return false;
    const raw::Fd dir = raw::openFolder(folder);
    if (!dir.valid()) return false;
    std::vector<QByteArray> moves, removals;
    bool closed = false;
    QByteArray text;
    if (S_ISREG(st.st_mode) && st.st_size <= kMaxJournalBytes) {
        const raw::Fd fd(
            ::openat(dir.get(), kPageJournal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        text.resize(static_cast<qsizetype>(st.st_size));
        if (!fd.valid() || !raw::preadAll(fd.get(), text.data(), text.size(), 0)) text.clear();
    }
    if (parseJournal(text, moves, removals, closed) && closed) {
        if (!finishJournal(dir.get(), moves, removals, [] { return true; }))
            return true;  // stays committed; tried again at the next settle
    } else {
        // Not committed: whatever was staged goes (every name a staged file may have, as an
        // unreadable journal does not say which).
        removeStaged(dir.get(), everyFolderFileName());
    }
    ::unlinkat(dir.get(), kPageJournal, 0);  // a link or anything else of that name: not followed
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

bool PageFolderSave::openJournal() {
    if (journal_.valid()) return true;
    if (!dir_.valid()) dir_ = raw::openFolder(folder_);
    if (!dir_.valid() || !step()) return false;
    const auto create = [&] {
        return raw::Fd(::openat(dir_.get(), kPageJournal,
                                O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                                0666));
    };
    journal_ = create();
    if (!journal_.valid() && errno == EEXIST) {
        // Left by an earlier save that was interrupted: finish or undo it first, so this save
        // starts from a settled folder.
        settlePageFolder(folder_);
        journal_ = create();
    }
    if (!journal_.valid()) return false;
    journalMade_ = true;
    const QByteArray header = QByteArray(kJournalHeader) + '\n';
    return raw::writeAll(journal_.get(), header.constData(), header.size());
}

bool PageFolderSave::stageBytes(const QByteArray& name, const char* data, std::int64_t size,
                                struct stat* written) {
    if (stopped_ || !openJournal()) return false;
    if (!step() && !stopped_) return false;
    moves_.push_back(name);
    const QByteArray staged = stagedName(name);
    ::unlinkat(dir_.get(), staged.constData(), 0);  // a leftover never takes the new bytes
    raw::Fd fd(::openat(dir_.get(), staged.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) return false;
    if (stopped_) {
        raw::writeAll(fd.get(), data, size / 2);  // killed in the middle of the write
        return false;
    }
    bool ok = raw::writeAll(fd.get(), data, size);
    if (written) ok = ::fstat(fd.get(), written) == 0 && ok;
    return fd.close() && ok;
}

bool PageFolderSave::stageLink(const QByteArray& name, const QByteArray& source) {
    if (stopped_ || !openJournal() || !step()) return false;
    const QByteArray staged = stagedName(name);
    ::unlinkat(dir_.get(), staged.constData(), 0);
    // Not linked: the caller writes the bytes instead.
    if (::linkat(AT_FDCWD, source.constData(), dir_.get(), staged.constData(), 0) != 0)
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
    if (!openJournal()) {
        if (!stopped_) discard();
        return false;
    }
    // The moves and removals in one write with the closing line, which makes the journal
    // complete: until then an open journal is undone whatever it lists.
    QByteArray closing;
    for (const QByteArray& name : moves_) closing += "move " + name + '\n';
    for (const QByteArray& name : removals_) closing += "remove " + name + '\n';
    closing += kJournalEnd;
    closing += '\n';
    const bool go = step();
    if (stopped_) {
        raw::writeAll(journal_.get(), closing.constData(), closing.size() - 2);
        return false;
    }
    if (!go || !raw::writeAll(journal_.get(), closing.constData(), closing.size()) ||
        !journal_.close()) {
        discard();
        return false;
    }
    committed_ = true;
    if (!finishJournal(dir_.get(), moves_, removals_, [this] { return step(); })) return false;
    if (!step()) return false;
    ::unlinkat(dir_.get(), kPageJournal, 0);
    return true;
}

void PageFolderSave::discard() {
    // Only a journal this save made goes (one it found may be a committed one still to finish).
    if (!journalMade_) return;
    journalMade_ = false;
    journal_.reset();
    removeStaged(dir_.get(), moves_);
    ::unlinkat(dir_.get(), kPageJournal, 0);
    moves_.clear();
}

}  // namespace tav
