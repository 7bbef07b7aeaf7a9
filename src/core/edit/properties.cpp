// Property toolbar: selection <-> control values, key filters and colour box entries.
#include "edit/properties.h"

#include <climits>
#include <cmath>

#include "book/booktype.h"
#include "edit/rotatetool.h"
#include "feedback/userfeedback.h"
#include "tavdef.h"

namespace tav {

namespace {

std::optional<int> narrow(long long v) {
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

// Round (halves to even) of a value that must land inside the int range.
std::optional<int> roundToInt(double v) {
    const double r = std::nearbyint(v);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (!(r >= double(INT_MIN) && r <= double(INT_MAX))) return std::nullopt;
    return static_cast<int>(r);
}

std::optional<int> pointsToUnitsChecked(int points) {
    return roundToInt(points * kMmPerPoint * 10);
}

bool isPetit(const QString& bookTypeName) {
    return bookTypeName == QLatin1String("Petit");
}

QString faceOf(const QString& fontName) {
    return fontName.startsWith(QLatin1Char('@')) ? fontName.mid(1) : fontName;
}

}  // namespace

// Entries are looked up by text, so each must be spelled as QString::number prints it.
const QStringList& toolbarPointEntries() {
    static const QStringList entries = {
        QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
        QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
        QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
        QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
    return entries;
}

// Accepts one optional sign and ASCII digits, nothing else: blanks, a sign alone and an empty text
// give nullopt.
std::optional<int> parseIntegerText(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == n) return std::nullopt;
    long long v = 0;
    for (; i < n; ++i) {
        const char16_t ch = text[i].unicode();
        if (ch < u'0' || ch > u'9') return std::nullopt;
        v = v * 10 + (ch - u'0');
        // One past INT_MAX is let through so that -2147483648 can be read; narrow refuses it
        // without the minus. Stopping inside the loop keeps v from overflowing on long input.
        if (v > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    return narrow(negative ? -v : v);
}

QString propertyFailureText() {
    return QStringLiteral("ボックスのプロパティ設定に失敗しました");
}

// The cover is measured from its centre. Inner pages are measured from half their height, and x
// stays as it is for side 2; otherwise the page width is added, less the spine except for Petit.
// With width 1000 and spine 50, x = -200 gives 750.
std::optional<QPoint> PageContext::toPage(long long x, long long y) const {
    const BookSizes s = bookTypeSizes(bookTypeName);
    std::optional<int> px, py;
    if (currentPage == 0) {
        px = roundToInt(double(x) + s.coverWidth / 2.0);
        py = roundToInt(double(y) + s.coverHeight / 2.0);
    } else {
        py = roundToInt(double(y) + s.innerHeight / 2.0);
        if (pageSide == 2)
            px = narrow(x);
        else if (isPetit(bookTypeName))
            px = narrow(x + s.innerWidth);
        else
            px = narrow(x + s.innerWidth - bookTypeSpine(bookTypeName));
    }
    if (!px || !py) return std::nullopt;
    return QPoint(*px, *py);
}

// Undoes toPage branch by branch, so the two must change together: 750 - 1000 + 50 gives back
// -200. One axis out of range fails the whole point.
std::optional<QPoint> PageContext::toOrg(long long x, long long y) const {
    const BookSizes s = bookTypeSizes(bookTypeName);
    std::optional<int> ox, oy;
    if (currentPage == 0) {
        ox = roundToInt(double(x) - s.coverWidth / 2.0);
        oy = roundToInt(double(y) - s.coverHeight / 2.0);
    } else {
        oy = roundToInt(double(y) - s.innerHeight / 2.0);
        if (pageSide == 2)
            ox = narrow(x);
        else if (isPetit(bookTypeName))
            ox = narrow(x - s.innerWidth);
        else
            ox = narrow(x - s.innerWidth + bookTypeSpine(bookTypeName));
    }
    if (!ox || !oy) return std::nullopt;
    return QPoint(*ox, *oy);
}

// Head and tail have a code per direction, centre has one for both. None gives -1, which must not
// reach an item; applyToItem tests for None first.
int alignCode(AlignmentButton button, bool vertical) {
    switch (button) {
        case AlignmentButton::Head:
            return vertical ? kAlignStartV : kAlignStartH;
        case AlignmentButton::Centre:
            return kAlignCentre;
        case AlignmentButton::Tail:
            return vertical ? kAlignEndV : kAlignEndH;
        case AlignmentButton::None:
            break;
    }
    return -1;
}

AlignmentButton alignButtonFor(int align, bool vertical) {
    if (align == kAlignCentre) return AlignmentButton::Centre;
    if (align == (vertical ? kAlignStartV : kAlignStartH)) return AlignmentButton::Head;
    if (align == (vertical ? kAlignEndV : kAlignEndH)) return AlignmentButton::Tail;
    return AlignmentButton::None;
}

// The low byte is red, as 0x0000FF for 赤 shows. Rows in the box are one higher than positions
// here, since row 0 is the custom colour.
const std::array<ColorEntry, 20>& colorBoxEntries() {
    static const std::array<ColorEntry, 20> entries = {{
        {0x000000, u"黒"},   {0x000080, u"栗色"}, {0x008000, u"緑"},       {0x008080, u"オリーブ"},
        {0x800000, u"濃紺"}, {0x800080, u"紫"},   {0x808000, u"青緑"},     {0x808080, u"灰色"},
        {0xC0C0C0, u"銀色"}, {0x0000FF, u"赤"},   {0x00FF00, u"黄緑"},     {0x00FFFF, u"黄"},
        {0xFF0000, u"青"},   {0xFF00FF, u"赤紫"}, {0xFFFF00, u"水色"},     {0xFFFFFF, u"白"},
        {0xC0DCC0, u"薄緑"}, {0xF0CAA6, u"空色"}, {0xF0FBFF, u"クリーム"}, {0xA4A0A0, u"中間灰色"},
    }};
    return entries;
}

QString customColorName() {
    return QStringLiteral("カスタム...");
}

// No row shown gives nullopt, on which applyToItem leaves the item's colour alone.
std::optional<std::uint32_t> ColorBoxState::selected() const {
    if (index < 0 || index >= count()) return std::nullopt;
    return colorAt(index);
}

// A named colour wins and leaves customColor as it was: 0x0000FF stands at position 9 and selects
// row 10. Anything else becomes the custom colour on row 0.
void ColorBoxState::select(std::uint32_t color) {
    const auto& e = colorBoxEntries();
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (e[i].color == color) {
            index = static_cast<int>(i) + 1;
            return;
        }
    }
    customColor = color;
    index = 0;
}

QString ColorBoxState::nameAt(int i) const {
    if (i == 0) return customColorName();
    return QString::fromUtf16(colorBoxEntries().at(static_cast<std::size_t>(i - 1)).name);
}

std::uint32_t ColorBoxState::colorAt(int i) const {
    if (i == 0) return customColor;
    return colorBoxEntries().at(static_cast<std::size_t>(i - 1)).color;
}

// Collects the values first and then fills the controls. Only a single selection gives values;
// with several items the place, size and angle texts are blank, which applyToItem reads as nothing
// to write. With nothing selected the controls keep their contents.
void ShowSelectionProperties(const std::vector<TItemStatus>& items, const PageContext& page,
                             PropertyControls& c) {
    std::vector<const TItemStatus*> sel;
    for (std::size_t i = 1; i < items.size(); ++i)
        if (items[i].selected) sel.push_back(&items[i]);
    if (sel.empty()) return;
    bool allText = true, anyText = false;
    for (const TItemStatus* it : sel) {
        allText = allText && it->kind == kText;
        anyText = anyText || it->kind == kText;
    }

    QString x, y, w, h, angle, face, size, spacing;
    std::optional<std::uint32_t> color;
    WritingDirection direction = WritingDirection::None;
    AlignmentButton alignment = AlignmentButton::None;
    if (sel.size() == 1) {
        const TItemStatus& it = *sel.front();
        // Items hold their centre, while the boxes show the top left corner in whole millimetres.
        // A centre of 500 with width 301 gives 500 - Round(150.5) = 350 before the page shift. A
        // corner out of range leaves both boxes blank.
        const std::optional<QPoint> corner =
            page.toPage(static_cast<long long>(it.centerX) - Round(it.width / 2.0),
                        static_cast<long long>(it.centerY) - Round(it.height / 2.0));
        if (corner) {
            x = QString::number(Round(corner->x() / 10.0));
            y = QString::number(Round(corner->y() / 10.0));
        }
        w = QString::number(Round(it.width / 10.0));
        h = QString::number(Round(it.height / 10.0));
        angle = QString::number(it.angle);
        color = it.color;
        const bool vertical = it.isVertical();
        direction = vertical ? WritingDirection::Vertical : WritingDirection::Horizontal;
        alignment = alignButtonFor(it.align, vertical);
        face = faceOf(it.fontName);
        size = QString::number(unitsToPoints(it.fontSize));
        spacing = QString::number(unitsToPoints(it.linePitch));
    }

    c.placeEnabled = c.sizeEnabled = c.angleEnabled = c.colorEnabled = true;
    c.placeX = x;
    c.placeY = y;
    c.width = w;
    c.height = h;
    c.angle = angle;
    if (color)
        c.colorBox.select(*color);
    else
        c.colorBox.clear();

    c.textControlsEnabled = c.textButtonsEnabled = false;
    if (allText) {
        c.textControlsEnabled = c.textButtonsEnabled = true;
        c.fontSize = {size, size.isEmpty() ? -1 : int(toolbarPointEntries().indexOf(size))};
        // A face missing from the list gives -1, and applying then keeps the item's own face.
        c.fontIndex = face.isEmpty() ? -1 : int(c.fontEntries.indexOf(face));
        c.rowInterval = {spacing,
                         spacing.isEmpty() ? -1 : int(toolbarPointEntries().indexOf(spacing))};
        c.direction = direction;
        c.alignment = alignment;
    }
    if (anyText) {
        // Clearing matters as well as disabling: applyToItem reads the texts without looking at
        // sizeEnabled, and an empty one leaves the extent as it is.
        c.sizeEnabled = false;
        c.width.clear();
        c.height.clear();
    }
}

void maskTextButtons(PropertyControls& c) {
    c.textButtonsEnabled = false;
    c.direction = WritingDirection::None;
    c.alignment = AlignmentButton::None;
}

namespace {

// The points of a size or spacing box as units: the shown entry, or else the typed text when
// there is one. Empty optional inside: nothing to write; outer nullopt: a failure.
std::optional<std::optional<int>> pointBoxUnits(const ComboState& box) {
    // A valid row wins over the text, so typed text counts only once the index has been
    // recomputed, as pointBoxEnter does. Row 2 reads 10 and gives 35 units.
    const QStringList& entries = toolbarPointEntries();
    QString text;
    if (box.index >= 0 && box.index < entries.size())
        text = entries[box.index];
    else if (!box.text.isEmpty())
        text = box.text;
    else
        return std::optional<int>();
    const std::optional<int> points = parseIntegerText(text);
    if (!points) return std::nullopt;
    const std::optional<int> units = pointsToUnitsChecked(*points);
    if (!units) return std::nullopt;
    return units;
}

// A millimetre box as units (mm x 10); empty inside when the box is empty.
std::optional<std::optional<int>> mmBoxUnits(const QString& text) {
    // The empty optional<int> returned here fills the outer optional; returning nullopt would turn
    // an empty box into a failure.
    if (text.isEmpty()) return std::optional<int>();
    const std::optional<int> mm = parseIntegerText(text);
    if (!mm) return std::nullopt;
    // Widened before the multiplication: 25 mm gives 250 units, and a product beyond int fails
    // instead of overflowing.
    const std::optional<int> units = narrow(static_cast<long long>(*mm) * 10);
    if (!units) return std::nullopt;
    return units;
}

// Writes the controls into one item in the order of the toolbar's rules; false at the first
// text that cannot be read (fields written before it keep their new values).
bool applyToItem(TItemStatus& it, const PageContext& page, PropertyControls& c,
                 std::uint32_t& shapeColor, UserFeedback& fb) {
    const auto x = mmBoxUnits(c.placeX);
    if (!x) return false;
    const auto y = mmBoxUnits(c.placeY);
    if (!y) return false;
    // toOrg needs both coordinates, so an empty box counts as 0 and its result is not used. At 35
    // mm with width 300 the centre is 350 + 150 = 500 before the page shift. The half extents are
    // those held before the new size is stored.
    const std::optional<QPoint> centre =
        page.toOrg(static_cast<long long>(Round(it.width / 2.0)) + x->value_or(0),
                   static_cast<long long>(Round(it.height / 2.0)) + y->value_or(0));
    if (!centre) return false;
    if (*x) it.centerX = centre->x();
    if (*y) it.centerY = centre->y();

    const auto w = mmBoxUnits(c.width);
    if (!w) return false;
    if (*w) it.width = **w;
    const auto h = mmBoxUnits(c.height);
    if (!h) return false;
    if (*h) it.height = **h;

    if (!c.angle.isEmpty()) {
        const std::optional<int> a = parseIntegerText(c.angle);
        if (!a) return false;
        it.angle = *a;
    }

    if (const std::optional<std::uint32_t> col = c.colorBox.selected()) {
        it.color = *col;
        shapeColor = *col;
    }

    if (it.kind == kText) {
        const auto size = pointBoxUnits(c.fontSize);
        if (!size) return false;
        if (*size) it.fontSize = **size;

        // The direction comes first because the face and the alignment below both ask
        // isVertical(). Picking Vertical for face A together with list row B ends as @B.
        const QString face = faceOf(it.fontName);
        if (c.direction == WritingDirection::Horizontal)
            it.fontName = face;
        else if (c.direction == WritingDirection::Vertical)
            it.fontName = QLatin1Char('@') + face;

        if (c.fontIndex >= 0 && c.fontIndex < c.fontEntries.size())
            it.fontName =
                (it.isVertical() ? QStringLiteral("@") : QString()) + c.fontEntries[c.fontIndex];

        if (c.alignment != AlignmentButton::None)
            it.align = alignCode(c.alignment, it.isVertical());

        const auto spacing = pointBoxUnits(c.rowInterval);
        if (!spacing) return false;
        if (*spacing) it.linePitch = **spacing;
    }

    // Runs after the angle was written above and takes it back for such a photo. The box is reset
    // too, so later items of the same pass read 0 and the message appears once.
    if (it.kind == kPhoto && !isRotatable(it)) {
        const std::optional<int> a = parseIntegerText(c.angle);
        if (a && *a != 0) {
            fb.information(rotateRefusalText());
            it.angle = 0;
            c.angle = QStringLiteral("0");
        }
    }
    return true;
}

}  // namespace

ApplyResult ApplyProperties(std::vector<TItemStatus>& items, const PageContext& page,
                            PropertyControls& c, std::uint32_t& shapeColor, UserFeedback& fb) {
    ApplyResult r;
    for (std::size_t i = 1; i < items.size(); ++i) {
        TItemStatus& it = items[i];
        if (!it.selected) continue;
        const TItemStatus before = it;
        const bool ok = applyToItem(it, page, c, shapeColor, fb);
        // Compared before ok is looked at, since a failed item may already have had some fields
        // written. The pass stops there, and earlier items keep their changes.
        if (!(it == before)) r.changed = true;
        if (!ok) {
            r.failed = true;
            fb.warning(propertyFailureText());
            break;
        }
    }
    return r;
}

ApplyResult pointBoxEnter(ComboState PropertyControls::*box, std::vector<TItemStatus>& items,
                          const PageContext& page, PropertyControls& c, std::uint32_t& shapeColor,
                          UserFeedback& fb) {
    // A close-up event that arrives while this runs finds the flag off and does not apply a second
    // time.
    c.closeUpEnabled = false;
    ComboState& b = c.*box;
    // With row 10 shown and 13 typed the index becomes -1, so the typed text is used; a stale row
    // would override it.
    b.index = static_cast<int>(toolbarPointEntries().indexOf(b.text));
    const ApplyResult r = ApplyProperties(items, page, c, shapeColor, fb);
    ShowSelectionProperties(items, page, c);
    c.closeUpEnabled = true;
    return r;
}

ApplyResult pointBoxCloseUp(std::vector<TItemStatus>& items, const PageContext& page,
                            PropertyControls& c, std::uint32_t& shapeColor, UserFeedback& fb) {
    if (!c.closeUpEnabled) return {};
    const ApplyResult r = ApplyProperties(items, page, c, shapeColor, fb);
    ShowSelectionProperties(items, page, c);
    return r;
}

namespace {

KeyVerdict filterKey(EditBoxText& box, QChar key, bool allowMinus) {
    const char16_t k = key.unicode();
    const bool digit = k >= u'0' && k <= u'9';
    const bool backspace = k == u'\b';
    const bool minus = allowMinus && k == u'-';
    if (!(digit || backspace || k == u'\r' || minus)) return KeyVerdict::Drop;
    // Offsets are clamped to the text: start 9 in three characters becomes 3 with length 0. The
    // selection is removed here, so for 1234 with 23 selected, key 5 leaves 14 and the caret at 1,
    // with the digit still to be inserted.
    const int start = qBound(0, box.selStart, int(box.text.size()));
    const int length = qBound(0, box.selLength, int(box.text.size()) - start);
    box.text.remove(start, length);
    box.selStart = start;
    box.selLength = 0;
    // Tested after the removal, so a minus may replace a fully selected text but is dropped while
    // a character is left.
    if (minus && !box.text.isEmpty()) return KeyVerdict::Drop;
    // The removal was the whole effect; delivering the key as well would erase one more character.
    if (backspace && length > 0) return KeyVerdict::Done;
    return KeyVerdict::Deliver;
}

}  // namespace

KeyVerdict InputEdit(EditBoxText& box, QChar key) {
    return filterKey(box, key, false);
}

KeyVerdict InputEdit2(EditBoxText& box, QChar key) {
    return filterKey(box, key, true);
}

}  // namespace tav
