#pragma once
// The item file "tav.dat": the items of one page. Layout: N (int32 LE), then N records, all
// integers 32-bit little-endian, strings CP932 as length + bytes + one 0 byte:
//   kind, flags (bit 0 selected, bit 1 isBitmap, bit 2 reserved), angle, centerX, centerY,
//   width, height, screenX, screenY, color, lineColor, transColor, imageNo,
//   L1, fontName bytes, 0, lineCount, fontSize, linePitch, align, L2, text bytes, 0, photoNo.
// A record is 82 + L1 + L2 bytes. The legacy layout (documents of version 2.0.0.0) lacks
// `align` (78 + L1 + L2 bytes) and is only ever read, never written.

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

#include "document/itemstatus.h"

namespace tav {

constexpr qsizetype kItemRecordFixedBytes = 82;  // record size without string bytes
constexpr qsizetype kLegacyItemRecordFixedBytes = 78;

// Encodes slots 1..n of items in the current layout (n must lie in 0..items.size()-1).
// Strings that CP932 cannot hold fully are written with '?' for each such character.
QByteArray encodeItemFile(const std::vector<TItemStatus>& items, int n);

// A hash of the records encodeItemFile writes for slots 1..n, without encoding them: equal
// for items of equal records, and different (but for collisions) when any field of a record
// differs. Strings count as they are, not as CP932 holds them.
size_t hashItemRecords(const std::vector<TItemStatus>& items, int n, size_t seed);

// Writes N = n and the records of slots 1..n as the file at path, which appears only when
// complete (AtomicFile): a failed write (a full disk) leaves the old file as it was. 0 on
// success, -1 on any failure (bad n included).
int writeItemFile(const QString& path, const std::vector<TItemStatus>& items, int n);

// Reads an item file record by record. The file is outside input: counts and string lengths
// are checked against the bytes that remain, so no read or allocation goes beyond the file.
class ItemFileReader {
  public:
    explicit ItemFileReader(bool legacyLayout = false) : legacy_(legacyLayout) {}
    ~ItemFileReader() { closeItemFile(); }
    ItemFileReader(const ItemFileReader&) = delete;
    ItemFileReader& operator=(const ItemFileReader&) = delete;

    // Opens the file for reading and reads N. 0, or -1 when the file cannot be opened or is
    // shorter than 4 bytes. An open file is closed first.
    int openItemFile(const QString& path);
    // Reads N from bytes held in memory (the document reader's item file sections).
    int openItemData(const QByteArray& data);
    // N read by the last successful open (0 before).
    int itemCount() const { return count_; }
    // How many records a caller may try to read: N, but never more than the remaining bytes
    // can hold plus one partial record, so a hostile N cannot drive a huge loop. 0 when N < 1.
    int recordLimit() const;
    // Clears the record's two strings, then reads the next record field by field. 0, or -1
    // when the data ends early or a string length is negative or larger than what remains;
    // fields read before the failure keep their new values, the others keep theirs.
    int readItem(TItemStatus& record);
    // Closes the file if one is open. Always 0.
    int closeItemFile();

    bool legacyLayout() const { return legacy_; }
    void setLegacyLayout(bool legacy) { legacy_ = legacy; }
    qsizetype minimumRecordBytes() const {
        return legacy_ ? kLegacyItemRecordFixedBytes : kItemRecordFixedBytes;
    }

  private:
    bool readInt(qint32& v);
    bool readString(QString& s);
    qsizetype remaining() const { return data_.size() - pos_; }

    bool legacy_;
    QByteArray data_;
    qsizetype pos_ = 0;
    int count_ = 0;
    bool open_ = false;
};

// Most bytes of an item file that are read (a larger file is read up to this size).
constexpr qint64 kMaxItemFileBytes = 64 * 1024 * 1024;

// What a read of a whole item file does with a record it cannot read completely (the data
// ends inside it, or one of its string lengths is more than the data holds).
enum class PartialRecord {
    // The record stays, with the fields read before the failure (the others keep what the
    // record held); the records after it are still asked for and read, each failing at once,
    // up to recordLimit(). The page load does this and removes what stays of kind 0.
    KeepFieldsRead,
    // The read stops and fails at the first incomplete record (the rewrite of legacy item
    // files, which then leaves the file as it is).
    FailWholeFile,
};

struct ItemFileReadOptions {
    bool legacyLayout = false;
    PartialRecord partial = PartialRecord::KeepFieldsRead;
    bool clearSelected = true;  // the page load clears every `selected`; the rewrite keeps it
};

struct ItemFileReadResult {
    bool opened = false;  // the file (or data) was at least 4 bytes long
    int declared = 0;     // N
    int complete = 0;     // records read completely
    // The records the file declares were all read completely (N < 1 included).
    bool whole() const { return opened && complete == std::max(declared, 0); }
};

// The one read loop of item files, for every reader: opens the file (or the data), then for
// i = 1 .. recordLimit() asks nextRecord(i) for the record to read into (the page load appends
// an item through addItem, other callers a default record) and reads it, clearing its
// `selected` when asked. Incomplete records are handled by options.partial. The file is
// closed on every path.
ItemFileReadResult readItemRecords(const QString& path, const ItemFileReadOptions& options,
                                   const std::function<TItemStatus&(int)>& nextRecord);
ItemFileReadResult readItemRecordsFromData(const QByteArray& data,
                                           const ItemFileReadOptions& options,
                                           const std::function<TItemStatus&(int)>& nextRecord);

// Convenience over readItemRecords with default-initialised records appended to out (cleared
// first). Returns -1 when the file cannot be opened, else the number of records that were
// read completely; *declaredCount receives N.
int readItemFile(const QString& path, const ItemFileReadOptions& options,
                 std::vector<TItemStatus>& out, int* declaredCount = nullptr);

}  // namespace tav
