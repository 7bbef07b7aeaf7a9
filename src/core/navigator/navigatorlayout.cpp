/*
 * Turns a book type's unit sizes into pixel rectangles for the navigator column, and answers
 * questions about clicks, labels and photo cells. layoutNavigator scales the sizes once, then
 * places frames, thumbnails and labels on a common row pitch of h + 17 pixels. The label loop,
 * navigatorLabelPageIndex and whatPageNo rest on the same numbering, so they must change together.
 */
#include "navigator/navigatorlayout.h"

#include <QFileInfo>

#include "book/booktype.h"

namespace tav {

namespace {

constexpr int kSheetCount = 15;
constexpr int kSides = 2;  // every book type is a book of spreads

// Frame widths of page index 1 (the right-hand half only) and of the last page index (the
// left-hand half only), from the cover's pixel width; "Petit" uses its own rule below.
struct HalfFrameRule {
    int divisor, firstAdd, lastAdd;
};

// With a cover 60 pixels wide, "Basic" gets 60 / 2 + 2 = 32 for page index 1 and 33 for the last
// one, while "ピクノート S" gets 60 / 4 + 4 = 19 for both.
HalfFrameRule halfFrameRule(const QString& name) {
    if (name == QLatin1String("Grand") || name == QStringLiteral("ピクノート L")) return {2, 7, 8};
    if (name == QStringLiteral("ピクノート S")) return {4, 4, 4};
    return {2, 2, 3};  // "Basic", "Extra", "Extra GRAND", "ピクノート M"
}

QRect labelRect(const QSize& size, int left, int top) {
    return QRect(left, top, size.width(), size.height());
}

}  // namespace

NavigatorLayout layoutNavigator(const QString& bookTypeName, const LabelSizer& labelSize) {
    NavigatorLayout L;
    const BookTypeInfo* t = findBookType(bookTypeName);
    if (!t) return L;
    const double n = t->navScale;
    auto px = [n](int v) { return Round(n * v); };
    const bool petit = bookTypeName == kPetit;
    const int cw = px(t->coverWidth), ch = px(t->coverHeight);
    const int w = px(t->innerWidth), h = px(t->innerHeight);
    // "Petit" thumbnails show an inner page with both binding strips.
    const int spreadUnit = petit ? Round(n * 2 * t->spine) + w : w;
    // Subtracted from every top edge below, so for "Petit" the frame of page index 1 starts at y =
    // 20 whatever the cover height.
    const int lift = petit ? ch : 0;  // the cover row is left out

    L.navScale = n;
    L.coverWidth = t->coverWidth;
    L.coverHeight = t->coverHeight;
    // Gives (32 / 2 + 1) + 0 = 17 page indexes for 15 sheets.
    L.pageCount = ((2 * kSheetCount + 2) / 2 + 1) + kSides - 2;
    L.scrollRange = (h + 17) * L.pageCount + ch - h + 3;
    L.firstPage = petit ? 1 : 0;
    L.firstLabel = petit ? 1 : 0;

    const HalfFrameRule rule = halfFrameRule(bookTypeName);
    const int last = L.pageCount - 1;
    for (int r = 0; r < L.pageCount && r < kPageIndexCount; ++r) {
        int width = spreadUnit * kSides - 6, height = h + 2, o = ch - h;
        if (r == 0) {
            width = cw + 2;
            height = ch + 2;
            o = 0;
        }
        // Taken from the full spread width before the last page index narrows its frame, so that
        // frame keeps the spread's left edge and covers the left half.
        int left = kNavigatorColumnCentre - width / 2;
        if (r == 1) {
            width = petit ? spreadUnit - 3 : cw / rule.divisor + rule.firstAdd;
            left = kNavigatorColumnCentre;
        } else if (r == last && r > 1) {
            width = petit ? spreadUnit - 2 : cw / rule.divisor + rule.lastAdd;
        }
        // A frame starts one pixel above its thumbnail and is two pixels taller, which leaves a
        // one-pixel border. Thumbnails keep the full spread width even where the frame covers only
        // half.
        L.frames[r] = {QRect(left, (h + 17) * r + o - lift + 3, width, height), !(petit && r == 0)};

        int tw = spreadUnit * kSides - 8, th = h, to = ch - h;
        if (r == 0) {
            tw = cw;
            th = ch;
            to = 0;
        }
        L.thumbnails[r] = {
            QRect(kNavigatorColumnCentre - tw / 2, (h + 17) * r + to - lift + 4, tw, th),
            !(petit && r == 0)};
    }

    for (int k = 0; k <= 2 * kSheetCount / (3 - kSides) && k < kNavigatorLabelCount; ++k) {
        NavigatorLabel& lab = L.labels[k];
        int row = 0;
        if (k == 0) {
            lab.text = QStringLiteral(" 表紙 ");
        } else if (petit && k == 1) {
            lab.text = QStringLiteral("表紙");
        } else {
            lab.text = QLatin1Char(' ') + QString::number(petit ? k - 1 : k) + QLatin1Char(' ');
        }
        // Without a sizer the size is -1 x -1, whose halves are 0, so the label's corner falls on
        // its centre point.
        const QSize size = labelSize ? labelSize(lab.text) : QSize();
        int left = kNavigatorColumnCentre - size.width() / 2;
        if (k >= 1) {
            // Odd labels are centred 15 pixels right of the column centre and even ones 15 pixels
            // left. Label 9 thus sits on the right of row 5 and label 30 on the left of row 16.
            left = (k % 2 ? 52 : 22) - size.width() / 2;
            row = k / 2 + 1;
        }
        const int top = (h + 17) * (row + 1) + (ch - h) - size.height() / 2 - lift - 5;
        lab.rect = labelRect(size, left, top);
        lab.shown = !(petit && k == 0);
    }
    return L;
}

QString navigatorFrameName(int pageIndex) {
    static constexpr int kOrder[] = {0, 2, 4, 5, 1, 3};
    const int no = pageIndex >= 0 && pageIndex < 6 ? kOrder[pageIndex] : pageIndex;
    return QStringLiteral("Shape") + QString::number(no);
}

QString navigatorThumbnailName(int pageIndex) {
    return QStringLiteral("Image") + QString::number(pageIndex + 1);
}

QString navigatorLabelName(int labelNo) {
    return QStringLiteral("Label") + QString::number(labelNo + 10);
}

int navigatorLabelPageIndex(int labelNo) {
    return labelNo <= 0 ? 0 : labelNo / 2 + 1;
}

QString navigatorPageCaption(const NavigatorLayout& layout, int pageIndex) {
    QStringList numbers;
    for (int n = 0; n < kNavigatorLabelCount; ++n) {
        const NavigatorLabel& lab = layout.labels[n];
        // A hidden label must not count: for "Petit" this leaves page index 0 without a caption,
        // and page index 5 reads "7-8ページ" because its labels 8 and 9 show numbers one lower.
        if (!lab.shown || navigatorLabelPageIndex(n) != pageIndex) continue;
        const QString text = lab.text.trimmed();
        if (text == QStringLiteral("表紙")) return text;
        numbers << text;
    }
    if (numbers.isEmpty()) return QString();
    return numbers.join(QLatin1Char('-')) + QStringLiteral("ページ");
}

int whatPageNo(int pageIndex, int pageSide, bool isSpreadBook) {
    // 2a - 2 is even, so the OR adds one: page index 5 gives 8 on the left and 9 on the right.
    if (isSpreadBook && pageIndex > 1) return (2 * pageIndex - 2) | (pageSide == 2 ? 1 : 0);
    return pageIndex;
}

int sideFromNavigatorClick(int page, int x, int width, int pageCount, bool isSpreadBook) {
    if (!isSpreadBook) return 0;
    int side = 0;
    if (page != 0) side = x < width / 2 ? 1 : 2;
    if (page == 1) side = 2;
    // The later tests override the half pressed, so their order decides when page index 1 is also
    // the last one: the left side wins.
    if (page == pageCount - 1) side = 1;
    return side;
}

bool navigatorClickLoadsPage(int currentPage, int oldSide, int newPage, int newSide,
                             bool onPrintScreen) {
    if (newPage != currentPage) return true;
    return onPrintScreen && newSide != oldSide;
}

CellRect photoCellPictureRect(const CellRect& c, int w, int h) {
    if (w == 0 || h == 0) return {};
    // For 400 x 300 in a cell (0, 0)-(89, 98), f is 29.625, so y runs from 19.375 to 78.625 before
    // rounding, centred on y = 49. A square picture takes the other branch and is fitted by
    // height.
    if (h < w) {
        const double f = 79.0 / w * h / 2;
        return {c.x0 + 5, Round(c.y0 + 49 - f), c.x1 - 5, Round(f + (c.y1 - 49))};
    }
    const double f = w * (78.0 / h) / 2;
    return {Round(c.x0 + 44.5 - f), c.y0 + 5, Round(f + (c.x1 - 44.5)), c.y1 - 15};
}

int photoStripRowAt(int y, int topRow, int photoCount) {
    if (y <= 0) return -1;
    // One photo per row: y = 100 with topRow 3 gives row 4.
    const int row = y / kPhotoStripRowHeight + topRow;
    return row < photoCount ? row : -1;
}

QString photoThumbnailPath(const QString& photoStoreFolder, int i) {
    const QString stem = photoStoreFolder + QStringLiteral("/t") + QString::number(i);
    for (const QString& name : {stem + QStringLiteral("_.bmp"), stem + QStringLiteral(".bmp")})
        if (QFileInfo::exists(name)) return name;
    return QString();
}

}  // namespace tav
