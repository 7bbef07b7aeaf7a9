// Text dialog: the size list with "その他", the spacing from the size (halves to even), the
// validation messages in their order, the font list modes and a face the desktop lacks, the
// refusal of characters CP932 cannot hold, OK and cancel, and the write-back into the item.
#include "edit/mojiinput.h"
#include "store/cp932.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Handed to the dialog in place of the desktop's font query, so results don't depend on the
// machine's fonts. Both lists open with the same two faces; only the full one adds DejaVu Sans,
// and the font tests rely on that difference.
QStringList fakeFonts(bool allFonts) {
    if (allFonts)
        return {QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"),
                QStringLiteral("DejaVu Sans")};
    return {QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic")};
}

// Sizes and spacings are in item units, 254 to 72 points: 35 is 10 pt and 53 is 15 pt. The text
// holds a CR LF and only characters CP932 can encode, so OK accepts it unless a test changes it.
MojiExchange exchange(int fontSize, int spacing,
                      const QString& face = QStringLiteral("IPAPGothic")) {
    MojiExchange x;
    x.mojiText = QStringLiteral("旅の記録\r\n2024");
    x.mojiFontSize = fontSize;
    x.mojiLineSpacing = spacing;
    x.mojiFontName = face;
    return x;
}

class MojiDialogTest : public ::testing::Test {
  protected:
    MojiDialog dlg{fakeFonts};
    RecordingFeedback fb;
};

struct SizeCase {
    int units;
    const char* shown;
};

// Deriving from the dialog fixture gives each row a new dialog and an empty message list, so no
// row sees what another left behind.
class ActivationSizeTest : public MojiDialogTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ActivationSizeTest, SizeSelectsItsEntryOrOther) {
    const SizeCase c = GetParam();
    dlg.FormActivate(exchange(c.units, 53), fb);
    EXPECT_EQ(dlg.sizeText, QString::fromUtf8(c.shown)) << c.units;
    // The index and the text are separate fields; a size outside the list has to move both to the
    // "other" entry.
    EXPECT_EQ(mojiSizeEntries().at(dlg.sizeIndex), dlg.sizeText);
    EXPECT_EQ(dlg.spacingText, QStringLiteral("15"));
}

// The units are rounded to whole points before the lookup: 85 units are 24.09 pt and still select
// "24", while 300 units give 85, which has no entry.
INSTANTIATE_TEST_SUITE_P(Cases, ActivationSizeTest,
                         ::testing::Values(SizeCase{35, "10"}, SizeCase{85, "24"},
                                           SizeCase{28, "8"}, SizeCase{254, "72"},
                                           SizeCase{46, "その他"},     // 13 pt
                                           SizeCase{0, "その他"},      // 0 pt
                                           SizeCase{300, "その他"}));  // 85 pt

TEST_F(MojiDialogTest, OtherSizeKeepsTheItemsSizeAtOk) {
    dlg.FormActivate(exchange(46, 53), fb);
    // Zeros in the target make sure the 46 comes from the dialog: the text "その他" holds no number,
    // so OK has to use the units kept since the activation.
    MojiExchange x = exchange(0, 0);
    ASSERT_TRUE(dlg.Label3Click(x, fb));
    EXPECT_EQ(x.mojiFontSize, 46);
    EXPECT_EQ(x.mojiLineSpacing, 53);  // 15 pt
    EXPECT_EQ(x.mojiText, QStringLiteral("旅の記録\r\n2024"));
    EXPECT_EQ(x.mojiFontName, QStringLiteral("IPAPGothic"));
}

struct SpacingCase {
    const char* size;
    int startUnits;
    const char* spacing;
};

class SizeChangeTest : public MojiDialogTest, public ::testing::WithParamInterface<SpacingCase> {};

// The handler reads sizeText, so the test sets the text first and then calls it, as a change in
// the combo box would.
TEST_P(SizeChangeTest, SpacingIsOneAndAHalfTimesTheSizeHalvesToEven) {
    const SpacingCase c = GetParam();
    dlg.FormActivate(exchange(c.startUnits, 53), fb);
    dlg.sizeText = QString::fromUtf8(c.size);
    dlg.ComboBox2Change(fb);
    EXPECT_EQ(dlg.spacingText, QLatin1String(c.spacing)) << c.size;
    EXPECT_TRUE(fb.messages().isEmpty());
}

// 16.5 going down to 16 rules out rounding halves up, and 13.5 going up to 14 rules out cutting
// off the fraction. 800 would give 1200 and is held at 999. For "その他" the points come from the
// stored units, 46 being 13 pt.
INSTANTIATE_TEST_SUITE_P(Cases, SizeChangeTest,
                         ::testing::Values(SpacingCase{"24", 35, "36"},
                                           SpacingCase{"11", 35, "16"},      // 16.5
                                           SpacingCase{"9", 35, "14"},       // 13.5
                                           SpacingCase{"その他", 46, "20"},  // 13 pt: 19.5
                                           SpacingCase{"800", 35, "999"}));  // spin limit

// The complaint comes before any recalculation, so the spacing and the stored units stay those of
// the activation.
TEST_F(MojiDialogTest, ClearingTheSizeComplainsAtOnceAndChangesNothing) {
    dlg.FormActivate(exchange(35, 53), fb);
    dlg.sizeText.clear();
    dlg.ComboBox2Change(fb);
    EXPECT_EQ(fb.messages(), QStringList{QStringLiteral("文字の大きさを入力してください。")});
    EXPECT_EQ(dlg.spacingText, QStringLiteral("15"));
    EXPECT_EQ(dlg.fontSizeUnits, 35);
}

TEST_F(MojiDialogTest, ChoosingTwentyFourSetsSpacingAndSize) {
    dlg.FormActivate(exchange(35, 53), fb);
    dlg.sizeText = QStringLiteral("24");
    dlg.ComboBox2Change(fb);
    EXPECT_EQ(dlg.fontSizeUnits, 85);
    // An exchange with nothing filled in will do here, since a successful OK writes size and
    // spacing itself. 36 pt is 36 x 254 / 72 = 127 units.
    MojiExchange x;
    ASSERT_TRUE(dlg.Label3Click(x, fb));
    EXPECT_EQ(x.mojiFontSize, 85);
    EXPECT_EQ(x.mojiLineSpacing, 127);  // 36 pt
}

// "その他" stands for the size last in force, not the one the item came with: after 24 pt it means 85
// units, and the 46 from the activation is gone.
TEST_F(MojiDialogTest, SizeChangedThenOtherKeepsTheChangedSize) {
    dlg.FormActivate(exchange(46, 53), fb);
    dlg.sizeText = QStringLiteral("24");
    dlg.ComboBox2Change(fb);
    dlg.sizeText = mojiOtherText();
    dlg.ComboBox2Change(fb);
    MojiExchange x;
    ASSERT_TRUE(dlg.Label3Click(x, fb));
    EXPECT_EQ(x.mojiFontSize, 85);
}

struct CheckCase {
    const char* size;
    const char* spacing;
    bool fontChosen;
    const char* message;  // empty: passes
};

class CheckMojiInputTest : public MojiDialogTest,
                           public ::testing::WithParamInterface<CheckCase> {};

// Size is checked before spacing and spacing before font; within a number the order is empty, not
// a number, negative. The first failure ends the check, so one message at most is shown.
TEST_P(CheckMojiInputTest, FirstFailingCheckIsTheOnlyMessage) {
    const CheckCase c = GetParam();
    dlg.FormActivate(exchange(35, 53), fb);
    dlg.sizeText = QString::fromUtf8(c.size);
    dlg.spacingText = QString::fromUtf8(c.spacing);
    // The activation has already selected a face, so the selection must be taken away for the font
    // check to fail.
    if (!c.fontChosen) dlg.chooseFont(-1);
    const bool passes = *c.message == '\0';
    EXPECT_EQ(dlg.CheckMojiInput(fb), passes) << c.size << " / " << c.spacing;
    EXPECT_EQ(fb.messages(), passes ? QStringList() : QStringList{QString::fromUtf8(c.message)});
}

// Most failing rows leave the later fields bad as well, so a changed order would show as a
// different message. "1O" ends in the letter O. Zero passes for both numbers, and "その他" passes as
// a size without being parsed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckMojiInputTest,
    ::testing::Values(
        CheckCase{"", "x", false, "文字の大きさを入力してください。"},
        CheckCase{"1O", "", false, "文字の大きさに入力された値は数値として正しくありません。"},
        CheckCase{"-1", "", false, "文字の大きさにマイナス値を入力しないでください。"},
        CheckCase{"その他", "", false, "行間隔を入力してください。"},
        CheckCase{"0", "1.5", false, "行間隔に入力された値は数値として正しくありません。"},
        CheckCase{"0", "-3", false, "行間隔にマイナス値を入力しないでください。"},
        CheckCase{"0", "0", false, "フォントを選択してください。"}, CheckCase{"0", "0", true, ""},
        CheckCase{"その他", "12", true, ""}));

TEST_F(MojiDialogTest, FailedOkWritesNothing) {
    dlg.FormActivate(exchange(35, 53), fb);
    dlg.spacingText.clear();
    // The 99s are markers: a size or spacing written before the checks had finished would replace
    // them.
    MojiExchange x = exchange(99, 99);
    EXPECT_FALSE(dlg.Label3Click(x, fb));
    EXPECT_EQ(x.mojiFontSize, 99);
    EXPECT_EQ(x.mojiLineSpacing, 99);
}

struct Cp932Case {
    const char16_t* text;
    const char16_t* bad;  // empty: the text can be kept
};

class Cp932RefusalTest : public MojiDialogTest, public ::testing::WithParamInterface<Cp932Case> {};

// The encoding helper is tested first and then OK with the same text, so a failure shows which of
// the two is off. On refusal the target keeps its old text and the memo keeps the typed one, ready
// to be corrected.
TEST_P(Cp932RefusalTest, OkRefusesWhatCp932CannotHoldAndKeepsTheText) {
    const Cp932Case c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    const QString bad = QString::fromUtf16(c.bad);
    EXPECT_EQ(firstCp932Unencodable(text), bad);
    dlg.FormActivate(exchange(35, 53), fb);
    dlg.memoText = text;
    MojiExchange x = exchange(35, 53);
    const MojiExchange before = x;
    EXPECT_EQ(dlg.Label3Click(x, fb), bad.isEmpty());
    if (bad.isEmpty()) {
        EXPECT_EQ(x.mojiText, text);
        EXPECT_TRUE(fb.messages().isEmpty());
    } else {
        EXPECT_EQ(x.mojiText, before.mojiText);
        EXPECT_EQ(dlg.memoText, text);
        EXPECT_EQ(fb.messages(), QStringList{cp932RefusalText(bad)});
        // The comparison above builds its expected text with the same function, so it would hold
        // even if the character were left out; this line checks that it is really named.
        EXPECT_TRUE(fb.messages().value(0).contains(bad));
    }
}

// The emoji is two UTF-16 units and must come back whole, not as half a pair. With several bad
// characters only the first is reported, 서 and not 울. The zero width space is refused although it
// can't be seen. An empty text passes OK; writeBackMoji then deletes the item.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp932RefusalTest,
    ::testing::Values(Cp932Case{u"旅行😀の日", u"😀"}, Cp932Case{u"ソウル 서울", u"서"},
                      Cp932Case{u"Café", u"é"}, Cp932Case{u"a\u200Bb", u"\u200B"},
                      Cp932Case{u"①～〜−ｱ¥\r\nabc", u""}, Cp932Case{u"", u""}));

// A surrogate pair is given as one code point, and short codes are padded to four hex digits.
TEST(Cp932RefusalTextTest, NamesTheCharacterAndItsCodePoint) {
    const QString emoji = QString::fromUtf16(u"😀");
    EXPECT_TRUE(cp932RefusalText(emoji).contains(QStringLiteral("「😀」(U+1F600)")));
    EXPECT_TRUE(cp932RefusalText(QStringLiteral("é")).contains(QStringLiteral("「é」(U+00E9)")));
    // A text with "%2" in it is named as it is.
    EXPECT_TRUE(cp932RefusalText(QStringLiteral("%2")).contains(QStringLiteral("「%2」")));
}

// After the first activation the list holds all the faces although allFonts is false, so the flag
// alone does not tell which list is loaded.
TEST_F(MojiDialogTest, InstalledFaceIsSelectedInTheAllFontsList) {
    dlg.FormActivate(exchange(35, 53, QStringLiteral("IPAPGothic")), fb);
    EXPECT_FALSE(dlg.allFonts);
    EXPECT_EQ(dlg.fontEntries, fakeFonts(true));
    EXPECT_EQ(dlg.selectedFont(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(dlg.label1, QStringLiteral("IPAPGothic"));
}

TEST_F(MojiDialogTest, FaceTheDesktopLacksKeepsItsStoredName) {
    dlg.FormActivate(exchange(35, 53, QStringLiteral("メイリオ")), fb);
    EXPECT_TRUE(dlg.allFonts);
    EXPECT_EQ(dlg.selectedFont(), QStringLiteral("メイリオ"));
    // The missing face is put in front of the installed ones as an extra entry, hence the
    // comparison from entry 1 on.
    EXPECT_EQ(dlg.fontEntries.mid(1), fakeFonts(true));
    MojiExchange x;
    ASSERT_TRUE(dlg.Label3Click(x, fb));
    EXPECT_EQ(x.mojiFontName, QStringLiteral("メイリオ"));
    EXPECT_TRUE(fb.messages().isEmpty());  // set by the activation, not by the user
}

TEST_F(MojiDialogTest, VerticalCapableListKeepsAFaceWithoutTwin) {
    dlg.FormActivate(exchange(35, 53, QStringLiteral("メイリオ")), fb);
    ASSERT_TRUE(dlg.allFonts);
    // Found among all fonts: the box is cleared and the list becomes the vertical-capable one.
    dlg.FormActivate(exchange(35, 53, QStringLiteral("DejaVu Sans")), fb);
    EXPECT_FALSE(dlg.allFonts);
    // The shorter list lacks DejaVu Sans, so the list gets one extra entry in front and the item's
    // face stays selected.
    EXPECT_EQ(dlg.fontEntries.mid(1), fakeFonts(false));
    EXPECT_EQ(dlg.selectedFont(), QStringLiteral("DejaVu Sans"));
}

// Only switching to all fonts warns; switching back adds no message, so the count stays at 1. The
// selected face survives the change of list.
TEST_F(MojiDialogTest, UserSwitchingToAllFontsIsWarned) {
    dlg.FormActivate(exchange(35, 53, QStringLiteral("IPAGothic")), fb);
    dlg.allFonts = false;
    dlg.setAllFonts(true, true, fb);
    EXPECT_EQ(fb.messages(), QStringList{allFontsWarningText()});
    EXPECT_EQ(dlg.selectedFont(), QStringLiteral("IPAGothic"));
    dlg.setAllFonts(false, true, fb);
    EXPECT_EQ(fb.messages().size(), 1);
    EXPECT_EQ(dlg.fontEntries, fakeFonts(false));
}

// Each click flips the flag, so two clicks cancel out. OK does not reset it: the second click
// starts from the true left by the first and ends at false.
TEST_F(MojiDialogTest, DirectionToggledOnlyAfterAnOddNumberOfClicks) {
    dlg.FormActivate(exchange(35, 53), fb);
    MojiExchange x;
    dlg.vertical = true;
    dlg.CheckBox1Click();
    ASSERT_TRUE(dlg.Label3Click(x, fb));
    EXPECT_TRUE(x.mojiDirectionToggled);
    EXPECT_TRUE(x.mojiVertical);
    dlg.vertical = false;
    dlg.CheckBox1Click();
    ASSERT_TRUE(dlg.Label3Click(x, fb));
    EXPECT_FALSE(x.mojiDirectionToggled);
    dlg.FormActivate(exchange(35, 53), fb);
    EXPECT_FALSE(dlg.directionToggled);
}

// The toggle is handed over on cancel too, while the edited memo text is dropped.
TEST_F(MojiDialogTest, CancelWritesOnlyTheToggle) {
    dlg.FormActivate(exchange(35, 53), fb);
    dlg.memoText = QStringLiteral("changed");
    dlg.CheckBox1Click();
    MojiExchange x = exchange(35, 53);
    dlg.Label_0Click(x);
    EXPECT_EQ(x.mojiText, exchange(35, 53).mojiText);
    EXPECT_TRUE(x.mojiDirectionToggled);
}

// The leading "@" of the font name marks vertical text and is stripped for the dialog. Three lines
// across 141 units leave 141 - 2 x 53 = 35 for the size. Vertical text is measured on the width,
// horizontal on the height, so swapping the sides along with the font name gives 35 again.
TEST(MojiExchangeTest, ItemSizeIsTheAcrossLineExtentLessTheFurtherLines) {
    TItemStatus it = makeItem(kText, 0, 0, 141, 400);
    it.fontName = QStringLiteral("@IPAMincho");
    it.lineCount = 3;
    const MojiExchange v = mojiFromItem(it);
    EXPECT_TRUE(v.mojiVertical);
    EXPECT_EQ(v.mojiFontName, QStringLiteral("IPAMincho"));
    EXPECT_EQ(v.mojiFontSize, 35);
    EXPECT_EQ(v.mojiLineSpacing, 53);
    it.fontName = QStringLiteral("IPAMincho");
    std::swap(it.width, it.height);
    EXPECT_EQ(mojiFromItem(it).mojiFontSize, 35);
    EXPECT_FALSE(mojiFromItem(it).mojiVertical);
}

struct WriteBackCase {
    const char* name;
    bool vertical;
    bool toggled;
    int angle;
    int width, height;  // expected
};

class WriteBackTest : public ::testing::TestWithParam<WriteBackCase> {};

// Only the side across the lines is replaced: the height for horizontal text at 0 or 180, the
// width at 90, and the other way round for vertical text. A toggled direction also carries the old
// length over: 300 x 50 turned to vertical becomes 141 wide and 300 high.
TEST_P(WriteBackTest, AcrossLineExtentFollowsDirectionAndAngle) {
    const WriteBackCase c = GetParam();
    auto items = itemList({makeItem(kText, 10, 20, 300, 50)});
    items[1].angle = c.angle;
    items[1].lineCount = 3;
    MojiExchange x;
    x.mojiText = QStringLiteral("a\r\nb\r\nc");
    x.mojiFontSize = 35;
    x.mojiLineSpacing = 53;
    x.mojiFontName = QStringLiteral("IPAMincho");
    x.mojiVertical = c.vertical;
    x.mojiDirectionToggled = c.toggled;
    EXPECT_EQ(writeBackMoji(items, 1, x), MojiWriteBack::Written);
    EXPECT_EQ(items[1].width, c.width) << c.name;
    EXPECT_EQ(items[1].height, c.height) << c.name;
    // Direction is stored in the font name, so the "@" that mojiFromItem strips has to be put back
    // here.
    EXPECT_EQ(items[1].fontName,
              c.vertical ? QStringLiteral("@IPAMincho") : QStringLiteral("IPAMincho"));
    EXPECT_EQ(items[1].text, x.mojiText);
    EXPECT_EQ(items[1].fontSize, 35);
    EXPECT_EQ(items[1].linePitch, 53);
}

// Across-line extent 53 x 2 + 35 = 141.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteBackTest,
    ::testing::Values(WriteBackCase{"horizontal", false, false, 0, 300, 141},
                      WriteBackCase{"horizontal at 180", false, false, 180, 300, 141},
                      WriteBackCase{"horizontal at 90", false, false, 90, 141, 50},
                      WriteBackCase{"turned to vertical", true, true, 0, 141, 300},
                      WriteBackCase{"vertical at 90", true, false, 90, 300, 141},
                      WriteBackCase{"angle 450 is not 90", false, false, 450, 141, 50}));

// Items count from 1, and entry 0 is not an item: three items make four entries, and three remain
// after the deletion. The ellipse moves down from 3 to 2, so indexes held from before no longer
// fit. A non-text item, entry 0 and an index past the end are ignored.
TEST(WriteBackTest, EmptyTextDeletesTheItemOnly) {
    auto items = itemList({makeItem(kRectangle, 0, 0, 10, 10), makeItem(kText, 5, 5, 300, 35),
                           makeItem(kEllipse, 1, 1, 20, 20)});
    MojiExchange x;
    EXPECT_EQ(writeBackMoji(items, 2, x), MojiWriteBack::Deleted);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].kind, kRectangle);
    EXPECT_EQ(items[2].kind, kEllipse);
    EXPECT_EQ(writeBackMoji(items, 1, x), MojiWriteBack::Ignored);
    EXPECT_EQ(writeBackMoji(items, 0, x), MojiWriteBack::Ignored);
    EXPECT_EQ(writeBackMoji(items, 7, x), MojiWriteBack::Ignored);
    EXPECT_EQ(items.size(), 3u);
}

// A lone LF, a lone CR and the paragraph separator U+2029 each become one CR LF. A CR LF already
// there must not be doubled, and a line break at the end is kept.
TEST(MojiTextTest, EditorLinesBecomeCrLf) {
    EXPECT_EQ(toCrLfText(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(toCrLfText(QStringLiteral("a\r\nb\n")), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(toCrLfText(QString::fromUtf16(u"a\u2029b")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(toCrLfText(QStringLiteral("a\rb")), QStringLiteral("a\r\nb"));
}

}  // namespace
}  // namespace tav::test
