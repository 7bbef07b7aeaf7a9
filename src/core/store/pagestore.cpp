// Page store: every page index in a folder of its own in the work folder ("0".."16"), with
// its item file "tav.dat" and the bitmap pairs n.bmp / tn.bmp of its pictures; the undo
// snapshot in the same layout below "undo". Also the deletion of the work folder.
//
// Reading bitmaps: a file that still holds the encoding of a picture the cache had before the
// load is not read again; that picture is taken (it is what decoding would give).
//
// Writing bitmaps: a picture is encoded only when no file already holds its bytes. The page
// image cache's ledger remembers, per file, the cacheKey of the picture whose encoding it
// holds and the file's stamp (device, inode, size, mtime). A save skips a file that already
// holds the slot's picture, hard-links another file holding it (the undo snapshot of a page
// just loaded costs no encoding and no data copy), and otherwise encodes into one buffer and
// writes it in one go. Whatever changes is written as new files, staged and put in place all
// together (pagejournal.h), so no file is ever written into: a hard link never aliases a file
// that changes later, and a kill never leaves a folder whose files belong to different saves.
//
// Deleting: file-descriptor relative (openat / unlinkat with O_NOFOLLOW), so a symbolic link
// is removed as a link and never traversed, and nothing outside the work folder is touched.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColorSpace>
#include <QFile>
#include <QHashFunctions>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "document/form2.h"
#include "imaging/bmp.h"
#include "imaging/parallel.h"
#include "io/rawfile.h"
#include "store/itemfile.h"
#include "store/pagebudget.h"
#include "store/pagejournal.h"

namespace tav {

namespace {

const QString kBusyText = QStringLiteral("ページ処理中");
constexpr int kMaxDeleteDepth = 128;

FileStamp stampFromStat(const struct stat& st) {
    FileStamp s;
    if (!S_ISREG(st.st_mode)) return s;
    s.dev = static_cast<quint64>(st.st_dev);
    s.ino = static_cast<quint64>(st.st_ino);
    s.size = static_cast<qint64>(st.st_size);
    s.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

// Stamp of a regular file (not followed through a symbolic link); invalid when none.
FileStamp stampOf(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return {};
    return stampFromStat(st);
}

bool isDirectory(const QString& path) {
    struct stat st {};
    return ::stat(raw::native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileExists(const QString& path) {
    struct stat st {};
    return ::stat(raw::native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool makeFolder(const QString& path) {
    if (isDirectory(path)) return true;
    return ::mkdir(raw::native(path).constData(), 0777) == 0 || isDirectory(path);
}

QString slotName(int n, bool thumb) {
    return WorkLayout::pageBitmapName(n, thumb);
}

// What the ledger records for a file staged by a save, once the save has put it in place.
struct LedgerNote {
    QString path;
    qint64 key = 0;      // the picture's cacheKey; 0 for the item file
    QByteArray content;  // the item file's bytes
    FileStamp stamp;     // the staged file's: a move keeps device, inode, size and mtime
};

void applyNotes(BitmapFileLedger& ledger, const std::vector<LedgerNote>& notes) {
    for (const LedgerNote& n : notes) {
        if (n.key)
            ledger.note(n.path, n.key, n.stamp);
        else
            ledger.noteContent(n.path, n.content, n.stamp);
    }
}

// Stages picture as the folder's file `name` unless that file already holds it; see the
// comment at the top. False when it cannot be staged.
bool stageBitmap(BitmapFileLedger& ledger, PageFolderSave& save, const QString& folder,
                 const QString& name, const QImage& picture, std::vector<LedgerNote>& notes) {
    const qint64 key = picture.cacheKey();
    const QString path = WorkLayout::child(folder, name);
    const FileStamp current = stampOf(raw::native(path));
    FileStamp recorded;
    if (ledger.keyOf(path, &recorded) == key && current == recorded) return true;

    // Another file holding the same picture: link it under this name.
    const QStringList holders = ledger.pathsWith(key);
    for (const QString& other : holders) {
        if (other == path) continue;
        const QByteArray source = raw::native(other);
        FileStamp otherStamp;
        ledger.keyOf(other, &otherStamp);
        if (!(stampOf(source) == otherStamp)) {
            ledger.forget(other);
            continue;
        }
        // Already a name of that file (the snapshot of a page visited before): nothing to do.
        if (current == otherStamp) {
            ledger.note(path, key, otherStamp);
            return true;
        }
        // A link keeps the file's stamp, so the source's stamp is the staged file's.
        if (save.stageLink(raw::native(name), source)) {
            notes.push_back({path, key, {}, otherStamp});
            return true;
        }
        // Linking not possible here (file system, permissions): encode instead. A full disk
        // or an interrupted save ends the save.
        if (save.stopped() || errno == ENOSPC || errno == EDQUOT) return false;
        break;
    }

    thread_local QByteArray bytes;
    bool ok = encodeBmpInto(picture, bytes);
    struct stat st {};
    ok = ok && save.stageBytes(raw::native(name), bytes.constData(), bytes.size(), &st);
    if (bytes.capacity() > (16 << 20)) bytes = QByteArray();
    if (ok) notes.push_back({path, key, {}, stampFromStat(st)});
    return ok;
}

// Pictures (n.bmp) are held as Format_BGR888, the byte order of the files' rows, so a load
// reads them without converting; they are only sized, printed and saved. Thumbnails (tn.bmp),
// drawn on every repaint, are held as Format_RGB32, the format the painter draws fastest.
QImage::Format decodedFormat(bool thumb) {
    return thumb ? QImage::Format_RGB32 : QImage::Format_BGR888;
}

// A picture in memory may stand for the decoding of a file that holds its encoding when
// decoding that file would give the same pixels back in a format its slot kind may hold:
// RGB32 for thumbnails; BGR888 (what a load gives) or RGB32 (as added) for pictures.
bool sameAsDecoded(const QImage& img, bool thumb) {
    const bool format =
        img.format() == decodedFormat(thumb) || (!thumb && img.format() == QImage::Format_RGB32);
    return format && img.devicePixelRatio() == 1.0 && !img.colorSpace().isValid();
}

// What reading the bitmap of one slot gave.
struct SlotRead {
    QString path;
    int n = 0;
    bool thumb = false;
    bool held = false;        // one of the pictures held before the load, not read again
    bool missing = false;     // no regular file of that name: the slot stays empty
    bool overBudget = false;  // refused by the budget shared by the reads running at once
    QImage img;               // null when the file could not be read; why says why
    QString why;
    FileStamp stamp;
};

// The held picture (one of those the cache had before the load) whose encoding the file at
// path still holds, as the ledger shows; a null image when none.
QImage heldPicture(const BitmapFileLedger& ledger, const QString& path, bool thumb,
                   const std::vector<QImage>& held) {
    FileStamp recorded;
    if (const qint64 key = ledger.keyOf(path, &recorded)) {
        for (const QImage& img : held)
            if (img.cacheKey() == key && sameAsDecoded(img, thumb) &&
                stampOf(raw::native(path)) == recorded)
                return img;
    }
    return {};
}

// Slot n's (or thumbnail n's) read, with its picture when it is one of the held ones.
SlotRead slotRead(const BitmapFileLedger& ledger, const QString& base,
                  const std::vector<QImage>& held, int n, bool thumb) {
    SlotRead r;
    r.path = base + slotName(n, thumb);
    r.n = n;
    r.thumb = thumb;
    r.img = heldPicture(ledger, r.path, thumb, held);
    r.held = !r.img.isNull();
    return r;
}

// Reads r.path into r; touches nothing shared but the pixel reservation, so it may run on any
// thread. The file is opened without blocking (a FIFO of that name must not stall the load)
// and asked for its status once.
void readSlotFile(SlotRead& r, qint64 maxPixels, const PixelReservation& reserve = {}) {
    const int fd = ::open(raw::native(r.path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int why = errno;
        if (fd >= 0) ::close(fd);
        if (fd >= 0 || why == ENOENT || why == ENOTDIR)
            r.missing = true;
        else
            r.why = QStringLiteral("cannot open");
        return;
    }
    r.img = readBmpFromOpenFile(fd, st, &r.why, decodedFormat(r.thumb), maxPixels, reserve);
    ::close(fd);
    r.stamp = stampFromStat(st);
}

// The 16 pictures, then the 16 thumbnails of a page folder (base ends with '/'), each taken
// from the held pictures or read from its file. The files are read and decoded at once over
// the processor's cores; their pixels are reserved from one budget of a page load first, so
// reads running side by side never hold more than a page load may (a read refused there is
// marked overBudget).
std::vector<SlotRead> readSlotsAtOnce(const BitmapFileLedger& ledger, const QString& base,
                                      const std::vector<QImage>& held,
                                      const TForm2::ThumbnailDecoded& decoded) {
    std::vector<SlotRead> reads;
    std::vector<SlotRead*> toRead;
    reads.reserve(2 * kCacheSlots);
    for (bool thumb : {false, true})
        for (int n = 1; n <= kCacheSlots; ++n) {
            SlotRead& r = reads.emplace_back(slotRead(ledger, base, held, n, thumb));
            if (!r.held) toRead.push_back(&r);
        }
    std::atomic<qint64> left{kPageLoadPixelBudget};
    forEachIndex(static_cast<int>(toRead.size()), [&](int i) {
        SlotRead& r = *toRead[static_cast<std::size_t>(i)];
        const PageLoadBudget whole;
        readSlotFile(r, whole.allowance(r.thumb), [&](qint64 pixels) {
            qint64 now = left.load();
            while (pixels <= now)
                if (left.compare_exchange_weak(now, now - pixels)) return true;
            r.overBudget = true;
            return false;
        });
        if (r.thumb && decoded && !r.img.isNull() && !r.overBudget) decoded(r.n, r.img);
    });
    return reads;
}

// The same one file after the other, each refused before it is decoded when it exceeds what
// is left of the budget, up to the first that cannot be read: what a load does when the files
// together exceed the budget, so the slot named in the message is the one a load in turn meets.
std::vector<SlotRead> readSlotsInTurn(const BitmapFileLedger& ledger, const QString& base,
                                      const std::vector<QImage>& held) {
    std::vector<SlotRead> reads;
    PageLoadBudget budget;
    for (bool thumb : {false, true})
        for (int n = 1; n <= kCacheSlots; ++n) {
            SlotRead& r = reads.emplace_back(slotRead(ledger, base, held, n, thumb));
            if (!r.held) readSlotFile(r, budget.allowance(thumb));
            if (r.missing) continue;
            if (r.img.isNull() || !budget.charge(thumb, r.img.width(), r.img.height()))
                return reads;
        }
    return reads;
}

// Stages the item file of a page folder unless the ledger shows that it already holds these
// bytes (a page left without an edit, a snapshot taken again of an unchanged page).
bool stageItemFile(BitmapFileLedger& ledger, PageFolderSave& save, const QString& folder,
                   const std::vector<TItemStatus>& items, int n, std::vector<LedgerNote>& notes) {
    if (n < 0 || static_cast<std::size_t>(n) >= items.size()) return false;
    const QByteArray bytes = encodeItemFile(items, n);
    const QString path = WorkLayout::itemFileIn(folder);
    FileStamp recorded;
    if (ledger.recordedWith(path, bytes, &recorded) && stampOf(raw::native(path)) == recorded)
        return true;
    struct stat st {};
    if (!save.stageBytes(kItemFileName, bytes.constData(), bytes.size(), &st)) return false;
    notes.push_back({path, 0, bytes, stampFromStat(st)});
    return true;
}

// Reads a page folder's item file (at most kMaxItemFileBytes of it) with one status call and
// one read, and records its bytes in the ledger; false when there is no regular file to read.
bool readItemFileBytes(BitmapFileLedger& ledger, const QString& path, QByteArray& bytes) {
    const raw::Fd fd(::open(raw::native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        ledger.forget(path);
        return false;
    }
    bytes.resize(static_cast<qsizetype>(std::clamp<qint64>(st.st_size, 0, kMaxItemFileBytes)));
    if (!raw::preadAll(fd.get(), bytes.data(), bytes.size(), 0)) {
        ledger.forget(path);
        bytes.clear();
        return true;  // there, but unreadable: the load finds no records
    }
    ledger.noteContent(path, bytes, stampFromStat(st));
    return true;
}

// Folders of older versions numbered the bitmaps 0..7: they take the numbers 1..8, all in one
// save of the folder (hard links staged under the new numbers), so an interruption leaves the
// old numbering or the new one. Where hard links cannot be made the files are renamed one by
// one, as before.
void renumberOldFolder(const QString& folder) {
    const auto has = [&](int n, bool thumb) {
        return fileExists(WorkLayout::child(folder, slotName(n, thumb)));
    };
    {
        PageFolderSave save(folder);
        bool staged = true;
        for (bool thumb : {false, true}) {
            for (int m = 1; m <= 8 && staged; ++m) {
                const QByteArray name = raw::native(slotName(m, thumb));
                if (has(m - 1, thumb))
                    staged = save.stageLink(
                        name, raw::native(WorkLayout::child(folder, slotName(m - 1, thumb))));
                else if (m <= 7 && has(m, thumb))
                    save.stageRemoval(name);  // its file moves up, nothing moves in
            }
            if (staged && has(0, thumb)) save.stageRemoval(raw::native(slotName(0, thumb)));
        }
        if (save.stopped() || (staged && save.commit()) || save.committed()) return;
    }
    for (int n = 7; n >= 0; --n) {
        for (bool thumb : {false, true}) {
            if (has(n, thumb))
                ::rename(
                    raw::native(WorkLayout::child(folder, slotName(n, thumb))).constData(),
                    raw::native(WorkLayout::child(folder, slotName(n + 1, thumb))).constData());
        }
    }
}

// Deletes everything inside the open folder dirfd, last entry first, each folder's content
// before the folder; see ListFilesDeleteWork.
void deleteContents(int dirfd, int depth) {
    if (depth > kMaxDeleteDepth) return;
    struct Entry {
        std::string name;
        bool folder;
    };
    std::vector<Entry> entries;
    const int listFd = ::dup(dirfd);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    ::rewinddir(dir);
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        const bool folder =
            ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        entries.push_back({name, folder});
    }
    ::closedir(dir);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->folder) {
            const int sub =
                ::openat(dirfd, it->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                deleteContents(sub, depth + 1);
                ::close(sub);
            }
        }
        // As a file first (a symbolic link goes here, as a link), then as an empty folder.
        if (::unlinkat(dirfd, it->name.c_str(), 0) != 0)
            ::unlinkat(dirfd, it->name.c_str(), AT_REMOVEDIR);
    }
}

// A relative folder below the work folder: plain components only.
bool safeSubFolder(const QString& sub, QStringList& parts) {
    parts.clear();
    if (sub.startsWith(QLatin1Char('/'))) return false;
    for (const QString& p : sub.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..")) return false;
        if (p == QLatin1String(".")) continue;
        parts << p;
    }
    return true;
}

}  // namespace

PageStore::PageStore() {
    // The placeholder shown for a photo whose files cannot be read: 17 x 17, light grey with
    // a dark cross, so a missing picture is visible on the page.
    dummy = QImage(17, 17, QImage::Format_RGB32);
    dummy.fill(0xFFC0C0C0);
    for (int i = 0; i < 17; ++i) {
        dummy.setPixel(i, i, 0xFF404040);
        dummy.setPixel(16 - i, i, 0xFF404040);
    }
}

QString TForm2::pageFolderPath(PageStoreKind kind) const {
    return kind == kPageFolder ? layout_.pageFolder(book_.currentPage)
                               : layout_.undoPageFolder(book_.currentPage);
}

quint64 TForm2::pageContentKey() const {
    const std::vector<TItemStatus>& items = list_.items;
    const int n = list_.High();
    if (n < 0 || static_cast<std::size_t>(n) >= items.size()) return 0;
    size_t key = hashItemRecords(items, n, 0x7461767B);
    const BitmapFileLedger& ledger = pages_.cache.files();
    const QString base = pageFolderPath(kPageFolder) + QLatin1Char('/');
    for (bool thumb : {false, true})
        for (int slot = 1; slot <= kCacheSlots; ++slot) {
            const QImage& img = thumb ? pages_.cache.thumbnail(slot) : pages_.cache.picture(slot);
            if (img.isNull()) {
                key = qHashMulti(key, slot, thumb, false);
                continue;
            }
            FileStamp stamp;
            if (ledger.keyOf(base + slotName(slot, thumb), &stamp) != img.cacheKey() ||
                !stamp.valid())
                return 0;
            key = qHashMulti(key, slot, thumb, stamp.dev, stamp.ino, stamp.size, stamp.mtimeNs);
        }
    return key ? quint64(key) : 1;
}

bool TForm2::PbfSave(PageStoreKind kind) {
    const QString parent = kind == kPageFolder ? layout_.root() : layout_.undoFolder();
    const QString folder = pageFolderPath(kind);
    if (!makeFolder(parent) || !makeFolder(folder)) {
        pages_.pageStoreBusy = false;
        return false;
    }
    // Every file that changes is staged first and all are put in place together (see
    // pagejournal.h); a save that changes nothing touches nothing.
    BitmapFileLedger& ledger = pages_.cache.files();
    PageFolderSave save(folder);
    std::vector<LedgerNote> notes;
    bool ok = true;
    if (kind != kUndoItems) {
        int k = 0;
        for (int i = 1; i <= list_.High(); ++i)
            if (list_.items[i].kind == kPhoto) ++k;
        for (int n = 1; n <= std::min(k, kCacheSlots) && ok; ++n) {
            for (bool thumb : {false, true}) {
                const QImage& img = thumb ? pages_.cache.thumbnail(n) : pages_.cache.picture(n);
                if (ok && !img.isNull())
                    ok = stageBitmap(ledger, save, folder, slotName(n, thumb), img, notes);
            }
        }
        fb_.hourglass(true);
        for (int n = k + 1; n <= kCacheSlots && ok; ++n) {
            for (bool thumb : {false, true}) {
                const QString path = WorkLayout::child(folder, slotName(n, thumb));
                ledger.forget(path);
                struct stat st {};
                if (::lstat(raw::native(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode))
                    save.stageRemoval(raw::native(slotName(n, thumb)));
            }
        }
        fb_.hourglass(false);
    }
    ok = ok && stageItemFile(ledger, save, folder, list_.items, list_.High(), notes);
    ok = ok && save.commit();
    if (ok)
        applyNotes(ledger, notes);
    else if (save.committed() || save.stopped())
        ledger.forgetUnder(folder);  // finished by the next load, or by the next save here
    pages_.pageStoreBusy = false;
    return ok;
}

bool TForm2::PbfLoad(PageStoreKind kind) {
    Notices n(*this);
    n.page(DocumentObserver::kPageItems | DocumentObserver::kPagePictures |
           DocumentObserver::kPageSelection);
    list_.items.resize(1);
    const QString folder = pageFolderPath(kind);
    // A save interrupted there (the program killed) is finished or undone before anything is
    // read, so the folder holds one save's files, all of them.
    if (settlePageFolder(folder)) pages_.cache.files().forgetUnder(folder);
    const ThumbnailDecoded decoded =
        kind == kPageFolder ? std::exchange(nextLoadThumbnails_, nullptr) : nullptr;
    QByteArray itemBytes;
    if (!readItemFileBytes(pages_.cache.files(), WorkLayout::itemFileIn(folder), itemBytes))
        return false;

    // The busy mark cannot be released while we wait: everything runs on this one thread,
    // so a mark that is still set belongs to a load that ended without its page save (an
    // items-only undo, a load stopped by an unreadable bitmap, a document open). It is stale;
    // take it over instead of waiting for ever.
    pages_.pageStoreBusy = true;

    bool result = false;
    bool busyShown = false;
    {
        const ItemFileReadOptions options{document_.legacyItemLayout(),
                                          PartialRecord::KeepFieldsRead, true};
        const ItemFileReadResult read =
            readItemRecordsFromData(itemBytes, options, [&](int i) -> TItemStatus& {
                fb_.setBusyText(kBusyText +
                                ((i % 2 == 1) ? QStringLiteral(". ") : QStringLiteral("  ")));
                fb_.busyOn();
                busyShown = true;
                addItem();
                return list_.items.back();
            });
        result = read.opened && read.declared >= 1;
    }
    if (busyShown) fb_.busyOff();

    if (kind != kUndoItems) {
        BitmapFileLedger& ledger = pages_.cache.files();
        std::vector<QImage> previous;
        for (int n = 1; n <= kCacheSlots; ++n) {
            if (!pages_.cache.picture(n).isNull()) previous.push_back(pages_.cache.picture(n));
            if (!pages_.cache.thumbnail(n).isNull()) previous.push_back(pages_.cache.thumbnail(n));
        }
        pages_.cache.clear();
        const QString base = folder + QLatin1Char('/');
        if (fileExists(base + slotName(0, false))) {
            renumberOldFolder(folder);
            ledger.forgetUnder(folder);
        }
        // Keep only the previous pictures that files of this folder hold; the others are
        // released now, so their memory serves the decoding below.
        std::vector<QImage> held;
        for (bool thumb : {false, true}) {
            for (int n = 1; n <= kCacheSlots; ++n) {
                const qint64 key = ledger.keyOf(base + slotName(n, thumb));
                if (!key) continue;
                for (const QImage& img : previous)
                    if (img.cacheKey() == key) held.push_back(img);
            }
        }
        previous.clear();
        std::vector<SlotRead> reads = readSlotsAtOnce(ledger, base, held, decoded);
        if (std::any_of(reads.begin(), reads.end(),
                        [](const SlotRead& r) { return r.overBudget; })) {
            reads.clear();
            reads = readSlotsInTurn(ledger, base, held);
        }
        held.clear();
        // The slots in their order, as if read one after the other.
        PageLoadBudget budget;
        for (SlotRead& r : reads) {
            if (r.missing) {
                ledger.forget(r.path);
                continue;
            }
            QImage img = std::move(r.img);
            QString why = r.why;
            if (!img.isNull() && !budget.charge(r.thumb, img.width(), img.height())) {
                why = QStringLiteral("bitmap larger than the memory budget allows");
                img = QImage();
            }
            if (img.isNull()) {
                ledger.forget(r.path);
                // The load ends here; the items read so far stay (the busy mark stays set
                // until the next page save, and the next load takes it over). No snapshot
                // of this page was taken, so the one on disk is older than what is shown:
                // a page load leaves nothing to undo.
                if (kind == kPageFolder) editor_.undoKind = 0;
                fb_.errorBox(QStringLiteral("ビットマップ イメージが不正です (%1: %2)")
                                 .arg(slotName(r.n, r.thumb), why));
                return false;
            }
            if (!r.held) ledger.note(r.path, img.cacheKey(), r.stamp);
            if (r.thumb)
                pages_.cache.setThumbnail(r.n, img);
            else
                pages_.cache.setPicture(r.n, img);
        }
        // Removal pass: broken records and photos without a picture become selected texts,
        // which deleteItem removes (taking the kind-2 undo snapshot of the loaded page).
        notSelect();
        const int filled = pages_.cache.imageCount();
        for (int i = 1; i <= list_.High(); ++i) {
            TItemStatus& it = list_.items[i];
            if (it.kind == kBroken || (it.kind == kPhoto && it.imageNo > filled)) {
                it.kind = kText;
                it.selected = true;
            }
        }
        deleteItem();
    }
    return result;
}

void TForm2::ListFilesDeleteWork(const QString& sub) {
    QStringList parts;
    if (!safeSubFolder(sub, parts)) return;
    int fd = ::open(raw::native(layout_.root()).constData(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    for (const QString& p : parts) {
        const int next = ::openat(fd, raw::native(p).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        if (next < 0) return;
        fd = next;
    }
    deleteContents(fd, 0);
    ::close(fd);
    if (parts.isEmpty())
        pages_.cache.files().clear();
    else
        pages_.cache.files().forgetUnder(
            WorkLayout::child(layout_.root(), parts.join(QLatin1Char('/'))));
}

void TForm2::deleteTmpFolder() {
    const QByteArray path = raw::native(layout_.root());
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        ListFilesDeleteWork();
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());  // a link (or file) in its place: remove it, nothing behind
    }
    pages_.cache.files().clear();
}

void TForm2::deleteUndoFolder() {
    const QString undoPath = layout_.undoFolder();
    const QByteArray path = raw::native(undoPath);
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ListFilesDeleteWork(QLatin1String(kUndoFolder));
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
        pages_.cache.files().forgetUnder(undoPath);
    }
    editor_.undoKind = 0;
}

bool TForm2::switchToPage(int page, int side, LeavePage leave) {
    Notices n(*this);
    if (page < 0 || page >= book_.pageCount) return false;
    if (leave == kSavePage && !PbfSave(kPageFolder)) {
        // Loading the other page now would drop the edits of this one.
        fb_.showmess(kMsgPageNotSaved);
        return false;
    }
    if (side == kSideAuto)
        side = page == 1 ? kSideRight : page == book_.pageCount - 1 ? kSideLeft : kSideKeep;
    if (side != kSideKeep) book_.pageSide = side;
    book_.currentPage = page;
    book_.setTavType();
    pages_.cache.clear();
    return PbfLoad(kPageFolder);
}

}  // namespace tav
