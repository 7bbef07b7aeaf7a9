/*
 * Shows the photo list as one scrolling column and lets a photo be placed on the page by drag or
 * by key. PhotoStripModel caches the row count and the scaled thumbnails, PhotoCellDelegate paints
 * from that cache, and PhotoStrip turns input into calls on the host. The current row ties these
 * together: the drag data names no photo, so drag-over moves the current row and the drop reads
 * it. The row count follows the host only in refreshPhotoStrip, which has to run after the photo
 * list changes.
 */
#include "navigator/photostrip.h"

#include <QAbstractListModel>
#include <QDrag>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <vector>

#include "imaging/bmp.h"
#include "navigator/navigatorlayout.h"
#include "navigator/navigatorstyle.h"

namespace tav {

namespace {

const QString kPhotoStripMime = QStringLiteral("application/x-tavrio-photo-strip");

// The right and bottom edges of a CellRect are exclusive, while QRect::right() is inclusive: x0 =
// 0 and x1 = 89 give a width of 89 and a right() of 88.
QRect toQRect(const CellRect& c) {
    return QRect(c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
}

}  // namespace

// The photo list as rows; each row's thumbnail file is read once and kept scaled to its
// picture rectangle until the strip is refreshed.
class PhotoStripModel : public QAbstractListModel {
  public:
    explicit PhotoStripModel(PhotoStripHost& host) : host_(host) {}

    // Rows have no children, so a valid parent counts 0. The count is the one taken by the last
    // reset(), not the host's present one.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_) return {};
        const int row = index.row();
        switch (role) {
            case Qt::DisplayRole:
                return host_.photoEntry(row).caption;
            case Qt::AccessibleTextRole:
                // Unique and stable: the caption with the photo's number in the list.
                return host_.photoEntry(row).caption + QLatin1Char(' ') + QString::number(row + 1);
            case Qt::AccessibleDescriptionRole:
                return QStringLiteral("ページへドラッグして配置します");
            case Qt::SizeHintRole:
                return QSize(kPhotoStripColumnWidth, kPhotoStripRowHeight);
            default:
                return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                               : Qt::NoItemFlags;
    }

    // Replacing the whole vector also drops the cached pictures, so their files are read again
    // when next drawn. The reset makes the view forget its current row, which is why
    // refreshPhotoStrip saves it first.
    void reset() {
        beginResetModel();
        rows_ = host_.photoCount();
        pictures_.assign(static_cast<size_t>(rows_), {});
        endResetModel();
    }

    // The thumbnail of `row` at `size` pixels; null when the entry has no size or the store
    // holds no thumbnail file for it.
    const QImage& picture(int row, QSize size) const {
        Picture& p = pictures_[static_cast<size_t>(row)];
        if (!p.read) {
            // Set before the attempt, so a missing or unreadable file is tried once and not on
            // every repaint. The size counts only on that first call; later calls get the picture
            // as scaled then.
            p.read = true;
            const QString path = photoThumbnailPath(host_.photoStoreFolder(), row);
            if (!path.isEmpty()) {
                const QImage file = readBmpFile(path);
                if (!file.isNull())
                    p.image = file.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
        }
        return p.image;
    }

  private:
    struct Picture {
        bool read = false;
        QImage image;
    };
    PhotoStripHost& host_;
    int rows_ = 0;
    // Mutable because the cache is filled while painting, through a const call.
    mutable std::vector<Picture> pictures_;
};

namespace {

// DGDrawCell: white cell; where the thumbnail exists, the picture stretched into its
// rectangle, the caption in grey across the bottom 13 pixels and, on the current row, a blue
// frame two pixels wide.
class PhotoCellDelegate : public QStyledItemDelegate {
  public:
    PhotoCellDelegate(PhotoStrip* strip, PhotoStripModel& model, PhotoStripHost& host)
        : QStyledItemDelegate(strip),
          strip_(strip),
          model_(model),
          host_(host),
          captionFont_(navigatorTextFont()) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(kPhotoStripColumnWidth, kPhotoStripRowHeight);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        const CellRect cell{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
        p->fillRect(r, Qt::white);
        const int row = index.row();
        // A row that the host no longer has stays white until the next refresh.
        if (row >= host_.photoCount()) return;
        const TThumbnailInfo entry = host_.photoEntry(row);
        if (entry.width == 0 || entry.height == 0) return;
        const QRect pic = toQRect(photoCellPictureRect(cell, entry.width, entry.height));
        if (pic.isEmpty()) return;
        const QImage& image = model_.picture(row, pic.size());
        if (image.isNull()) return;
        p->save();
        p->drawImage(pic.topLeft(), image);
        // The last 13 pixel rows of the cell: with y0 = 0 and y1 = 98 the band covers 85 to 97.
        // The clip cuts off whatever part of a caption would leave it.
        const QRect captionBand(cell.x0, cell.y1 - 13, r.width(), 13);
        p->setClipRect(captionBand);
        p->setFont(captionFont_);
        p->setPen(kNavGrey);
        p->drawText(QRect(cell.x0 + 5, cell.y1 - 13, r.width() - 5, 13),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry.caption);
        // The frame runs round the whole cell, so the caption's clip has to go first.
        p->setClipping(false);
        if (row == strip_->currentRow()) {
            p->fillRect(QRect(r.x(), r.y(), r.width(), 2), kNavBlue);
            // QRect::bottom() is the last row inside the cell, so bottom() - 1 starts a two-pixel
            // bar there: for a height of 98 at y = 0 it fills rows 96 and 97.
            p->fillRect(QRect(r.x(), r.bottom() - 1, r.width(), 2), kNavBlue);
            p->fillRect(QRect(r.x(), r.y(), 2, r.height()), kNavBlue);
            p->fillRect(QRect(r.right() - 1, r.y(), 2, r.height()), kNavBlue);
        }
        p->restore();
    }

  private:
    PhotoStrip* strip_;
    PhotoStripModel& model_;
    PhotoStripHost& host_;
    const QFont captionFont_;  // made once: every cell is drawn with it on every paint
};

}  // namespace

PhotoStrip::PhotoStrip(PhotoStripHost& host, QWidget* parent)
    : QListView(parent), host_(host), model_(std::make_unique<PhotoStripModel>(host)) {
    setObjectName(QStringLiteral("DG"));
    setAccessibleName(QStringLiteral("写真一覧"));
    setAccessibleDescription(
        QStringLiteral("写真をページへドラッグして配置します。Enter キーでも配置できます"));
    setModel(model_.get());
    setItemDelegate(new PhotoCellDelegate(this, *model_, host_));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setUniformItemSizes(true);
    setSpacing(0);
    // Scrolling per item makes the scroll bar's value a row number, which topRow and setTopRow
    // rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the cells keep their 89-pixel column whatever the number of photos.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAutoScroll(false);  // a drag over the strip must not scroll it
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    setFixedWidth(kPhotoStripColumnWidth + 2 * frameWidth() +
                  style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()));
    // setModel installs a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                host_.photoStripRowChanged(current.isValid() ? current.row() : -1);
            });
    // Last, so that the first current row already reaches the host through the connection above.
    refreshPhotoStrip();
}

PhotoStrip::~PhotoStrip() {
    // model_ is destroyed after this body but before the QListView base, so the view lets go of it
    // while both still exist.
    setModel(nullptr);
}

void PhotoStrip::refreshPhotoStrip() {
    // Both values are read before the reset loses them. The row is then clamped to the new list:
    // row 5 with 3 photos left becomes 2, and -1 (none) becomes 0. The top row is restored after
    // the current row, which may itself scroll.
    const int keep = currentRow();
    const int top = topRow();
    model_->reset();
    const int count = model_->rowCount();
    if (count > 0) {
        setCurrentRow(std::clamp(keep, 0, count - 1));
        setTopRow(std::min(top, count - 1));
    }
    viewport()->update();
}

int PhotoStrip::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void PhotoStrip::setCurrentRow(int row) {
    // A row outside the list gives an invalid index and changes nothing.
    const QModelIndex i = model_->index(row, 0);
    if (i.isValid()) selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
}

int PhotoStrip::topRow() const {
    return verticalScrollBar()->value();
}

void PhotoStrip::setTopRow(int row) {
    verticalScrollBar()->setValue(row);
}

std::unique_ptr<QMimeData> PhotoStrip::makeDragData() {
    auto data = std::make_unique<QMimeData>();
    data->setData(kPhotoStripMime, QByteArrayLiteral("DG"));
    return data;
}

bool PhotoStrip::isPhotoStripDrag(const QMimeData* data) {
    return data && data->hasFormat(kPhotoStripMime);
}

void PhotoStrip::DGClick() {
    clickedSinceDrag_ = true;
    host_.photoStripClicked();
}

void PhotoStrip::DGDragOver(int y) {
    // Updates are off while the row changes and the old top row is put back, so no scroll in
    // between can be seen. A negative row means that no photo lies at y; the current row then
    // stays.
    const int top = topRow();
    setUpdatesEnabled(false);
    const int row = photoStripRowAt(y, top, host_.photoCount());
    if (row >= 0) {
        setCurrentRow(row);
        setTopRow(top);
    }
    setUpdatesEnabled(true);
    // The first drag-over after a click repaints the whole viewport, once.
    if (clickedSinceDrag_) {
        viewport()->update();
        clickedSinceDrag_ = false;
    }
}

void PhotoStrip::DGDragDrop() {
    // No drop position is used. Key presses come here too, so an empty list (-1) has to be ruled
    // out.
    const int row = currentRow();
    if (row >= 0 && row < host_.photoCount()) host_.placePhoto(row);
}

void PhotoStrip::startDrag(Qt::DropActions) {
    const int row = currentRow();
    if (row < 0 || row >= host_.photoCount()) return;
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the released data. Without a thumbnail the drag still starts, just
    // without a picture of its own.
    drag->setMimeData(makeDragData().release());
    const TThumbnailInfo entry = host_.photoEntry(row);
    const QRect pic = toQRect(photoCellPictureRect(
        {0, 0, kPhotoStripColumnWidth, kPhotoStripRowHeight}, entry.width, entry.height));
    if (!pic.isEmpty()) {
        const QImage& image = model_->picture(row, pic.size());
        if (!image.isNull()) drag->setPixmap(QPixmap::fromImage(image));
    }
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void PhotoStrip::dragEnterEvent(QDragEnterEvent* e) {
    if (isPhotoStripDrag(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void PhotoStrip::dragMoveEvent(QDragMoveEvent* e) {
    if (!isPhotoStripDrag(e->mimeData())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    DGDragOver(e->position().toPoint().y());
}

void PhotoStrip::dropEvent(QDropEvent* e) {
    if (!isPhotoStripDrag(e->mimeData())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    DGDragDrop();
}

void PhotoStrip::mouseReleaseEvent(QMouseEvent* e) {
    // The base class finishes its own selection handling before the host hears of the click.
    QListView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) DGClick();
}

void PhotoStrip::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Auto-repeat is swallowed, so holding the key down places one photo.
            if (!e->isAutoRepeat()) DGDragDrop();
            e->accept();
            return;
        default:
            QListView::keyPressEvent(e);
    }
}

}  // namespace tav
