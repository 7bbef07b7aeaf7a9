// Document file (.tvx): the work folder packed into one file, its save and open flows with
// the ".BAK" / ".tvw" backups, and the rebuild of the editor from the work folder.
//
// Layout (integers int32 little-endian, tags ASCII + 0 byte):
//   type code (16 characters + 0) | "Version" 2 0 2 0 | "PageInfo" {p, entry tav.dat} x 17 |
//   "PageImage" {p, n, n pictures, n thumbnails} x 17 | "OriginalImage" n, n pictures,
//   n thumbnails | "Thumb" n, n entries
//   entry = name length L, L name bytes (CP932) + 0, size S, S content bytes.
//
// The document is outside input: every length and count is checked against what remains of
// the file before it is used, names must be plain file names, and content is streamed in
// bounded chunks (in-kernel where possible), so memory never depends on what the file claims.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "book/booktype.h"
#include "document/form2.h"
#include "io/byteorder.h"
#include "io/rawfile.h"
#include "store/docentry.h"
#include "store/itemfile.h"
#include "store/pagejournal.h"
#include "store/restoreguard.h"

namespace tav {

namespace {

const QString kDocFilter = QStringLiteral("タヴリオファイル(*.tvx)|*.tvx");
const QString kMsgBackupFailed = QStringLiteral("バックアップファイルの作成に失敗しました");
const QString kMsgSaveFailed = QStringLiteral("保存できませんでした。");
const QString kMsgNotFound = QStringLiteral("指定されたファイルが見つかりません。ファイル名=");
const QString kMsgNotTav = QStringLiteral("タヴリオ用のファイルではありません。");
const QString kMsgOtherVersion = QStringLiteral("異なるバージョンのファイルです。");
const QString kMsgReadFailed = QStringLiteral("読込みに失敗しました。");

constexpr std::int32_t kVersion[4] = {2, 0, 2, 0};
constexpr int kTypeCodeBytes = 17;
constexpr std::int64_t kMinEntryBytes = 4 + 1 + 4;  // empty name, its 0 byte, size
constexpr std::int32_t kMaxNameBytes = 1024;

// The path with its extension replaced (or added), as the backup names are made.
QString withExtension(const QString& path, const QString& ext) {
    QFileInfo fi(path);
    const QString name = fi.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot) : name;
    const QString dir = path.left(path.size() - name.size());
    return dir + base + ext;
}

// Whether path names a file inside folder (or below it), through symbolic links too; the file
// itself need not exist yet.
bool insideFolder(const QString& path, const QString& folder) {
    const QFileInfo fi(path);
    const QString plain = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
    if (QDir::cleanPath(fi.absoluteFilePath()).startsWith(plain)) return true;
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty()) return false;
    const QString realDir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    const QString realFile = fi.canonicalFilePath();
    return (!realDir.isEmpty() &&
            (realDir + QLatin1Char('/')).startsWith(real + QLatin1Char('/'))) ||
           (!realFile.isEmpty() && realFile.startsWith(real + QLatin1Char('/')));
}

// Number of non-folder entries of a folder whose names end with one of the suffixes
// (compared without regard to case, as the system's wildcard match does).
int countFiles(const QString& folder, std::initializer_list<const char*> suffixes) {
    QDir d(folder);
    if (!d.exists()) return 0;
    QStringList filters;
    for (const char* s : suffixes) filters << QStringLiteral("*") + QLatin1String(s);
    return static_cast<int>(
        d.entryList(filters, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .size());
}

// ---- writer -------------------------------------------------------------------------------

class DocWriter {
  public:
    explicit DocWriter(int fd) : fd_(fd) {}

    void i32(std::int32_t v) { io::appendLe32(pending_, static_cast<std::uint32_t>(v)); }
    void bytes(const QByteArray& b) { pending_.append(b); }
    void tag(const char* t) { pending_.append(t, static_cast<int>(std::strlen(t)) + 1); }

    bool flush() {
        if (pending_.isEmpty()) return ok_;
        if (ok_) ok_ = raw::writeAll(fd_, pending_.constData(), pending_.size());
        pending_.clear();
        return ok_;
    }

    // One entry: the name and the bytes of the file at path; a missing file gives size 0.
    bool entry(const QString& path, const QString& name) {
        if (!ok_) return false;
        const std::optional<QByteArray> nameBytes = encodeEntryName(name);
        if (!nameBytes) return ok_ = false;
        raw::Fd src(::open(raw::native(path).constData(), O_RDONLY | O_CLOEXEC));
        std::int64_t size = 0;
        if (src.valid()) {
            struct stat st {};
            if (::fstat(src.get(), &st) != 0) return ok_ = false;
            if (S_ISREG(st.st_mode)) size = st.st_size;
        } else if (errno != ENOENT && errno != ENOTDIR) {
            return ok_ = false;  // exists but cannot be read
        }
        if (size > 0x7FFFFFFF) return ok_ = false;  // not representable in the entry
        i32(static_cast<std::int32_t>(nameBytes->size()));
        bytes(*nameBytes);
        pending_.append('\0');
        i32(static_cast<std::int32_t>(size));
        if (size == 0) return ok_;
        if (!flush()) return false;
        if (!raw::copyBytes(src.get(), nullptr, fd_, size, buffer_)) ok_ = false;
        return ok_;
    }

    bool ok() const { return ok_; }

  private:
    int fd_;
    QByteArray pending_;
    std::vector<char> buffer_;
    bool ok_ = true;
};

// ---- reader -------------------------------------------------------------------------------

class DocReader {
  public:
    DocReader(int fd, std::int64_t size) : fd_(fd), size_(size) {}

    std::int64_t remaining() const { return size_ - pos_; }

    bool read(void* dst, std::int64_t n) {
        if (n < 0 || n > remaining()) return false;
        char* out = static_cast<char*>(dst);
        while (n > 0) {
            if (pos_ < winStart_ || pos_ >= winStart_ + winLen_) {
                if (!fill()) return false;
            }
            const std::int64_t off = pos_ - winStart_;
            const std::int64_t take = std::min<std::int64_t>(n, winLen_ - off);
            std::memcpy(out, window_.data() + off, static_cast<size_t>(take));
            out += take;
            n -= take;
            pos_ += take;
        }
        return true;
    }

    bool i32(std::int32_t& v) {
        unsigned char b[4];
        if (!read(b, 4)) return false;
        v = io::loadLeI32(b);
        return true;
    }

    // Reads n bytes and compares the text before their first 0 byte with the tag.
    bool tag(const char* t) {
        const std::int64_t n = static_cast<std::int64_t>(std::strlen(t)) + 1;
        QByteArray b(static_cast<int>(n), '\0');
        if (!read(b.data(), n)) return false;
        const int z = b.indexOf('\0');
        return b.left(z) == QByteArray(t);
    }

    // Copies n bytes of content to out, in the kernel (the content is not in the window: the
    // window only ever holds the small fields before it).
    bool copyTo(int out, std::int64_t n) {
        if (n < 0 || n > remaining()) return false;
        std::int64_t at = pos_;
        if (!raw::copyBytes(fd_, &at, out, n, buffer_)) return false;
        pos_ = at;
        return true;
    }

    // Skips n bytes (content that is not written anywhere).
    bool skip(std::int64_t n) {
        if (n < 0 || n > remaining()) return false;
        pos_ += n;
        return true;
    }

  private:
    bool fill() {
        const std::int64_t len = std::min<std::int64_t>(kWindow, remaining());
        if (len <= 0) return false;
        if (window_.size() < static_cast<size_t>(kWindow)) window_.resize(kWindow);
        if (!raw::preadAll(fd_, window_.data(), len, pos_)) return false;
        winStart_ = pos_;
        winLen_ = len;
        return true;
    }

    static constexpr std::int64_t kWindow = 512;
    int fd_;
    std::int64_t size_;
    std::int64_t pos_ = 0;
    std::vector<char> window_;
    std::int64_t winStart_ = 0;
    std::int64_t winLen_ = 0;
    std::vector<char> buffer_;
};

// Reads one entry into the folder; returns its size, or -1 when the entry fails (short file,
// negative or oversized length, a name that is not a plain file name, a write error). A
// partly written file is removed again.
std::int64_t readEntry(DocReader& r, int folderFd) {
    std::int32_t len = 0;
    if (!r.i32(len) || len < 0 || len > kMaxNameBytes) return -1;
    if (static_cast<std::int64_t>(len) + 1 + 4 > r.remaining()) return -1;
    QByteArray raw(len + 1, '\0');
    if (!r.read(raw.data(), len + 1)) return -1;
    raw.truncate(raw.indexOf('\0'));
    std::int32_t size = 0;
    if (!r.i32(size) || size < 0 || size > r.remaining()) return -1;
    const std::optional<QString> name = decodeEntryName(raw);
    if (!name || !isPlainEntryName(*name)) return -1;
    if (size == 0) return 0;
    const QByteArray fsName = raw::native(*name);
    // Replace, never rewrite in place: a file of that name may share its content with other
    // names (hard links of the page store).
    constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    raw::Fd out(::openat(folderFd, fsName.constData(), kCreate, 0644));
    if (!out.valid() && errno == EEXIST) {
        if (::unlinkat(folderFd, fsName.constData(), 0) != 0) return -1;
        out = raw::Fd(::openat(folderFd, fsName.constData(), kCreate, 0644));
    }
    if (!out.valid()) return -1;
    bool ok = r.copyTo(out.get(), size);
    if (!out.close()) ok = false;
    if (!ok) {
        ::unlinkat(folderFd, fsName.constData(), 0);
        return -1;
    }
    return size;
}

// Reads `count` entries into the folder; false at the first failing entry. A count that the
// rest of the file cannot hold fails before anything is read.
bool readEntries(DocReader& r, int folderFd, std::int64_t count) {
    if (count * kMinEntryBytes > r.remaining()) return false;
    for (std::int64_t i = 0; i < count; ++i)
        if (readEntry(r, folderFd) < 0) return false;
    return true;
}

// Reads every record of an item file into list (after its slot 0), as they are stored
// (flags included); false when the file cannot be opened, holds no records or any record
// cannot be read completely.
bool readItemFileInto(const QString& path, bool legacy, std::vector<TItemStatus>& list) {
    const ItemFileReadOptions options{legacy, PartialRecord::FailWholeFile, false};
    const ItemFileReadResult r =
        readItemRecords(path, options, [&](int) -> TItemStatus& { return list.emplace_back(); });
    return r.whole() && r.declared >= 1;
}

QByteArray typeCodeBytes(const QString& code) {
    QByteArray b = code.toLatin1().left(16);
    while (b.size() < 16) b.append(' ');
    b.append('\0');
    return b;
}

}  // namespace

// Writes "tav_std.dat", one byte 1, into the work folder. Shows the save failure message and
// returns false when it cannot be written.
bool TForm2::saveData() {
    const QString path = layout_.markerFile();
    raw::Fd fd(
        ::open(raw::native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    const char one = 1;
    bool ok = fd.valid() && raw::writeAll(fd.get(), &one, 1);
    if (!fd.close()) ok = false;
    if (!ok) fb_.showmess(kMsgSaveFailed);
    return ok;
}

// Packs the work folder into the document file at path (created or truncated). The file and
// its folder entry are flushed to disk before 0 is returned, so a backup deleted afterwards is
// never the only copy. -1 on any failure (the file may then be incomplete).
int TForm2::writeDocument(const QString& path) {
    raw::Fd fd(
        ::open(raw::native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) return -1;
    DocWriter w(fd.get());

    w.bytes(typeCodeBytes(book_.documentTypeCode));
    w.tag(kTagVersion);
    for (std::int32_t v : kVersion) w.i32(v);

    // A page save cut short by a kill is finished (or undone) before the pages are packed.
    for (int p = 0; p < kPageIndexCount; ++p)
        if (settlePageFolder(layout_.pageFolder(p)))
            pages_.cache.files().forgetUnder(layout_.pageFolder(p));

    w.tag(kTagPageInfo);
    for (int p = 0; p < kPageIndexCount && w.ok(); ++p) {
        w.i32(p);
        w.entry(layout_.itemFile(p), QLatin1String(kItemFileName));
    }

    w.tag(kTagPageImage);
    for (int p = 0; p < kPageIndexCount && w.ok(); ++p) {
        const QString folder = layout_.pageFolder(p);
        const int n = Round(countFiles(folder, {".bmp"}) / 2.0);
        w.i32(p);
        w.i32(n);
        // A picture without its thumbnail (or the reverse) is written as an empty entry, so
        // the counts and the entries always agree.
        for (int k = 1; k <= n && w.ok(); ++k)
            w.entry(WorkLayout::child(folder, QString::number(k) + QStringLiteral(".bmp")),
                    QString::number(k) + QStringLiteral(".bmp"));
        for (int k = 1; k <= n && w.ok(); ++k)
            w.entry(folder + QStringLiteral("/t") + QString::number(k) + QStringLiteral(".bmp"),
                    QStringLiteral("t") + QString::number(k) + QStringLiteral(".bmp"));
    }

    w.tag(kTagOriginalImage);
    {
        const QString folder = photoStorePath();
        // Half the files, halves to even; but never fewer than the photos of the list, so a
        // photo whose thumbnail (or picture) could not be written is not dropped by the
        // rounding (5 files of 3 photos would give 2).
        const int n =
            std::max(Round(countFiles(folder, {".jpg", ".bmp"}) / 2.0), photos_.gaCount());
        w.i32(n);
        auto pick = [&](const QString& first, const QString& second) {
            return QFileInfo::exists(WorkLayout::child(folder, first))    ? first
                   : QFileInfo::exists(WorkLayout::child(folder, second)) ? second
                                                                          : second;
        };
        for (int i = 0; i < n && w.ok(); ++i) {
            const QString s = QString::number(i);
            const QString name = pick(s + QStringLiteral(".bmp"), s + QStringLiteral("_.jpg"));
            w.entry(WorkLayout::child(folder, name), name);
        }
        for (int i = 0; i < n && w.ok(); ++i) {
            const QString s = QString::number(i);
            const QString name = pick(QStringLiteral("t") + s + QStringLiteral(".bmp"),
                                      QStringLiteral("t") + s + QStringLiteral("_.bmp"));
            w.entry(WorkLayout::child(folder, name), name);
        }
    }

    w.tag(kTagThumb);
    {
        const QString folder = layout_.thumbCache();
        QStringList names;
        QDir d(folder);
        if (d.exists()) {
            // Only names that an entry can carry: a cache file with any other name is left out.
            for (const QString& n : d.entryList(
                     QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
                if (isPlainEntryName(n) && encodeEntryName(n)) names << n;
        }
        w.i32(static_cast<std::int32_t>(names.size()));
        for (const QString& n : names) {
            if (!w.ok()) break;
            w.entry(WorkLayout::child(folder, n), n);
        }
    }

    bool ok = w.flush() && w.ok();
    if (ok) ok = raw::syncFd(fd.get());
    if (!fd.close()) ok = false;
    if (ok) ok = raw::syncParentFolder(path);
    return ok ? 0 : -1;
}

// Unpacks the document at path into the work folder. 0: read completely; 255: shorter than
// the type code; 254: not version 2.0.2.0; 253: any other failure (the work folder then holds
// what was unpacked before it). Nothing is written outside the work folder.
int TForm2::readDocument(const QString& path) {
    raw::Fd fd(::open(raw::native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return 253;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return 253;
    DocReader r(fd.get(), st.st_size);

    document_.headerVersion.reset();
    char code[kTypeCodeBytes];
    if (!r.read(code, kTypeCodeBytes)) return 255;
    book_.documentTypeCode =
        QString::fromLatin1(code, static_cast<int>(strnlen(code, kTypeCodeBytes)));

    if (!r.tag(kTagVersion)) return 254;
    std::array<std::int32_t, 4> v{};
    for (auto& x : v)
        if (!r.i32(x)) return 254;
    document_.documentVersion = {v[0], v[1], v[2], v[3]};
    document_.headerVersion = document_.documentVersion;
    if (!std::equal(v.begin(), v.end(), std::begin(kVersion))) return 254;

    ensureFolder(layout_.root());
    raw::Fd work = raw::openFolder(layout_.root());
    if (!work.valid()) return 253;

    if (!r.tag(kTagPageInfo)) return 253;
    for (int p = 0; p < kPageIndexCount; ++p) {
        std::int32_t idx = 0;
        if (!r.i32(idx) || idx != p) return 253;
        const QByteArray name = QByteArray::number(p);
        raw::Fd page = raw::openOrMakeSubfolder(work.get(), name);
        if (!page.valid()) return 253;
        const std::int64_t size = readEntry(r, page.get());
        page.reset();
        if (size == 0) ::unlinkat(work.get(), name.constData(), AT_REMOVEDIR);  // only if empty
        if (size < 0) return 253;
    }

    if (!r.tag(kTagPageImage)) return 253;
    for (int p = 0; p < kPageIndexCount; ++p) {
        std::int32_t idx = 0, n = 0;
        if (!r.i32(idx) || idx != p) return 253;
        if (!r.i32(n)) return 253;
        if (n > 0) {
            raw::Fd page = raw::openOrMakeSubfolder(work.get(), QByteArray::number(p));
            if (!page.valid() || !readEntries(r, page.get(), 2 * std::int64_t(n))) return 253;
        }
    }

    raw::Fd img = raw::openOrMakeSubfolder(work.get(), QByteArray(kPhotoStoreFolder));
    if (!img.valid() || !r.tag(kTagOriginalImage)) return 253;
    {
        std::int32_t n = 0;
        if (!r.i32(n)) return 253;
        if (n > 0 && !readEntries(r, img.get(), 2 * std::int64_t(n))) return 253;
    }

    raw::Fd thumb = raw::openOrMakeSubfolder(work.get(), QByteArray(kThumbCacheFolder));
    if (!thumb.valid() || !r.tag(kTagThumb)) return 253;
    {
        // The browser's thumbnail cache can be rebuilt, so errors from here on are ignored.
        std::int32_t n = 0;
        if (r.i32(n) && n > 0) readEntries(r, thumb.get(), n);
    }
    return 0;
}

// Rewrites every page's item file in the current record layout (reading the legacy layout
// when the last header was 2.0.0.0). A page whose item file cannot be read completely is left
// as it is. Afterwards the item list holds the last page converted.
void TForm2::ConvertFileVer2000to2010() {
    const bool legacy = document_.legacyItemLayout();
    for (int p = 0; p < kPageIndexCount; ++p) {
        const QString file = layout_.itemFile(p);
        if (!QFileInfo(file).isFile()) continue;
        fb_.pause(100);
        std::vector<TItemStatus> list(1);
        list[0] = list_.items.empty() ? TItemStatus() : list_.items[0];  // the scratch slot stays
        if (!readItemFileInto(file, legacy, list)) continue;
        list_.items = std::move(list);
        if (writeItemFile(file, list_.items, list_.High()) != 0)
            return;  // an error stops the conversion
    }
    document_.documentVersion = {2, 0, 1, 0};
}

// Renames the existing document to the same path with the extension ".BAK". Fails (false)
// when that name is already taken: an older backup is never replaced.
bool TForm2::backupDocument(const QString& path, QString& backupPath) {
    backupPath = withExtension(path, QStringLiteral(".BAK"));
    return raw::renameNoReplace(path, backupPath);
}

// Renames the backup to the same path with the extension ".tvw" (after a failed save). An
// existing ".tvw" is not replaced; the backup then stays under its ".BAK" name.
bool TForm2::keepBackupAsTvw(const QString& backupPath) {
    return raw::renameNoReplace(backupPath, withExtension(backupPath, QStringLiteral(".tvw")));
}

// Saves the book under a name asked for in the save dialog (extension .tvx added when the
// name has none). The previous document is kept as ".BAK" while the new one is written and
// removed only once the new file is on disk; after a failed write it survives as ".tvw".
bool TForm2::SaveFile() {
    Notices n(*this);
    fb_.hourglass(true);
    deleteUndoFolder();
    // A page that could not be flushed would leave its last edits out of the document while
    // the save reported success: the save stops here, so the close question keeps the window.
    if (!PbfSave(kPageFolder)) {
        fb_.showmess(kMsgSaveFailed);
        fb_.hourglass(false);
        return false;
    }
    saveData();  // its failure message does not stop the save

    QString path;
    if (!fb_.fileDialog(true, kDocFilter, QStringLiteral("tvx"), document_.documentPath, path) ||
        path.isEmpty()) {
        fb_.hourglass(false);
        return false;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        if (!path.endsWith(QLatin1Char('.'))) path += QLatin1Char('.');
        path += QStringLiteral("tvx");
    }
    // The work folder is removed at exit (and emptied by every open): a document saved there
    // would be lost.
    if (insideFolder(path, layout_.root())) {
        fb_.showmess(kMsgSaveFailed);
        fb_.hourglass(false);
        return false;
    }
    document_.documentPath = path;
    book_.bookCodeFromType(book_.bookTypeName);

    QString backupPath;
    const QFileInfo target(path);
    const bool hadFile = target.exists() || target.isSymLink();
    if (hadFile && !target.isDir() && !backupDocument(path, backupPath)) {
        fb_.showmess(kMsgBackupFailed);
        fb_.hourglass(false);
        return false;
    }
    const bool haveBackup = hadFile && !target.isDir();

    fb_.setBusyText(QStringLiteral("保存中..."));
    fb_.busyOn();
    if (writeDocument(path) != 0) {
        if (!QFileInfo(path).isDir()) QFile::remove(path);
        if (haveBackup) keepBackupAsTvw(backupPath);
        fb_.showmess(kMsgSaveFailed);
        fb_.busyOff();
        fb_.hourglass(false);
        return false;
    }
    if (haveBackup) QFile::remove(backupPath);
    document_.windowCaption = kAppTitle + QLatin1Char(' ') + path;
    document_.modified = false;
    fb_.busyOff();
    fb_.hourglass(false);
    return true;
}

// A document that cannot be read completely is reported and the current book stays as it was.
OpenStatus TForm2::openDocument(const QString& requested) {
    Notices n(*this);
    fb_.hourglass(true);
    OpenStatus result;
    QString path = requested;
    if (path.isEmpty() &&
        !fb_.fileDialog(false, kDocFilter, QString(), document_.documentPath, path))
        path.clear();
    if (!path.isEmpty()) {
        const QFileInfo fi(path);
        // Only a regular file is read: a FIFO or a device would block or never end.
        if (!fi.isFile()) {
            fb_.showmess(kMsgNotFound + path);
            result.outcome = OpenOutcome::kNotFound;
        } else if (insideFolder(path, layout_.root())) {
            // The work folder is emptied before reading; a document inside it would be lost.
            fb_.showmess(kMsgReadFailed);
            result.outcome = OpenOutcome::kInsideWork;
        } else {
            fb_.setBusyText(QStringLiteral("読み込み中..."));
            fb_.busyOn();
            // The current book moves aside (next to the work folder, under a dated name) until
            // the document has been read through: a file that is no document, of another
            // version or cut short then leaves the book as it was; a crash during the read
            // leaves it there too. Without a work folder there is nothing to keep.
            const bool hadWork = QFileInfo::exists(layout_.root());
            const QString kept =
                hadWork ? moveWorkFolderAside(layout_.root(), QDateTime::currentDateTime())
                        : QString();
            if (hadWork && kept.isEmpty()) {
                fb_.showmess(kMsgReadFailed);
                fb_.busyOff();
                fb_.hourglass(false);
                result.outcome = OpenOutcome::kReadFailed;
                return result;
            }
            pages_.cache.files().clear();
            fb_.pause(100);
            ensureFolder(layout_.root());
            const QString previousPath = document_.documentPath;
            const std::array<int, 4> previousVersion = document_.documentVersion;
            const QString previousCode = book_.documentTypeCode;
            document_.documentPath = path;
            const int rc = readDocument(path);
            result.outcome = rc == 0     ? OpenOutcome::kRead
                             : rc == 255 ? OpenOutcome::kNotTav
                             : rc == 254 ? OpenOutcome::kOtherVersion
                                         : OpenOutcome::kReadFailed;
            if (rc == 0) {
                if (!kept.isEmpty()) QDir(kept).removeRecursively();
                document_.windowCaption = kAppTitle + QLatin1Char(' ') + path;
                ConvertFileVer2000to2010();
                book_.pageSide = 0;
                book_.bookTypeFromCode(book_.documentTypeCode);
                rebuildFromWorkFolder();
                document_.modified = false;
            } else {
                fb_.showmess(rc == 255   ? kMsgNotTav
                             : rc == 254 ? kMsgOtherVersion
                                         : kMsgReadFailed);
                // What was unpacked goes; the book comes back as it was, in memory and on disk.
                deleteTmpFolder();
                if (!kept.isEmpty()) QDir().rename(kept, layout_.root());
                ensureFolder(layout_.root());
                document_.documentPath = previousPath;
                document_.documentVersion = previousVersion;
                book_.documentTypeCode = previousCode;
                fb_.busyOff();
            }
        }
    }
    fb_.hourglass(false);
    return result;
}

}  // namespace tav
