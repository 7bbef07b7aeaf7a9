// Text dialog: activation, font list modes, validation, OK and the write-back.
#include "edit/mojiinput.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "edit/properties.h"
#include "feedback/userfeedback.h"
#include "store/cp932.h"
#include "tavdef.h"

namespace tav {

namespace {

int clampSpacing(long long points) {
    return static_cast<int>(std::clamp<long long>(points, kSpacingMin, kSpacingMax));
}

int clampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

// The toolbar's 16 sizes take indexes 0 to 15, so その他 lands on kMojiOtherIndex; a size added to
// toolbarPointEntries moves it, and that constant must follow.
const QStringList& mojiSizeEntries() {
    static const QStringList entries = toolbarPointEntries() + QStringList{mojiOtherText()};
    return entries;
}

QString mojiOtherText() {
    return QStringLiteral("その他");
}

QString allFontsWarningText() {
    return QStringLiteral(
        "縦書きに対応していないフォントを利用すると、文字化けする可能性があります。");
}

MojiDialog::MojiDialog(MojiFontSource fonts) : fonts_(std::move(fonts)) {
    sizeIndex = 2;  // "10"
    sizeText = mojiSizeEntries().at(sizeIndex);
    spacingText = QStringLiteral("0");
    memoText = QStringLiteral("新しい文字");
}

QString MojiDialog::selectedFont() const {
    return fontIndex >= 0 && fontIndex < fontEntries.size() ? fontEntries[fontIndex] : QString();
}

// An empty name gets the first row. An unknown face goes in front and shifts the other rows by
// one, so its index is 0. label1 is refreshed last to match the row.
void MojiDialog::selectOrKeep(const QString& face) {
    fontIndex = fontEntries.isEmpty() ? -1 : 0;
    const int found = static_cast<int>(fontEntries.indexOf(face));
    if (found >= 0) {
        fontIndex = found;
    } else if (!face.isEmpty()) {
        // A face this desktop lacks: keep it under its own name (drawing substitutes it).
        fontEntries.prepend(face);
        fontIndex = 0;
    }
    label1 = selectedFont();
}

void MojiDialog::FormActivate(const MojiExchange& x, UserFeedback& fb) {
    const int points = unitsToPoints(x.mojiFontSize);
    const QStringList& sizes = mojiSizeEntries();
    // Sizes match by text: 35 units give 10 points and row 2, while 46 units give 13 points, which
    // has no row and selects その他. fontSizeUnits keeps the exact units for that case.
    const int entry = static_cast<int>(sizes.indexOf(QString::number(points)));
    sizeIndex = entry >= 0 && entry < kMojiOtherIndex ? entry : kMojiOtherIndex;
    sizeText = sizes.at(sizeIndex);
    fontSizeUnits = x.mojiFontSize;
    spacingText = QString::number(clampSpacing(unitsToPoints(x.mojiLineSpacing)));
    vertical = x.mojiVertical;
    label1 = x.mojiFontName;
    memoText = x.mojiText;

    const QString face = label1;
    fontEntries = fonts_(true);
    fontIndex = static_cast<int>(fontEntries.indexOf(face));
    if (fontIndex >= 0) {
        setAllFonts(false, false, fb);
    } else {
        fontEntries = fonts_(true);
        fontIndex = static_cast<int>(fontEntries.indexOf(face));
        setAllFonts(true, false, fb);
    }
    // setAllFonts returns early when the mode is unchanged, so a missing face may not have been
    // added to the list yet; this call adds it.
    if (selectedFont() != face) selectOrKeep(face);
    directionToggled = false;
}

void MojiDialog::setAllFonts(bool checked, bool byUser, UserFeedback& fb) {
    if (checked == allFonts) return;
    allFonts = checked;
    if (checked && byUser) fb.showmess(allFontsWarningText());
    const QString remembered = label1;
    fontEntries = fonts_(checked);
    // The new list may lack the remembered face; it is then put in front, so switching modes does
    // not change the choice.
    selectOrKeep(remembered);
}

void MojiDialog::CheckBox1Click() {
    directionToggled = !directionToggled;
    label1 = selectedFont();
}

void MojiDialog::chooseFont(int index) {
    fontIndex = index >= 0 && index < fontEntries.size() ? index : -1;
    label1 = selectedFont();
}

bool MojiDialog::CheckMojiInput(UserFeedback& fb) const {
    auto fail = [&fb](const char16_t* text) {
        fb.showmess(QString::fromUtf16(text));
        return false;
    };
    if (sizeText.isEmpty()) return fail(u"文字の大きさを入力してください。");
    // その他 is no number; the size then comes from fontSizeUnits, so parsing is skipped. Zero passes
    // for both size and spacing.
    if (sizeText != mojiOtherText()) {
        const std::optional<int> size = parseIntegerText(sizeText);
        if (!size) return fail(u"文字の大きさに入力された値は数値として正しくありません。");
        if (*size < 0) return fail(u"文字の大きさにマイナス値を入力しないでください。");
    }
    if (spacingText.isEmpty()) return fail(u"行間隔を入力してください。");
    const std::optional<int> spacing = parseIntegerText(spacingText);
    if (!spacing) return fail(u"行間隔に入力された値は数値として正しくありません。");
    if (*spacing < 0) return fail(u"行間隔にマイナス値を入力しないでください。");
    if (selectedFont().isEmpty()) return fail(u"フォントを選択してください。");
    return true;
}

void MojiDialog::ComboBox2Change(UserFeedback& fb) {
    // Refused input leaves spacing and size as they were, and the dereference below relies on this
    // check having parsed the same text.
    if (!CheckMojiInput(fb)) return;
    if (sizeText == mojiOtherText()) {
        spacingText = QString::number(clampSpacing(Round(1.5 * unitsToPoints(fontSizeUnits))));
        return;
    }
    const int points = *parseIntegerText(sizeText);
    // Halves go to even: 10 points give spacing 15, and 11 points give 16.5, stored as 16.
    spacingText = QString::number(clampSpacing(Round(1.5 * points)));
    fontSizeUnits = pointsToUnits(points);
}

bool MojiDialog::Label3Click(MojiExchange& x, UserFeedback& fb) {
    if (!CheckMojiInput(fb)) return false;
    // Both strings are tested before the first write to x, so a refusal leaves the caller's fields
    // untouched.
    for (const QString& s : {memoText, selectedFont()}) {
        const QString bad = firstCp932Unencodable(s);
        if (!bad.isEmpty()) {
            fb.showmess(cp932RefusalText(bad));
            return false;
        }
    }
    x.mojiText = memoText;
    x.mojiLineSpacing = pointsToUnits(*parseIntegerText(spacingText));
    if (sizeText != mojiOtherText()) fontSizeUnits = pointsToUnits(*parseIntegerText(sizeText));
    x.mojiFontSize = fontSizeUnits;
    x.mojiFontName = selectedFont();
    x.mojiVertical = vertical;
    x.mojiDirectionToggled = directionToggled;
    label1 = selectedFont();
    return true;
}

void MojiDialog::Label_0Click(MojiExchange& x) const {
    x.mojiDirectionToggled = directionToggled;
}

MojiExchange mojiFromItem(const TItemStatus& item) {
    MojiExchange x;
    x.mojiText = item.text;
    x.mojiVertical = item.isVertical();
    x.mojiFontName = x.mojiVertical ? item.fontName.mid(1) : item.fontName;
    // Lines stack across the width in vertical text and down the height in horizontal text. A
    // height of 141 with three lines at pitch 53 gives 141 - 106 = 35 units. The wide arithmetic
    // lets a huge product be clamped instead of overflowing.
    const long long across = x.mojiVertical ? item.width : item.height;
    x.mojiFontSize =
        clampToInt(across - static_cast<long long>(item.linePitch) * (item.lineCount - 1LL));
    x.mojiLineSpacing = item.linePitch;
    x.mojiDirectionToggled = false;
    return x;
}

MojiWriteBack writeBackMoji(std::vector<TItemStatus>& items, std::size_t index,
                            const MojiExchange& x) {
    if (index < 1 || index >= items.size() || items[index].kind != kText)
        return MojiWriteBack::Ignored;
    if (x.mojiText.isEmpty()) {
        // Later items move down one place, so indexes and references the caller holds from here on
        // no longer fit.
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        return MojiWriteBack::Deleted;
    }
    TItemStatus& it = items[index];
    it.text = x.mojiText;
    it.linePitch = x.mojiLineSpacing;
    it.fontSize = x.mojiFontSize;
    it.fontName = x.mojiVertical ? QLatin1Char('@') + x.mojiFontName : x.mojiFontName;
    // Swapping first carries the extent along the lines to its new side: a 300 x 35 box becomes 35
    // x 300 before the across extent is replaced below.
    if (x.mojiDirectionToggled) std::swap(it.width, it.height);
    const int across =
        clampToInt(static_cast<long long>(it.linePitch) * (it.lineCount - 1LL) + it.fontSize);
    // A quarter turn exchanges the sides. Horizontal text at 0 or 180 and vertical text at other
    // angles use height; horizontal text at 90 and vertical text at 0 use width.
    if (!x.mojiVertical == (it.angle == 0 || it.angle == 180))
        it.height = across;
    else
        it.width = across;
    return MojiWriteBack::Written;
}

QString toCrLfText(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Consumes the pair as one break; without the extra step its LF would add a second one. A
        // CR at the very end fails the bounds test and counts as a lone break below.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            out += QStringLiteral("\r\n");
            ++i;
        } else if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator ||
                   c == QChar::LineSeparator || c == QLatin1Char('\r')) {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace tav
