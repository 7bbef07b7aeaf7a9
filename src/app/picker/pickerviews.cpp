/*
 * Holds the data and does the drawing for the folder browser, the photo grid and the buttons
 * beside them. A folder listing enters the browser model whole, its thumbnails follow later in
 * batches, and the item delegate reads both back while painting. The grid model keeps just a row
 * count and asks the host for photos as cells are drawn, so it needs a refresh when the photo list
 * changes. The buttons paint from the state object they are given and pass pointer and drop events
 * on through optional callbacks, which leave the decisions to their owner.
 */
#include "picker/pickerviews.h"

#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <algorithm>

#include "imaging/bmp.h"
#include "picker/thumbdecode.h"

namespace tav {

// ---- folder model ---------------------------------------------------------------------------

void PickerFolderModel::setEntries(std::vector<PickerEntry> entries) {
    // The three vectors are always resized together, so one row number is valid in all of them.
    // Thumbnails are later matched by row number alone, so results of an earlier listing must not
    // be delivered after this reset.
    beginResetModel();
    entries_ = std::move(entries);
    thumbs_.assign(entries_.size(), QImage());
    state_.assign(entries_.size(), NoThumb);
    shown_ = 0;
    endResetModel();
}

bool PickerFolderModel::storeThumbnail(int row, const QImage& image, bool failed) {
    if (row < 0 || row >= rowCount()) return false;
    const auto r = static_cast<size_t>(row);
    // A row is counted when it leaves NoThumb, failed or not. A second result for the same row
    // replaces the image without raising the count again.
    if (state_[r] == NoThumb) ++shown_;
    thumbs_[r] = image;
    state_[r] = failed ? ThumbFailed : ThumbShown;
    return true;
}

void PickerFolderModel::setThumbnails(const QList<ThumbnailResult>& results) {
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(results.size()));
    for (const ThumbnailResult& r : results)
        if (storeThumbnail(r.index, r.image, r.failed)) rows.push_back(r.index);
    // Sorting brings equal rows together, which std::unique needs: results for rows 5, 2, 5 give
    // the rows 2, 5 and so two notices.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // One notice per row: a list view repaints just that item, and nothing at all when it is
    // off screen, whereas a notice over several rows repaints the whole viewport. The view
    // paints once for the whole batch.
    for (int row : rows) {
        const QModelIndex i = index(row);
        emit dataChanged(i, i, {ThumbRole, ThumbStateRole});
    }
}

int PickerFolderModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: the entries belong to the invalid root index, and an entry has no children
    // of its own.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant PickerFolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto r = static_cast<size_t>(index.row());
    const PickerEntry& e = entries_[r];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return e.name;
        case Qt::ToolTipRole:
            return e.path;
        case EntryRole:
            return QVariant::fromValue(static_cast<int>(e.kind));
        // This is a null image until a result has been stored, so the delegate looks at
        // ThumbStateRole before it uses the image.
        case ThumbRole:
            return thumbs_[r];
        case ThumbStateRole:
            return static_cast<int>(state_[r]);
        default:
            return {};
    }
}

Qt::ItemFlags PickerFolderModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList PickerFolderModel::mimeTypes() const {
    // Names the format that setUrls in mimeData fills, so the advertised type and the dragged data
    // have to change together.
    return {QStringLiteral("text/uri-list")};
}

QMimeData* PickerFolderModel::mimeData(const QModelIndexList& indexes) const {
    QList<QUrl> urls;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && i.row() < rowCount())
            urls << QUrl::fromLocalFile(entries_[static_cast<size_t>(i.row())].path);
    // Ownership passes to the caller; in a drag started by the view, the QDrag object takes it
    // over.
    auto* m = new QMimeData;
    m->setUrls(urls);
    return m;
}

// ---- browser item ---------------------------------------------------------------------------

namespace {

QIcon iconFor(const PickerEntry& e) {
    // One provider serves all items. Being a local static, it is made at the first paint and not
    // before the application object exists.
    static QFileIconProvider provider;
    return e.kind == PickerKind::Folder ? provider.icon(QFileIconProvider::Folder)
                                        : provider.icon(QFileInfo(e.path));
}

}  // namespace

// Draws background, picture, selection frame and text in that order, so the frame lies over the
// picture. The delegate must sit directly on a PickerFolderModel: with a proxy model in between
// the cast gives null and nothing is painted.
void PickerItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto* model = qobject_cast<const PickerFolderModel*>(index.model());
    if (!model || index.row() >= model->rowCount()) return;
    const PickerEntry& e = model->entries()[static_cast<size_t>(index.row())];
    p->save();
    const QRect item = option.rect;
    p->fillRect(item, Qt::white);
    const QRect square(item.left(), item.top(), kPickerThumbSide, kPickerThumbSide);

    const int state = index.data(PickerFolderModel::ThumbStateRole).toInt();
    if (isImageKind(e.kind) && state == PickerFolderModel::ThumbShown) {
        const QImage t = index.data(PickerFolderModel::ThumbRole).value<QImage>();
        // Centres a thumbnail smaller than the square. If the side were 100, one of 100 by 60
        // would start at the left edge, 20 pixels down.
        const QPoint at(square.left() + (kPickerThumbSide - t.width()) / 2,
                        square.top() + (kPickerThumbSide - t.height()) / 2);
        p->drawImage(at, t);
    } else if (isImageKind(e.kind) && state == PickerFolderModel::ThumbFailed) {
        // The placeholder is made when the first failed item is painted and then kept for the
        // others.
        if (placeholder_.isNull()) placeholder_ = thumbnailPlaceholder();
        p->drawImage(square.topLeft(), placeholder_);
    } else if (isImageKind(e.kind)) {
        p->setPen(QColor(224, 224, 224));  // still loading
        p->drawRect(square.adjusted(0, 0, -1, -1));
    } else {
        iconFor(e).paint(p, square.adjusted(18, 18, -18, -18));
    }
    if (option.state & QStyle::State_Selected) {
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(QPen(QColor(0, 0, 255), 1));
        // A one pixel pen draws a rectangle one pixel wider and higher than its QRect, hence the
        // -1. The second rectangle lies one pixel further in, which makes a two pixel frame inside
        // the square.
        p->drawRect(square.adjusted(0, 0, -1, -1));
        p->drawRect(square.adjusted(1, 1, -2, -2));
    }

    const PickerItemText text = pickerItemText(e);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs;
    const QString lines[3] = {text.name, text.typeName, text.sizeText};
    for (int line = 0; line < 3; ++line) {
        // An empty line is skipped but keeps its place, because the rectangle below follows from
        // the line number and not from the lines drawn so far.
        if (lines[line].isEmpty()) continue;
        p->setFont(lineFont(option.font, line == 0));
        p->setPen(line == 1 ? QColor(128, 128, 128) : QColor(0, 0, 0));
        const QRect r = pickerTextLineRect(item, kPickerThumbSide, line);
        // Keeps a long name inside its own line. Clipping is switched off after each line, and
        // restore() brings back the clip the painter arrived with.
        p->setClipRect(r);
        p->drawText(r, flags, lines[line]);
        p->setClipping(false);
    }
    p->restore();
}

QFont PickerItemDelegate::lineFont(const QFont& viewFont, bool bold) {
    QFont f = viewFont;
    f.setFamily(QStringLiteral("MS UI Gothic"));
    // A pixel size replaces the view font's own size, so the text keeps fitting line rectangles
    // that are measured in pixels.
    f.setPixelSize(12);
    f.setBold(bold);
    return f;
}

// ---- grid -----------------------------------------------------------------------------------

void PhotoGridModel::refresh() {
    // A full reset, because adding or deleting a photo can change the number of rows as well as
    // the contents of the cells.
    beginResetModel();
    rows_ = pickerGridRows(host_.photoCount());
    endResetModel();
}

QVariant PhotoGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Photos fill the grid row by row. With 4 columns, column 1 of row 2 is photo 9; cells after
    // the last photo in the bottom row stay empty.
    const int i = index.column() + kPickerGridColumns * index.row();
    if (i >= host_.photoCount()) return {};
    if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole)
        return host_.photo(i).caption + QLatin1Char(' ') + QString::number(i + 1);
    return {};
}

void PhotoGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    const QRect cell = option.rect;
    p->fillRect(cell, Qt::white);
    // The right and bottom edges lie one past the last pixel, unlike QRect::right(): a cell at 0
    // of width 100 has x1 = 100, not 99. Widths are therefore plain differences below.
    const EdgeRect edges{cell.left(), cell.top(), cell.left() + cell.width(),
                         cell.top() + cell.height()};
    const int i = index.column() + kPickerGridColumns * index.row();
    const TThumbnailInfo info = i < host_.photoCount() ? host_.photo(i) : TThumbnailInfo{};
    const auto pic =
        i < host_.photoCount() ? gridPictureRect(info.width, info.height, edges) : std::nullopt;
    // A missing photo or picture rectangle ends in an empty file name, and the cell then stays
    // white, without caption or selection frame.
    const QString file = pic ? gridThumbnailFile(host_.photoStorePath(), i) : QString();
    if (!file.isEmpty()) {
        // Read again at each paint, so no cached image can go stale when a delete renumbers the
        // photos. If the file can't be read, the caption and the selection frame are still drawn.
        const QImage thumb = readBmpFile(file);
        if (!thumb.isNull())
            p->drawImage(QRect(pic->x0, pic->y0, pic->x1 - pic->x0, pic->y1 - pic->y0), thumb);
        p->setFont(captionFont(option.font));
        p->setPen(QColor(128, 128, 128));
        // The caption takes the lowest 13 pixels, 5 in from the left: in a cell 100 high that
        // starts at 0, it begins at y = 87.
        p->drawText(QRect(edges.x0 + 5, edges.y1 - 13, edges.x1 - edges.x0 - 5, 13),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, info.caption);
        if (option.state & QStyle::State_Selected) {
            p->setPen(QColor(0, 0, 255));
            p->drawRect(cell.adjusted(0, 0, -1, -1));
            p->drawRect(cell.adjusted(1, 1, -2, -2));
        }
    }
    p->restore();
}

QFont PhotoGridDelegate::captionFont(const QFont& viewFont) {
    QFont f = viewFont;
    f.setPixelSize(12);
    return f;
}

// ---- arrows ---------------------------------------------------------------------------------

ArrowWidget::ArrowWidget(QWidget* parent) : QWidget(parent) {
    setFixedSize(30, 37);
    setAccessibleName(QStringLiteral("矢印"));
}

void ArrowWidget::setColor(QRgb c) {
    // An unchanged colour causes no repaint, so the owner may set it as often as it likes.
    if (c == color_) return;
    color_ = c;
    update();
}

void ArrowWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect(), QColor(kPickerCream));
    const std::vector<QPoint> pts = addArrowPolygon();
    p.setPen(QColor(color_));
    p.setBrush(QColor(color_));
    p.drawPolygon(pts.data(), static_cast<int>(pts.size()));
}

// ---- pointer labels ----------------------------------------------------------------------

void PointerWidget::enterEvent(QEnterEvent*) {
    // The pointer handlers all ask taking() first, and a callback that was not set is skipped.
    if (taking() && onEnter) onEnter();
}
void PointerWidget::leaveEvent(QEvent*) {
    if (taking() && onLeave) onLeave();
}
void PointerWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && taking() && onDown) onDown();
}
void PointerWidget::mouseReleaseEvent(QMouseEvent* e) {
    // Qt sends the release to the widget that got the press, even when the pointer has left it by
    // then. onUp therefore says nothing about where the button was let go.
    if (e->button() == Qt::LeftButton && taking() && onUp) onUp();
}

// ---- add button -----------------------------------------------------------------------------

AddButtonWidget::AddButtonWidget(const AddButton& state, QWidget* parent)
    : PointerWidget(parent), state_(state) {
    setFixedSize(145, 177);
    // Without this Qt would not deliver the drag and drop events handled below.
    setAcceptDrops(true);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("写真追加"));
    setToolTip(QStringLiteral("写真追加"));
}

QFont AddButtonWidget::captionFont(const QFont& widgetFont) {
    QFont f = widgetFont;
    f.setPixelSize(14);
    f.setBold(true);
    return f;
}

void AddButtonWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // `Image1`: a small photo above the button.
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRect photo(42, 28, 61, 48);
    p.setPen(QPen(QColor(150, 150, 150), 2));
    p.setBrush(QColor(236, 236, 236));
    p.drawRoundedRect(photo, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 170, 120));
    const QPoint hills[] = {{46, 72}, {62, 52}, {74, 64}, {84, 56}, {99, 72}};
    p.drawPolygon(hills, 5);
    p.setBrush(QColor(230, 180, 60));
    p.drawEllipse(QPoint(88, 40), 5, 5);

    // `imgPicAdd`: frame 0 normal, 1 under the pointer, 2 pressed.
    static const QColor fills[3] = {QColor(90, 90, 90), QColor(128, 128, 192),
                                    QColor(143, 143, 255)};
    // Keeps the index inside the colour table whatever frame number the state holds.
    const int frame = std::clamp(state_.pictureFrame, 0, 2);
    const QRect b = pictureRect();
    p.setPen(Qt::NoPen);
    p.setBrush(fills[frame]);
    // When pressed, the top edge moves down one pixel while the bottom stays, so the button looks
    // pushed in.
    p.drawRoundedRect(b.adjusted(0, frame == 2 ? 1 : 0, 0, 0), 8, 8);
    p.setFont(captionFont(font()));
    p.setPen(Qt::white);
    p.drawText(b, Qt::AlignCenter, QStringLiteral("写真追加"));
    if (state_.state == AddButtonState::Idle) {
        // Nothing to add: the button is washed out in the frame's cream.
        QColor veil(kPickerArrowCream);
        veil.setAlpha(170);
        // Painted last so that it dims the caption too, and one pixel larger on each side to cover
        // the smoothed edge. An alpha of 170 out of 255 lets a third of the button show through.
        p.fillRect(b.adjusted(-1, -1, 1, 1), veil);
    }
}

void AddButtonWidget::mouseReleaseEvent(QMouseEvent* e) {
    // onUp runs before onClick, so the click handler finds the state as the release left it.
    // Letting go outside the widget gives onUp but no click.
    PointerWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
        onClick();
}
void AddButtonWidget::dragEnterEvent(QDragEnterEvent* e) {
    if (acceptsDrop && acceptsDrop(e)) e->acceptProposedAction();
}
void AddButtonWidget::dragMoveEvent(QDragMoveEvent* e) {
    // Qt asks again while the drag moves over the widget, so the same test has to be answered here
    // as on entering.
    if (acceptsDrop && acceptsDrop(e)) e->acceptProposedAction();
}
void AddButtonWidget::dropEvent(QDropEvent* e) {
    // A drop counts as a click: the dropped data is only tested, not read, and what gets added is
    // up to the click handler.
    if (!acceptsDrop || !acceptsDrop(e)) return;
    e->acceptProposedAction();
    if (onClick) onClick();
}

// ---- delete button --------------------------------------------------------------------------

DeleteButtonWidget::DeleteButtonWidget(const DeleteButton& state, QWidget* parent)
    : PointerWidget(parent), state_(state) {
    setFixedSize(145, 67);
    setAccessibleName(QStringLiteral("削除"));
    setToolTip(QStringLiteral("削除"));
}

QFont DeleteButtonWidget::captionFont(const QFont& widgetFont) {
    QFont f = widgetFont;
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}

void DeleteButtonWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(200, 200, 200));
    p.setRenderHint(QPainter::Antialiasing, true);
    // `S11`: the rounded square behind the caption.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(state_.squareColor));
    // The same rectangle is used for the caption below, which keeps the text centred in the
    // square.
    p.drawRoundedRect(QRect(14, 18, 31, 31), 6, 6);
    p.setFont(captionFont(font()));
    p.setPen(QColor(state_.labelColor));
    p.drawText(QRect(14, 18, 31, 31), Qt::AlignCenter, QStringLiteral("削除"));
    // `imgDelete`: a bin; frame 1 under the pointer, 2 pressed.
    static const QColor bins[3] = {QColor(110, 110, 110), QColor(70, 70, 150), QColor(255, 128, 0)};
    const QColor c = bins[std::clamp(state_.pictureFrame, 0, 2)];
    // The parts of the bin are placed relative to this rectangle, so moving it moves the whole
    // drawing.
    const QRect bin(70, 7, 32, 53);
    p.setPen(QPen(c, 3));
    p.setBrush(Qt::NoBrush);
    p.drawLine(bin.left() + 2, bin.top() + 10, bin.right() - 2, bin.top() + 10);
    p.drawRect(QRect(bin.left() + 12, bin.top() + 4, 8, 6));
    p.drawRoundedRect(QRect(bin.left() + 5, bin.top() + 14, 22, 36), 3, 3);
    // The ribs fall at x = 81, 86 and 91. The body starts at 75 and is 22 wide, so the middle rib
    // is on its centre line, and each rib ends 6 pixels short of the body at top and bottom.
    for (int x : {bin.left() + 11, bin.left() + 16, bin.left() + 21})
        p.drawLine(x, bin.top() + 20, x, bin.top() + 44);
}

}  // namespace tav
