// Item file "tav.dat": exact bytes, round trips, the legacy layout and hostile files. Also
// writes the fuzzer's seed corpus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <utility>
#include <vector>

#include "io/byteorder.h"
#include "store/cp932.h"
#include "store/itemfile.h"
#include "support/fixtures.h"

using namespace tav;
using namespace tav::test;

namespace {

// The cast to quint32 keeps the bit pattern, so negative values can be stored too: -1 becomes FF
// FF FF FF.
void le32(QByteArray& b, qint32 v) {
    io::appendLe32(b, static_cast<quint32>(v));
}

// The length counts neither itself nor the terminating zero, so a string of n bytes takes n + 5.
// "ab" becomes 02 00 00 00 61 62 00.
void cstr(QByteArray& b, const QByteArray& s) {
    le32(b, static_cast<qint32>(s.size()));
    b.append(s);
    b.append('\0');
}

// A record built by hand, field by field, optionally without `align`.
QByteArray handRecord(bool legacy, qint32 kind, qint32 flags, const QByteArray& font,
                      const QByteArray& text, qint32 photoNo = 7) {
    // The size arithmetic in the tests rests on this layout. Thirteen 4-byte fields put the font
    // length at offset 52 and the second colour, lineColor, at offset 40. With both strings empty
    // a record takes 82 bytes, or 78 without align; the bytes of the two strings come on top.
    QByteArray b;
    le32(b, kind);
    le32(b, flags);
    for (qint32 v : {15, -120, 340, 500, 260, 11, 12}) le32(b, v);  // angle .. screenY
    le32(b, 0x00123456);                                            // color
    le32(b, static_cast<qint32>(kColorBlue));
    le32(b, static_cast<qint32>(kPhotoTransColor));
    le32(b, 3);  // imageNo
    cstr(b, font);
    le32(b, 2);                          // lineCount
    le32(b, 35);                         // fontSize
    le32(b, 53);                         // linePitch
    // This is the only difference between the layouts. Leaving it out moves the text and photoNo
    // forward by four bytes, so a reader has to be told which layout it is given.
    if (!legacy) le32(b, kAlignCentre);  // align
    cstr(b, text);
    le32(b, photoNo);
    return b;
}

// The options of the two shipped readers: the page load and the legacy-layout rewrite.
const ItemFileReadOptions kPageLoad{false, PartialRecord::KeepFieldsRead, true};
const ItemFileReadOptions kLegacyPageLoad{true, PartialRecord::KeepFieldsRead, true};
const ItemFileReadOptions kLegacyRewrite{true, PartialRecord::FailWholeFile, false};

// Slot 0 is a default-constructed filler, because items are counted from 1. The first item passed
// in therefore lies at index 1, and a list of n items has n + 1 elements.
std::vector<TItemStatus> list(std::initializer_list<TItemStatus> its) {
    std::vector<TItemStatus> v(1);
    v.insert(v.end(), its);
    return v;
}

// GoogleTest builds a new fixture for each test, so each one gets its own temporary folder, which
// is removed with the fixture.
class ItemFileTest : public ::testing::Test {
  protected:
    QString path(const QString& name = QStringLiteral("tav.dat")) const {
        return dir.filePath(name);
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(ItemFileTest, EmptyPageIsFourZeroBytes) {
    // The list still holds the filler in slot 0, but the count passed is 0, so the file consists
    // of the count alone.
    ASSERT_EQ(writeItemFile(path(), list({}), 0), 0);
    EXPECT_EQ(readFile(path()), QByteArray(4, '\0'));
}

TEST_F(ItemFileTest, TextItemRecordIsExactlyAsLaidOut) {
    // The values set here mirror the constants in handRecord. Fields left alone, such as
    // lineColor, fontSize, linePitch, the font name and the text, come from makeItem, so a change
    // to its defaults breaks this test too.
    TItemStatus t = makeItem(kText, -120, 340, 500, 260);
    t.angle = 15;
    t.screenX = 11;
    t.screenY = 12;
    t.color = 0x00123456;
    t.transColor = kPhotoTransColor;
    t.imageNo = 3;
    t.lineCount = 2;
    t.align = kAlignCentre;
    t.photoNo = 7;
    t.selected = true;
    t.copyMark = true;  // never stored
    ASSERT_EQ(writeItemFile(path(), list({t}), 1), 0);
    const QByteArray file = readFile(path());
    QByteArray expected;
    le32(expected, 1);
    expected += handRecord(false, kText, 1, toCp932(QStringLiteral("ＭＳ Ｐゴシック")), "abc");
    // The 100 bytes are 82 fixed ones, 15 for the font name in CP932 (seven double-byte characters
    // and one single-byte space) and 3 for "abc".
    EXPECT_EQ(file.size(), 4 + 100);
    EXPECT_EQ(file, expected);
}

TEST_F(ItemFileTest, FlagsAreBitsZeroOneTwo) {
    // Goes through all eight combinations of the three bits, so a flag that overwrites or hides
    // another one shows up.
    for (int flags = 0; flags < 8; ++flags) {
        TItemStatus it = makeItem(kPhoto, 0, 0, 10, 10);
        it.selected = flags & 1;
        it.isBitmap = flags & 2;
        it.reserved = flags & 4;
        ASSERT_EQ(writeItemFile(path(), list({it}), 1), 0);
        const QByteArray f = readFile(path());
        // Byte 8 of the file is the low byte of the flags: the count takes bytes 0 to 3 and the
        // kind bytes 4 to 7.
        EXPECT_EQ(static_cast<unsigned char>(f[8]), flags);
        EXPECT_EQ(f.mid(9, 3), QByteArray(3, '\0'));
        // Reads with ItemFileReader directly, because reading with kPageLoad clears selected and
        // bit 0 could not be compared.
        ItemFileReader r;
        ASSERT_EQ(r.openItemFile(path()), 0);
        TItemStatus back;
        ASSERT_EQ(r.readItem(back), 0);
        EXPECT_EQ(back.selected, it.selected);
        EXPECT_EQ(back.isBitmap, it.isBitmap);
        EXPECT_EQ(back.reserved, it.reserved);
    }
}

TEST_F(ItemFileTest, RoundTripsEveryStoredField) {
    TItemStatus a = makeItem(kText, -1, 2, 300, 400);
    a.text = QStringLiteral("一行目\r\n二行目");
    a.fontName = QStringLiteral("@ＭＳ 明朝");
    a.align = kAlignEndV;
    a.color = 0x00FFFFFF;
    TItemStatus b = makeItem(kPhoto, 100, -200, 700, 500);
    b.imageNo = 2;
    b.photoNo = 149;
    b.isBitmap = true;
    b.angle = 359;
    b.text = QStringLiteral("画像2");
    TItemStatus c = makeItem(kRectangle, 0, 0, 0, 0);
    c.lineColor = 0xFFFFFFFF;
    // The smallest 32-bit value, written as a subtraction because 2147483648 does not fit in an
    // int literal.
    c.centerX = -2147483647 - 1;
    const auto items = list({a, b, c});
    ASSERT_EQ(writeItemFile(path(), items, 3), 0);
    std::vector<TItemStatus> back;
    ASSERT_EQ(readItemFile(path(), kPageLoad, back), 3);
    ASSERT_EQ(back.size(), 3u);
    // The reader fills its vector from index 0, while the written list starts at slot 1, hence the
    // shift by one.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back[i], items[i + 1]) << i;
}

// The records' hash follows the stored fields, the strings, where one ends and the next
// begins, the count and the seed.
TEST_F(ItemFileTest, RecordHashFollowsTheStoredFields) {
    TItemStatus a = makeItem(kText, -1, 2, 300, 400);
    a.text = QStringLiteral("一行目");
    a.fontName = QStringLiteral("ＭＳ 明朝");
    const auto items = list({a, makeItem(kPhoto, 100, -200, 700, 500)});
    const size_t base = hashItemRecords(items, 2, 7);
    // A list built afresh from equal values must give the same hash, so nothing that differs
    // between two equal copies, such as a string's address, may enter it.
    EXPECT_EQ(hashItemRecords(list({a, makeItem(kPhoto, 100, -200, 700, 500)}), 2, 7), base);
    EXPECT_NE(hashItemRecords(items, 1, 7), base);
    EXPECT_NE(hashItemRecords(items, 2, 8), base);
    const std::vector<std::pair<const char*, std::function<void(TItemStatus&)>>> changes = {
        {"kind", [](TItemStatus& it) { it.kind = kRectangle; }},
        {"selected", [](TItemStatus& it) { it.selected = true; }},
        {"angle", [](TItemStatus& it) { it.angle = 1; }},
        {"centerY", [](TItemStatus& it) { it.centerY = 3; }},
        {"color", [](TItemStatus& it) { it.color = 0x00010203; }},
        {"fontName", [](TItemStatus& it) { it.fontName = QStringLiteral("@ＭＳ 明朝"); }},
        {"fontSize", [](TItemStatus& it) { it.fontSize += 1; }},
        {"text", [](TItemStatus& it) { it.text = QStringLiteral("一行目 "); }},
        {"text moved into the font",
         [](TItemStatus& it) {
             // Font and text joined together still read the same after this move. The hash changes
             // only if it also takes in where each string ends, for example through its length.
             it.fontName += it.text;
             it.text.clear();
         }},
        {"photoNo", [](TItemStatus& it) { it.photoNo += 1; }},
    };
    for (const auto& [what, change] : changes) {
        // Each change starts from a fresh copy, so one change cannot hide behind an earlier one.
        // Index 1 is the text item, the first real slot.
        auto changed = items;
        change(changed[1]);
        EXPECT_NE(hashItemRecords(changed, 2, 7), base) << what;
    }
}

TEST_F(ItemFileTest, WritesOnlyTheRequestedSlotsAndRefusesBadCounts) {
    const auto items = list({makeItem(kText, 0, 0, 1, 1), makeItem(kEllipse, 0, 0, 1, 1)});
    ASSERT_EQ(writeItemFile(path(), items, 1), 0);
    std::vector<TItemStatus> back;
    // The list holds two items but only one was requested, so the count in the file and the
    // records after it must both stop at one.
    EXPECT_EQ(readItemFile(path(), kPageLoad, back), 1);
    // The vector has three elements, slots 0 to 2. A count of 3 would need slot 3, so the writer
    // has to refuse it instead of reading past the end.
    EXPECT_EQ(writeItemFile(path(), items, 3), -1);
    EXPECT_EQ(writeItemFile(path(), items, -1), -1);
    EXPECT_EQ(writeItemFile(dir.filePath(QStringLiteral("no/such/dir/tav.dat")), items, 1), -1);
}

TEST_F(ItemFileTest, ReadsTheLegacyLayoutOnlyWhenAsked) {
    QByteArray file;
    le32(file, 2);
    file += handRecord(true, kText, 0, "MS", "ab", 5);
    file += handRecord(true, kEllipse, 1, "", "xyz", 6);
    ASSERT_TRUE(writeFile(path(), file));
    std::vector<TItemStatus> back;
    ASSERT_EQ(readItemFile(path(), kLegacyPageLoad, back), 2);
    EXPECT_EQ(back[0].fontName, QStringLiteral("MS"));
    EXPECT_EQ(back[0].text, QStringLiteral("ab"));
    // The legacy layout holds no align value, so the item must come out with 0.
    EXPECT_EQ(back[0].align, 0);
    EXPECT_EQ(back[0].photoNo, 5);
    EXPECT_EQ(back[1].kind, kEllipse);
    EXPECT_EQ(back[1].text, QStringLiteral("xyz"));
    EXPECT_EQ(back[1].photoNo, 6);
    // Read in the current layout, the same bytes do not make two good records.
    EXPECT_LT(readItemFile(path(), kPageLoad, back), 2);
}

TEST_F(ItemFileTest, SelectedIsStoredAsOneButClearedByThePageReader) {
    TItemStatus it = makeItem(kText, 0, 0, 1, 1);
    it.selected = true;
    ASSERT_EQ(writeItemFile(path(), list({it}), 1), 0);
    EXPECT_EQ(readFile(path()).at(8), 1);
    std::vector<TItemStatus> back;
    ASSERT_EQ(readItemFile(path(), kPageLoad, back), 1);
    EXPECT_FALSE(back[0].selected);
}

TEST_F(ItemFileTest, StringsAreCutAtTheirFirstZeroByte) {
    QByteArray file;
    le32(file, 1);
    // The explicit sizes 5 and 3 are needed, since a QByteArray made from a plain literal would
    // stop at the first zero.
    file += handRecord(false, kText, 0, QByteArray("ab\0cd", 5), QByteArray("\0zz", 3));
    ASSERT_TRUE(writeFile(path(), file));
    std::vector<TItemStatus> back;
    ASSERT_EQ(readItemFile(path(), kPageLoad, back), 1);
    EXPECT_EQ(back[0].fontName, QStringLiteral("ab"));
    EXPECT_EQ(back[0].text, QString());
    // photoNo follows the text, so reading 7 here shows that the reader moves on by the stored
    // length and not by the shortened string.
    EXPECT_EQ(back[0].photoNo, 7);
}

TEST_F(ItemFileTest, CloseWithoutOpenReturnsZeroAndShortFilesDoNotOpen) {
    ItemFileReader r;
    EXPECT_EQ(r.closeItemFile(), 0);
    EXPECT_EQ(r.openItemFile(path(QStringLiteral("missing.dat"))), -1);
    // Three bytes cannot hold the 4-byte count, so opening fails, and count and limit must both
    // stay 0.
    ASSERT_TRUE(writeFile(path(), QByteArray(3, '\0')));
    EXPECT_EQ(r.openItemFile(path()), -1);
    EXPECT_EQ(r.itemCount(), 0);
    EXPECT_EQ(r.recordLimit(), 0);
}

TEST_F(ItemFileTest, EveryTruncationYieldsCompleteRecordsThenAPartialOne) {
    const auto items = list({makeItem(kText, 1, 2, 3, 4), makeItem(kRectangle, 5, 6, 7, 8)});
    ASSERT_EQ(writeItemFile(path(), items, 2), 0);
    const QByteArray full = readFile(path());
    // The end of the first record: the count, 82 fixed bytes, 15 of font name and 3 of text, which
    // makes 104.
    const qsizetype first = 4 + 82 + 15 + 3;
    // Starts at 4, because a shorter file does not open, and stops before the full size, so the
    // second record is incomplete at each length.
    for (qsizetype len = 4; len < full.size(); ++len) {
        ASSERT_TRUE(writeFile(path(), full.left(len)));
        ItemFileReader r;
        ASSERT_EQ(r.openItemFile(path()), 0);
        EXPECT_EQ(r.itemCount(), 2);
        ASSERT_LE(r.recordLimit(), 2);
        TItemStatus a, b;
        b.lineColor = 0xABCDEF;  // untouched fields keep their values
        const int ra = r.readItem(a);
        // The limit is estimated from the size of the file, so it may allow a second record while
        // the first is still cut short. After a failed first read the second one must fail as
        // well.
        const int rb = r.recordLimit() > 1 ? r.readItem(b) : -1;
        EXPECT_EQ(ra == 0, len >= first) << len;
        EXPECT_EQ(rb, -1) << len;
        if (ra == 0) {
            EXPECT_EQ(a, items[1]);
        }
        // lineColor takes bytes 40 to 43 of a record, so the second one is whole only from length
        // 104 + 44 = 148. Until then the marker value must survive, even when some of the field's
        // bytes are present.
        if (len < first + 44) {
            EXPECT_EQ(b.lineColor, 0xABCDEFu) << len;
        }
        EXPECT_EQ(r.readItem(b), -1);  // and nothing after the end
    }
}

TEST_F(ItemFileTest, HostileCountsAndLengthsAreBoundedByTheFileSize) {
    const struct {
        const char* what;
        qint32 n;
        // The font length to plant. 2 is the true length of "MS", so the rows with 2 test the
        // count alone.
        qint32 len1;
    } cases[] = {
        {"huge N", 0x7FFFFFFF, 2},      {"negative N", -5, 2},
        {"negative length", 1, -1},     {"minimal negative length", 1, -2147483647 - 1},
        {"huge length", 1, 0x7FFFFFFF}, {"length just past the end", 1, 200},
    };
    for (const auto& c : cases) {
        QByteArray file;
        le32(file, c.n);
        QByteArray rec = handRecord(false, kText, 0, "MS", "ab");
        // Overwrite L1 (offset 52 of the record) with the hostile length.
        QByteArray l;
        le32(l, c.len1);
        // Replaces four bytes with four, so everything after the length keeps its place.
        rec.replace(52, 4, l);
        file += rec;
        ASSERT_TRUE(writeFile(path(), file));
        ItemFileReader r;
        // Opening needs only the count, so it succeeds even for a hostile one; the damage has to
        // be caught by the limit and by the record reads.
        ASSERT_EQ(r.openItemFile(path()), 0) << c.what;
        // The file has 90 bytes. The 86 after the count leave room for one smallest record of 82
        // and the start of another, so at most two reads are worth trying even when the count
        // claims 2147483647.
        EXPECT_LE(r.recordLimit(), 2) << c.what;
        std::vector<TItemStatus> back;
        const int good = readItemFile(path(), kPageLoad, back);
        EXPECT_LE(back.size(), 2u) << c.what;
        if (c.len1 != 2) {
            EXPECT_EQ(good, 0) << c.what;
        }
        if (c.n < 1) {
            EXPECT_TRUE(back.empty()) << c.what;
        }
    }
}

TEST_F(ItemFileTest, ReadsFromMemoryAsFromAFile) {
    const auto items = list({makeItem(kEllipse, 1, 2, 3, 4)});
    const QByteArray data = encodeItemFile(items, 1);
    ItemFileReader r;
    ASSERT_EQ(r.openItemData(data), 0);
    EXPECT_EQ(r.itemCount(), 1);
    TItemStatus back;
    EXPECT_EQ(r.readItem(back), 0);
    EXPECT_EQ(back, items[1]);
}

// The two readers that ship, each with its own rule for a record the file cuts short: the page
// load keeps it with the fields read (the rest as addItem leaves them) and removes it only
// when its kind was not read; the legacy rewrite leaves the whole file as it was.
class ShippedItemReaders : public ModelTest {};

TEST_F(ShippedItemReaders, TruncatedRecordFollowsTheRuleOfEachReader) {
    TItemStatus first = makeItem(kText, 1, 2, 3, 4);
    TItemStatus second = makeItem(kRectangle, 5, 6, 7, 8);
    second.lineColor = 0x00112233;
    second.lineCount = 4;
    QByteArray legacy;
    le32(legacy, 2);
    legacy += handRecord(true, kText, 0, "MS", "ab");
    const qsizetype firstEnd = legacy.size();
    // This record takes 78 + 3 = 81 bytes. The cuts below keep 0, 4 or 79 of them, so the legacy
    // file is incomplete in each case.
    legacy += handRecord(true, kRectangle, 0, "", "xyz");
    const QByteArray current = encodeItemFile(list({first, second}), 2);
    const qsizetype currentFirstEnd = 4 + 82 + 15 + 3;
    const struct {
        const char* what;
        qsizetype cut;  // bytes of the second record that are kept
        int pageItems;  // items after the page load's removal pass
        std::uint32_t lineColor;
        int lineCount, centerX;
    } cases[] = {
        {"second record missing", 0, 1, 0, 0, 0},
        // Fields not read keep what addItem gave the new item.
        {"only its kind", 4, 2, kColorBlue, 1, 0},
        {"cut inside its text", 78 + 1, 2, 0x00112233, 4, 5},
    };
    // The folder name has to match currentPage, which is set to 3 below.
    const QString page = workPath(QStringLiteral("3"));
    ASSERT_TRUE(QDir().mkpath(page));
    const QString file = page + QStringLiteral("/tav.dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Page load, current layout.
        f->document().documentVersion = {2, 0, 1, 0};
        f->book().currentPage = 3;
        ASSERT_TRUE(writeFile(file, current.left(currentFirstEnd + c.cut)));
        EXPECT_TRUE(f->PbfLoad(kPageFolder));
        // High() is the index of the last item, and items start at 1. With nothing left of the
        // second record its kind was never read, so the load drops it and only one item remains.
        ASSERT_EQ(f->list().High(), c.pageItems);
        EXPECT_EQ(f->list().items[1], first);
        if (c.pageItems == 2) {
            const TItemStatus& it = f->list().items[2];
            EXPECT_EQ(it.kind, kRectangle);
            EXPECT_FALSE(it.selected);
            EXPECT_EQ(it.lineColor, c.lineColor);
            EXPECT_EQ(it.lineCount, c.lineCount);
            EXPECT_EQ(it.centerX, c.centerX);
            // A text that is cut off is not kept in part: the item stays without text even if some
            // of its bytes were there.
            EXPECT_TRUE(it.text.isEmpty());
        }

        // Legacy rewrite: an incomplete file is left byte for byte.
        const QByteArray cutLegacy = legacy.left(firstEnd + c.cut);
        // Overwrites the file used for the page load, so the two readers are tested independently
        // of each other.
        ASSERT_TRUE(writeFile(file, cutLegacy));
        f->document().documentVersion = {2, 0, 0, 0};
        f->ConvertFileVer2000to2010();
        EXPECT_EQ(readFile(file), cutLegacy);
    }
    // A complete legacy file is rewritten in the current layout, flags kept.
    QByteArray whole;
    le32(whole, 1);
    whole += handRecord(true, kEllipse, 1, "", "xyz");
    ASSERT_TRUE(writeFile(file, whole));
    f->document().documentVersion = {2, 0, 0, 0};
    f->ConvertFileVer2000to2010();
    const QByteArray rewritten = readFile(file);
    // The legacy file had 4 + 78 + 3 = 85 bytes; the added align makes it 89.
    EXPECT_EQ(rewritten.size(), 4 + 82 + 3);
    // Flag bit 0 is still set. The rewrite must not clear selected the way the page load does, or
    // converting a file would change its contents.
    EXPECT_EQ(static_cast<unsigned char>(rewritten[8]), 1);
}

TEST_F(ItemFileTest, PartialRecordRuleDecidesWhatEveryCutYields) {
    const auto items = list({makeItem(kText, 1, 2, 3, 4), makeItem(kRectangle, 5, 6, 7, 8)});
    const QByteArray full = encodeItemFile(items, 2);
    const qsizetype firstEnd = 4 + 82 + 15 + 3;
    // Unlike the truncation test above, this includes the full size, so the whole file is checked
    // against both rules as well.
    for (qsizetype len = 4; len <= full.size(); ++len) {
        for (PartialRecord partial :
             {PartialRecord::KeepFieldsRead, PartialRecord::FailWholeFile}) {
            const bool keep = partial == PartialRecord::KeepFieldsRead;
            // The reader asks the callback for a new item before filling it, so the size of this
            // vector tells how many records were started, not how many were completed. Growing the
            // vector may move its items, so a reference is good only until the next call.
            std::vector<TItemStatus> out;
            const ItemFileReadResult r =
                readItemRecordsFromData(full.left(len), {false, partial, true},
                                        [&](int) -> TItemStatus& { return out.emplace_back(); });
            const int complete = len == full.size() ? 2 : len >= firstEnd ? 1 : 0;
            EXPECT_TRUE(r.opened);
            EXPECT_EQ(r.declared, 2);
            EXPECT_EQ(r.complete, complete) << len;
            EXPECT_EQ(r.whole(), len == full.size()) << len;
            // Keep: every record the remaining bytes could start; fail: up to the broken one.
            const std::size_t asked =
                keep ? static_cast<std::size_t>(std::min<qsizetype>(2, (len - 4) / 82 + 1))
                     : static_cast<std::size_t>(std::min(complete + 1, 2));
            // The rules differ at lengths 86 to 103, where the first record, 100 bytes long, is
            // unfinished. Keep asks for (86 - 4) / 82 + 1 = 2 items, because a record with empty
            // strings could have ended there; fail stops after 0 + 1 = 1. At the full length both
            // ask for 2.
            ASSERT_EQ(out.size(), asked) << len << (keep ? " keep" : " fail");
            if (complete >= 1) {
                EXPECT_EQ(out[0], items[1]);
            }
        }
    }
}

// Seeds for fuzz/fuzz_itemfile: a few valid files in both layouts, next to the test programs.
TEST_F(ItemFileTest, WritesFuzzSeedCorpus) {
    // The folder lies outside the temporary one, so the seeds outlast the test run. The seed test
    // for item files in test_fuzzseeds.cpp writes to the same folder, so file names must differ
    // between the two or one seed replaces the other.
    const QString seeds = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                          QStringLiteral("/../fuzz-seeds/itemfile"));
    ASSERT_TRUE(QDir().mkpath(seeds));
    TItemStatus t = makeItem(kText, 10, 20, 300, 40);
    t.text = QStringLiteral("新しい文字\r\n二行目");
    TItemStatus p = makeItem(kPhoto, -500, 20, 700, 500);
    p.imageNo = 1;
    TItemStatus r = makeItem(kRectangle, 0, 0, 100, 100);
    EXPECT_EQ(writeItemFile(seeds + QStringLiteral("/empty.dat"), list({}), 0), 0);
    EXPECT_EQ(writeItemFile(seeds + QStringLiteral("/text.dat"), list({t}), 1), 0);
    EXPECT_EQ(writeItemFile(seeds + QStringLiteral("/mixed.dat"), list({t, p, r}), 3), 0);
    QByteArray legacy;
    le32(legacy, 2);
    // Flags 1 and 2 give one selected item and one bitmap item, so the legacy seed covers both
    // bits.
    legacy += handRecord(true, kText, 1, "MS", "ab");
    legacy += handRecord(true, kPhoto, 2, "", "x");
    EXPECT_TRUE(writeFile(seeds + QStringLiteral("/legacy.dat"), legacy));
}
