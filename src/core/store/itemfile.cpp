// Item file "tav.dat": writer and reader of the page's item records.
#include "store/itemfile.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>

#include "io/atomicfile.h"
#include "io/byteorder.h"
#include "store/cp932.h"

namespace tav {

namespace {

void putInt(QByteArray& out, qint32 v) {
    io::appendLe32(out, static_cast<quint32>(v));
}

// The length counts CP932 bytes, not characters, and leaves out the closing zero: "AB" becomes 02
// 00 00 00 41 42 00. readString relies on that extra byte when it moves on.
void putString(QByteArray& out, const QString& s) {
    const QByteArray bytes = toCp932(s);
    putInt(out, static_cast<qint32>(bytes.size()));
    out.append(bytes);
    out.append('\0');
}

// The fields of a record in the file's order, as integers and strings to `sink`.
template <typename Sink>
void recordFields(Sink& sink, const TItemStatus& it) {
    // This order is the file layout, and readItem repeats it by hand, so a field added or moved
    // here must change there too. Encoding and hashing both run through this list and so cover the
    // same fields.
    sink.integer(it.kind);
    // Three flags share one integer: a selected, reserved item that is no bitmap gives 1 + 4 = 5.
    // readItem tests the same bits.
    sink.integer((it.selected ? 1 : 0) | (it.isBitmap ? 2 : 0) | (it.reserved ? 4 : 0));
    sink.integer(it.angle);
    sink.integer(it.centerX);
    sink.integer(it.centerY);
    sink.integer(it.width);
    sink.integer(it.height);
    sink.integer(it.screenX);
    sink.integer(it.screenY);
    sink.integer(static_cast<qint32>(it.color));
    sink.integer(static_cast<qint32>(it.lineColor));
    sink.integer(static_cast<qint32>(it.transColor));
    sink.integer(it.imageNo);
    sink.string(it.fontName);
    sink.integer(it.lineCount);
    sink.integer(it.fontSize);
    sink.integer(it.linePitch);
    // Written unconditionally, so encoded data has the current layout; a reader in legacy mode
    // would take this value for the length of the text.
    sink.integer(it.align);
    sink.string(it.text);
    sink.integer(it.photoNo);
}

struct RecordBytes {
    QByteArray& out;
    void integer(qint32 v) { putInt(out, v); }
    void string(const QString& s) { putString(out, s); }
};

// The fields as 32-bit words, a string as its length and its hash.
struct RecordWords {
    // A record adds 24 words (18 integers and 3 for each of two strings), so the count and 42
    // records, 1009 words, fit before the array needs heap memory.
    QVarLengthArray<quint32, 1024> words;
    void integer(qint32 v) { words.append(static_cast<quint32>(v)); }
    void string(const QString& s) {
        const size_t h = qHash(s);
        words.append(static_cast<quint32>(s.size()));
        // The hash is split into two words; widening to 64 bits first keeps the shift by 32
        // defined where size_t has only 32 bits.
        words.append(static_cast<quint32>(h));
        words.append(static_cast<quint32>(quint64(h) >> 32));
    }
};

}  // namespace

// Records are items[1] to items[n]; items[0] is never written, so n must be below items.size(). A
// bad n gives an empty array, while n = 0 gives four zero bytes, a valid file without records.
QByteArray encodeItemFile(const std::vector<TItemStatus>& items, int n) {
    QByteArray out;
    if (n < 0 || static_cast<std::size_t>(n) >= items.size()) return out;
    // Four bytes for the count, then room for two CP932 bytes per UTF-16 unit. This only sizes the
    // reservation; append still grows the array if needed.
    qsizetype size = 4;
    for (int i = 1; i <= n; ++i)
        size += kItemRecordFixedBytes + 2 * (items[i].fontName.size() + items[i].text.size());
    out.reserve(size);
    putInt(out, n);
    RecordBytes sink{out};
    for (int i = 1; i <= n; ++i) recordFields(sink, items[i]);
    return out;
}

// Hashes the field values without converting text to CP932. An n out of range hashes as -1, which
// keeps it apart from the empty list.
size_t hashItemRecords(const std::vector<TItemStatus>& items, int n, size_t seed) {
    if (n < 0 || static_cast<std::size_t>(n) >= items.size()) return qHash(-1, seed);
    RecordWords sink;
    sink.integer(n);
    for (int i = 1; i <= n; ++i) recordFields(sink, items[i]);
    return qHashBits(sink.words.constData(), size_t(sink.words.size()) * sizeof(quint32), seed);
}

int writeItemFile(const QString& path, const std::vector<TItemStatus>& items, int n) {
    // Checked here as well because encodeItemFile answers a bad n with an empty array, which would
    // otherwise be written and committed as an empty file.
    if (n < 0 || static_cast<std::size_t>(n) >= items.size()) return -1;
    const QByteArray bytes = encodeItemFile(items, n);
    AtomicFile file(path);
    if (!file.open() || file.device()->write(bytes) != bytes.size()) return -1;
    return file.commit() ? 0 : -1;  // an uncommitted file goes with `file`
}

int ItemFileReader::openItemFile(const QString& path) {
    closeItemFile();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // Read only what the file holds (read(max) would reserve max bytes up front).
    const qint64 size = f.size();
    // The clamp turns a negative size into 0 and cuts an oversized file at the limit; records
    // beyond the cut then fail as incomplete.
    QByteArray data = f.read(std::clamp<qint64>(size, 0, kMaxItemFileBytes));
    f.close();
    return openItemData(data);
}

int ItemFileReader::openItemData(const QByteArray& data) {
    closeItemFile();
    if (data.size() < 4) return -1;
    data_ = data;
    pos_ = 0;
    // Must be set before readInt, which refuses to read while the reader is closed.
    open_ = true;
    qint32 n = 0;
    readInt(n);
    // Kept as the file states it, even if negative or far too large; recordLimit bounds it for
    // loops.
    count_ = n;
    return 0;
}

int ItemFileReader::recordLimit() const {
    if (!open_ || count_ < 1) return 0;
    // The extra one lets a cut-off last record be tried: bytes for two and a half minimum records
    // and a count of 1000 give 3. Ask before reading records, since remaining() shrinks while
    // count_ stays.
    const qint64 backed = remaining() / minimumRecordBytes() + 1;
    return static_cast<int>(std::min<qint64>(count_, backed));
}

int ItemFileReader::closeItemFile() {
    if (open_) {
        data_.clear();
        pos_ = 0;
        open_ = false;
    }
    return 0;
}

bool ItemFileReader::readInt(qint32& v) {
    if (!open_ || remaining() < 4) {
        // Jumping to the end makes every later read fail too, so reading cannot resume in the
        // middle of a record.
        pos_ = data_.size();
        return false;
    }
    v = io::loadLeI32(data_.constData() + pos_);
    pos_ += 4;
    return true;
}

bool ItemFileReader::readString(QString& s) {
    qint32 len = 0;
    if (!readInt(len)) return false;
    // L bytes and the trailing 0 must all be there; a length the file cannot back fails the
    // record and ends the file (as a read past its end would).
    if (len < 0 || static_cast<qint64>(len) + 1 > remaining()) {
        pos_ = data_.size();
        return false;
    }
    const char* p = data_.constData() + pos_;
    const void* zero = std::memchr(p, 0, static_cast<std::size_t>(len));
    // Text ends at the first zero inside the counted bytes, yet the position moves past all of
    // them: length 5 holding "AB", zero, "CD" yields "AB" and advances 6 bytes.
    const qsizetype used = zero ? static_cast<const char*>(zero) - p : len;
    s = fromCp932(p, used);
    pos_ += static_cast<qsizetype>(len) + 1;
    return true;
}

// On failure the fields read so far stay in r and the later numbers keep their earlier values;
// only the strings are cleared beforehand.
int ItemFileReader::readItem(TItemStatus& r) {
    r.fontName.clear();
    r.text.clear();
    qint32 v = 0;
    if (!readInt(v)) return -1;
    r.kind = v;
    if (!readInt(v)) return -1;
    r.selected = (v & 1) != 0;
    r.isBitmap = (v & 2) != 0;
    r.reserved = (v & 4) != 0;
    qint32* ints[] = {&r.angle,  &r.centerX, &r.centerY, &r.width,
                      &r.height, &r.screenX, &r.screenY};
    for (qint32* field : ints) {
        if (!readInt(v)) return -1;
        *field = v;
    }
    std::uint32_t* colours[] = {&r.color, &r.lineColor, &r.transColor};
    for (std::uint32_t* field : colours) {
        if (!readInt(v)) return -1;
        *field = static_cast<std::uint32_t>(v);
    }
    if (!readInt(v)) return -1;
    r.imageNo = v;
    if (!readString(r.fontName)) return -1;
    if (!readInt(v)) return -1;
    r.lineCount = v;
    if (!readInt(v)) return -1;
    r.fontSize = v;
    if (!readInt(v)) return -1;
    r.linePitch = v;
    // Legacy records lack this integer, so r.align keeps the value the caller gave it.
    if (!legacy_) {
        if (!readInt(v)) return -1;
        r.align = v;
    }
    if (!readString(r.text)) return -1;
    if (!readInt(v)) return -1;
    r.photoNo = v;
    return 0;
}

namespace {

ItemFileReadResult readRecords(ItemFileReader& reader, bool opened,
                               const ItemFileReadOptions& options,
                               const std::function<TItemStatus&(int)>& nextRecord) {
    ItemFileReadResult result;
    if (opened) {
        result.opened = true;
        result.declared = reader.itemCount();
        const int limit = reader.recordLimit();
        for (int i = 1; i <= limit; ++i) {
            // The record is requested before it is read, so the caller also receives one that then
            // fails. Without FailWholeFile the loop continues to the limit, and each record after
            // a failure fails at its first integer.
            TItemStatus& record = nextRecord(i);
            const bool ok = reader.readItem(record) == 0;
            if (options.clearSelected) record.selected = false;
            if (ok) {
                ++result.complete;
            } else if (options.partial == PartialRecord::FailWholeFile) {
                break;
            }
        }
    }
    reader.closeItemFile();
    return result;
}

}  // namespace

ItemFileReadResult readItemRecords(const QString& path, const ItemFileReadOptions& options,
                                   const std::function<TItemStatus&(int)>& nextRecord) {
    ItemFileReader reader(options.legacyLayout);
    const bool opened = reader.openItemFile(path) == 0;
    return readRecords(reader, opened, options, nextRecord);
}

ItemFileReadResult readItemRecordsFromData(const QByteArray& data,
                                           const ItemFileReadOptions& options,
                                           const std::function<TItemStatus&(int)>& nextRecord) {
    ItemFileReader reader(options.legacyLayout);
    const bool opened = reader.openItemData(data) == 0;
    return readRecords(reader, opened, options, nextRecord);
}

// Returns the number of complete records, or -1 if the file did not open. Failed records stay in
// out, so out.size() can exceed the result. Records start at out[0], whereas encodeItemFile starts
// at items[1].
int readItemFile(const QString& path, const ItemFileReadOptions& options,
                 std::vector<TItemStatus>& out, int* declaredCount) {
    out.clear();
    const ItemFileReadResult r =
        readItemRecords(path, options, [&](int) -> TItemStatus& { return out.emplace_back(); });
    if (declaredCount) *declaredCount = r.declared;
    return r.opened ? r.complete : -1;
}

}  // namespace tav
