// Item list of the current page: creation with default sizes and positions, selection, copy
// and paste, deletion, stacking order, writing direction, bounding box, limits and zoom.
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "book/booktype.h"
#include "document/form2.h"

namespace tav {

namespace {

constexpr int kZoomTable[9] = {0, 150, 100, 80, 60, 46, 35, 30, 26};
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

double TForm2::amp() const {
    const int level = std::clamp(zoomLevel, 1, 8);
    return 10.0 / kZoomTable[level];
}

void TForm2::ampL() {
    if (zoomLevel <= 7) ++zoomLevel;
    toolbar.zoomInEnabled = zoomLevel < 8;
    toolbar.zoomOutEnabled = true;
}

void TForm2::ampS() {
    if (zoomLevel > 1) --zoomLevel;
    toolbar.zoomOutEnabled = zoomLevel > 1;
    toolbar.zoomInEnabled = true;
}

int TForm2::cPosX() const {
    return Round(amp() * scrollX) + canvasWidth / 2;
}
int TForm2::cPosY() const {
    return Round(amp() * scrollY) + canvasHeight / 2;
}

void TForm2::toolmask() {
    toolbar.selectionToolsEnabled = false;
    toolbar.textButtonsEnabled = false;
    toolbar.horizontalDown = false;
    toolbar.verticalDown = false;
}

void TForm2::toolshow() {
    toolbar.selectionToolsEnabled = true;
}

void TForm2::addItem() {
    notSelect();
    items.emplace_back();
    anySelected = true;
    TItemStatus& it = items.back();
    it.selected = true;
    it.reserved = false;
    it.angle = 0;
    it.centerX = 0;
    it.centerY = 0;
    it.lineColor = defaultLineColor;
    it.lineCount = 1;
}

void TForm2::addText(int x, int y, const QString& text) {
    mement(1);
    addItem();
    TItemStatus& it = items.back();
    it.kind = kText;
    it.color = textColor;
    QString t = text;
    const int crlf = t.indexOf(QLatin1String("\r\n"));
    if (crlf >= 0) t.truncate(crlf);
    if (t.isEmpty() || t == QLatin1String(" ")) t = kNewText;
    it.text = t;
    it.align = kAlignStartH;
    it.fontName = QStringLiteral("ＭＳ Ｐゴシック");
    it.height = 35;
    it.linePitch = 53;
    it.fontSize = 35;
    const int w = QFontMetrics(canvasFont).horizontalAdvance(t);  // canvas text width, pixels
    it.width = Round(w / amp());
    if (x != 0) it.centerX = Round(x / amp());
    if (y != 0) it.centerY = Round(y / amp());
    if (x == 0 && y == 0) {
        it.centerY = 500;
        if (isDouble()) {
            const BookSizes s = bookTypeSizes(bookTypeName);
            const int half = (s.innerWidth - bookTypeSpine(bookTypeName)) / 2;
            it.centerX = pageSide == 2 ? half : pageSide == 1 ? -half : 0;
        } else {
            it.centerX = 180;
        }
    }
    while (positionTaken(items, it.centerX, it.centerY)) it.centerY += 60;
}

void TForm2::addRect(int x1, int y1, int x2, int y2, bool isRectangle) {
    mement(1);
    addItem();
    TItemStatus& it = items.back();
    it.kind = isRectangle ? kRectangle : kEllipse;
    it.color = shapeColor;
    it.text = QStringLiteral("図形") + QString::number(items.size());
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    int pw = right - left, ph = bottom - top;
    if (pw > 1) {
        if (ph <= 1) ph = 2;
    } else if (ph > 1) {
        pw = 2;
    } else {
        pw = items[0].width;  // a click: the size remembered from the last drawn shape
        ph = items[0].height;
    }
    const double a = amp();
    it.centerX = Round((left + pw / 2) / a);
    it.centerY = Round((top + ph / 2) / a);
    it.width = Round(pw / a);
    it.height = Round(ph / a);
    items[0].width = Round(a * it.width);
    items[0].height = Round(a * it.height);
}

void TForm2::setCopyItems() {
    for (int i = 1; i <= High(); ++i)
        if (items[i].selected) items[i].copyMark = true;
}

void TForm2::copyItems() {
    mement(1);
    const int high = High();
    for (int i = 1; i <= high; ++i) {
        if (!items[i].copyMark) continue;
        const int kind = items[i].kind;
        if (kind != kText && kind != kEllipse && kind != kRectangle) continue;
        addItem();
        items[i].copyMark = false;
        TItemStatus copy = items[i];
        copy.centerX += 50;
        copy.centerY += 50;
        copy.selected = false;
        copy.copyMark = false;
        items.back() = copy;
    }
}

void TForm2::deleteItem() {
    fb.hourglass(true);
    mement(2);
    size_t i = 1;
    while (i < items.size()) {
        if (!items[i].selected) {
            ++i;
            continue;
        }
        // A photo whose imageNo names no slot (a record read with 0 or less) owns no
        // picture: nothing is renumbered, or every other photo would show its neighbour's.
        if (items[i].kind == kPhoto && items[i].imageNo >= 1 && items[i].imageNo <= kCacheSlots) {
            const int removed = items[i].imageNo;
            for (size_t j = 1; j < items.size(); ++j)
                if (items[j].imageNo > removed) --items[j].imageNo;
            cache.imgPopPush(removed);
        }
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    anySelected = false;
    toolmask();
    fb.hourglass(false);
}

void TForm2::LFItem() {
    mement(1);
    int j = High();
    int i = 1;
    while (i <= j) {
        if (items[i].selected) {
            items[0] = items[i];
            for (int k = i; k < High(); ++k) items[k] = items[k + 1];
            items[High()] = items[0];
            --j;
        } else {
            ++i;
        }
    }
}

void TForm2::LBItem() {
    mement(1);
    const int high = High();
    int s = 1;
    while (s < high && items[s].selected) ++s;  // leading selected run, at most High - 1
    int j = s;
    int e = high;
    while (e >= j) {
        if (items[e].selected && e > s) {
            items[0] = items[e];
            for (int k = e; k > s; --k) items[k] = items[k - 1];
            items[s] = items[0];
            ++j;
        } else {
            --e;
        }
    }
}

void TForm2::allSelect() {
    for (int i = 1; i <= High(); ++i) items[i].selected = true;
    anySelected = true;
}

void TForm2::notSelect() {
    for (int i = 1; i <= High(); ++i) items[i].selected = false;
    anySelected = false;
    lastClickHitUnselected = true;
    toolmask();
}

void TForm2::setItemSelect() {
    anySelected = false;
    for (int i = 1; i <= High(); ++i)
        if (items[i].selected) anySelected = true;
}

void TForm2::FontTateYoko() {
    for (int i = High(); i >= 1; --i) {
        TItemStatus& it = items[i];
        if (!it.selected || it.kind != kText) continue;
        if (it.fontName.startsWith(QLatin1Char('@'))) {
            if (toolbar.horizontalDown) {
                it.fontName.remove(0, 1);
                std::swap(it.width, it.height);
            }
        } else if (toolbar.verticalDown) {
            it.fontName.prepend(QLatin1Char('@'));
            std::swap(it.width, it.height);
        }
    }
}

UnitRect TForm2::SelectMaxRect() const {
    double left = 2147483647.0, top = 2147483647.0;
    double right = -2147483647.0, bottom = -2147483647.0;
    for (int i = 1; i <= High(); ++i) {
        const TItemStatus& it = items[i];
        if (!it.selected) continue;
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
    const bool spread = f.isDouble();
    for (int i = 1; i <= f.High(); ++i) {
        const TItemStatus& it = f.items[i];
        if (!counts(it)) continue;
        if (spread) {
            if (++total >= 2 * limit) return true;
            if ((f.pageSide == 2 && it.centerX >= 0) || (f.pageSide == 1 && it.centerX < 0)) ++half;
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
