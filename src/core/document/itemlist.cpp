// Item list of the current page: creation with default sizes and positions, selection, copy
// and paste, deletion, stacking order, writing direction, bounding box, limits and zoom.
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "book/booktype.h"
#include "document/form2.h"

namespace tav {

namespace {

// Edits the vector of page items in place, with slot 0 as spare storage that the loops skip by
// starting at 1. Adding, pasting, deleting and reordering call mement before the first change, so
// the snapshot holds the page as it was. New items go through addItem, which drops the old
// selection and appends a selected item for the caller to fill in. Positions passed to addText and
// addRect are canvas pixels, divided by the zoom factor to give units. The selected flags belong
// to the items; anySelected is a separate summary that setItemSelect can rebuild from them.
const QString kNewText = QStringLiteral("新しい文字");

// A position is taken when more than one item of slots 1..High sits exactly there (the new
// item itself is one of them).
bool positionTaken(const std::vector<TItemStatus>& items, int x, int y) {
    int n = 0;
    for (size_t i = 1; i < items.size(); ++i)
        if (items[i].centerX == x && items[i].centerY == y && ++n > 1) return true;
    return false;
}

}  // namespace

void TForm2::ampL() {
    view_.ampL();
    // Only the direction just taken can reach its limit, so that button asks the view, while the
    // opposite one is simply enabled.
    editor_.toolbar.zoomInEnabled = view_.canZoomIn();
    editor_.toolbar.zoomOutEnabled = true;
}

void TForm2::ampS() {
    view_.ampS();
    editor_.toolbar.zoomOutEnabled = view_.canZoomOut();
    editor_.toolbar.zoomInEnabled = true;
}

// Appends a selected item and leaves kind, size and text to the caller. The append may reallocate
// the vector, so references to items taken before this call must not be used after it.
void TForm2::addItem() {
    notSelect();
    list_.items.emplace_back();
    list_.anySelected = true;
    TItemStatus& it = list_.items.back();
    it.selected = true;
    it.reserved = false;
    it.angle = 0;
    it.centerX = 0;
    it.centerY = 0;
    it.lineColor = list_.defaultLineColor;
    it.lineCount = 1;
}

// x and y are canvas pixels; both zero asks for the default place. A single zero is a real
// coordinate and keeps the 0 set by addItem.
void TForm2::addText(int x, int y, const QString& text) {
    mement(1);
    addItem();
    TItemStatus& it = list_.items.back();
    it.kind = kText;
    it.color = list_.textColor;
    QString t = text;
    const int crlf = t.indexOf(QLatin1String("\r\n"));
    // Only the first line is kept: "abc\r\ndef" becomes "abc", and text that starts with the break
    // becomes empty and gets the placeholder below.
    if (crlf >= 0) t.truncate(crlf);
    if (t.isEmpty() || t == QLatin1String(" ")) t = kNewText;
    it.text = t;
    it.align = kAlignStartH;
    it.fontName = QStringLiteral("ＭＳ Ｐゴシック");
    it.height = 35;
    it.linePitch = 53;
    it.fontSize = 35;
    const int w = QFontMetrics(view_.canvasFont).horizontalAdvance(t);  // canvas text width, pixels
    // The width is measured in pixels, so it is divided by the zoom: 70 pixels at zoom 0.5 give
    // 140 units.
    it.width = Round(w / view_.amp());
    if (x != 0) it.centerX = Round(x / view_.amp());
    if (y != 0) it.centerY = Round(y / view_.amp());
    if (x == 0 && y == 0) {
        it.centerY = 500;
        if (book_.isDouble()) {
            const BookSizes s = bookTypeSizes(book_.bookTypeName);
            const int half = (s.innerWidth - bookTypeSpine(book_.bookTypeName)) / 2;
            // On a spread x = 0 is the middle, so the side decides the sign. With an inner width
            // of 3000 and a spine of 100, half is 1450: side 2 gets 1450, side 1 gets -1450, any
            // other side 0.
            it.centerX = book_.pageSide == 2 ? half : book_.pageSide == 1 ? -half : 0;
        } else {
            it.centerX = 180;
        }
    }
    while (positionTaken(list_.items, it.centerX, it.centerY)) it.centerY += 60;
}

void TForm2::addRect(int x1, int y1, int x2, int y2, bool isRectangle) {
    mement(1);
    addItem();
    TItemStatus& it = list_.items.back();
    it.kind = isRectangle ? kRectangle : kEllipse;
    it.color = list_.shapeColor;
    it.text = QStringLiteral("図形") + QString::number(list_.items.size());
    // The two corners may come in any order, so a drag up or to the left gives the same shape.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    int pw = right - left, ph = bottom - top;
    if (pw > 1) {
        // A flat drag keeps a thickness of 2 pixels: from (10,40) to (110,40) is 100 by 2.
        if (ph <= 1) ph = 2;
    } else if (ph > 1) {
        pw = 2;
    } else {
        pw = list_.items[0].width;  // a click: the size remembered from the last drawn shape
        ph = list_.items[0].height;
    }
    const double a = view_.amp();
    // Continuing that drag at zoom 0.5: centre x is (10 + 50) / 0.5 = 120 and width is 200 units.
    it.centerX = Round((left + pw / 2) / a);
    it.centerY = Round((top + ph / 2) / a);
    it.width = Round(pw / a);
    it.height = Round(ph / a);
    // Slot 0 keeps the size in pixels, unlike the other slots, because the click case above reads
    // it as pixels before dividing by the zoom.
    list_.items[0].width = Round(a * it.width);
    list_.items[0].height = Round(a * it.height);
}

// Marks add up: items marked earlier and no longer selected keep their mark until copyItems clears
// it.
void TForm2::setCopyItems() {
    for (int i = 1; i <= list_.High(); ++i)
        if (list_.items[i].selected) list_.items[i].copyMark = true;
}

void TForm2::copyItems() {
    mement(1);
    // Fixed before the loop, so the copies appended below are not visited themselves.
    const int high = list_.High();
    for (int i = 1; i <= high; ++i) {
        if (!list_.items[i].copyMark) continue;
        const int kind = list_.items[i].kind;
        if (kind != kText && kind != kEllipse && kind != kRectangle) continue;
        // This clears every selected flag, which is why the loop goes by copyMark. Items are
        // reached by index because the append can move them.
        addItem();
        list_.items[i].copyMark = false;
        TItemStatus copy = list_.items[i];
        copy.centerX += 50;
        copy.centerY += 50;
        copy.selected = false;
        copy.copyMark = false;
        list_.items.back() = copy;
    }
}

void TForm2::deleteItem() {
    fb_.hourglass(true);
    mement(2);
    size_t i = 1;
    while (i < list_.items.size()) {
        if (!list_.items[i].selected) {
            ++i;
            continue;
        }
        // A photo whose imageNo names no slot (a record read with 0 or less) owns no
        // picture: nothing is renumbered, or every other photo would show its neighbour's.
        if (list_.items[i].kind == kPhoto && list_.items[i].imageNo >= 1 &&
            list_.items[i].imageNo <= kCacheSlots) {
            const int removed = list_.items[i].imageNo;
            // Closes the gap in the picture numbers: after removing 2 from 1, 2, 3, the photo with
            // 3 becomes 2. The cache is then told the removed number, so both sides must stay in
            // step.
            for (size_t j = 1; j < list_.items.size(); ++j)
                if (list_.items[j].imageNo > removed) --list_.items[j].imageNo;
            pages_.cache.imgPopPush(removed);
        }
        // The next item slides into slot i, so i is not advanced.
        list_.items.erase(list_.items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    list_.anySelected = false;
    editor_.toolmask();
    fb_.hourglass(false);
}

// Moves the selected items to the end of the list in their existing order. With A and C selected,
// A B C D becomes B D A C.
void TForm2::LFItem() {
    mement(1);
    int j = list_.High();
    int i = 1;
    while (i <= j) {
        if (list_.items[i].selected) {
            list_.items[0] = list_.items[i];
            for (int k = i; k < list_.High(); ++k) list_.items[k] = list_.items[k + 1];
            list_.items[list_.High()] = list_.items[0];
            // Slots above j hold items already moved; without shrinking j they would be moved
            // again and again. i stays, since an unchecked item slid into it.
            --j;
        } else {
            ++i;
        }
    }
}

// Moves the selected items to the start of the list, keeping their order. With B and D selected, A
// B C D becomes D A B C, then B D A C.
void TForm2::LBItem() {
    mement(1);
    const int high = list_.High();
    int s = 1;
    while (s < high && list_.items[s].selected) ++s;  // leading selected run, at most High - 1
    int j = s;
    int e = high;
    while (e >= j) {
        if (list_.items[e].selected && e > s) {
            list_.items[0] = list_.items[e];
            // Going from the end and inserting at the same slot s puts each earlier item before
            // the later ones. e stays, as its slot now holds an unchecked item.
            for (int k = e; k > s; --k) list_.items[k] = list_.items[k - 1];
            list_.items[s] = list_.items[0];
            ++j;
        } else {
            --e;
        }
    }
}

void TForm2::allSelect() {
    for (int i = 1; i <= list_.High(); ++i) list_.items[i].selected = true;
    list_.anySelected = true;
}

void TForm2::notSelect() {
    for (int i = 1; i <= list_.High(); ++i) list_.items[i].selected = false;
    list_.anySelected = false;
    list_.lastClickHitUnselected = true;
    editor_.toolmask();
}

void TForm2::setItemSelect() {
    list_.anySelected = false;
    for (int i = 1; i <= list_.High(); ++i)
        if (list_.items[i].selected) list_.anySelected = true;
}

void TForm2::FontTateYoko() {
    for (int i = list_.High(); i >= 1; --i) {
        TItemStatus& it = list_.items[i];
        if (!it.selected || it.kind != kText) continue;
        // The leading @ marks vertical text. Width and height are swapped only when the prefix
        // really changes, so repeating the same direction does nothing.
        if (it.fontName.startsWith(QLatin1Char('@'))) {
            if (editor_.toolbar.horizontalDown) {
                it.fontName.remove(0, 1);
                std::swap(it.width, it.height);
            }
        } else if (editor_.toolbar.verticalDown) {
            it.fontName.prepend(QLatin1Char('@'));
            std::swap(it.width, it.height);
        }
    }
}

UnitRect TForm2::SelectMaxRect() const {
    double left = 2147483647.0, top = 2147483647.0;
    double right = -2147483647.0, bottom = -2147483647.0;
    for (int i = 1; i <= list_.High(); ++i) {
        const TItemStatus& it = list_.items[i];
        if (!it.selected) continue;
        // Dividing by 2.0 keeps the half unit of odd sizes until the final rounding. The item's
        // angle is not taken into account.
        left = std::min(left, it.centerX - it.width / 2.0);
        top = std::min(top, it.centerY - it.height / 2.0);
        right = std::max(right, it.centerX + it.width / 2.0);
        bottom = std::max(bottom, it.centerY + it.height / 2.0);
    }
    return {Round(left), Round(top), Round(right), Round(bottom)};
}

namespace {

// Walks the items counting those that match; on a spread the total and the active half are
// counted, on the cover every match counts for the half.
template <typename Pred>
bool pageHalfFull(const TForm2& f, int limit, Pred counts) {
    int total = 0, half = 0;
    const bool spread = f.book().isDouble();
    for (int i = 1; i <= f.list().High(); ++i) {
        const TItemStatus& it = f.list().items[i];
        if (!counts(it)) continue;
        if (spread) {
            // With a limit of 5, a spread is full at 10 matches in total, or at 5 on the active
            // side.
            if (++total >= 2 * limit) return true;
            // An item belongs to the side its centre lies on, and a centre of exactly 0 counts for
            // side 2.
            if ((f.book().pageSide == 2 && it.centerX >= 0) ||
                (f.book().pageSide == 1 && it.centerX < 0))
                ++half;
        } else {
            ++half;
        }
        if (half >= limit) return true;
    }
    return false;
}

}  // namespace

bool TForm2::CountPageImg(int limit) const {
    return pageHalfFull(*this, limit, [](const TItemStatus& it) { return it.kind == kPhoto; });
}

bool TForm2::CountPageITEM(int limit) const {
    return pageHalfFull(*this, limit, [](const TItemStatus& it) { return it.kind != kBroken; });
}

}  // namespace tav
