#pragma once
// The pieces of the photo selection frame: the folder model behind the browser and its item
// drawing, the photo grid's model and cell drawing, and the painted add button, arrows and
// delete button. Each shows what core decided (pickerrules.h); none holds a rule.

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QImage>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <vector>

#include "picker/pickerhost.h"
#include "picker/pickerrules.h"
#include "picker/thumbnailservice.h"

namespace tav {

// Items of the folder the browser shows, with their thumbnails as they arrive.
class PickerFolderModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role { EntryRole = Qt::UserRole + 1, ThumbRole, ThumbStateRole };
    enum ThumbState { NoThumb = 0, ThumbShown = 1, ThumbFailed = 2 };

    using QAbstractListModel::QAbstractListModel;
    void setEntries(std::vector<PickerEntry> entries);
    // A batch of arrived thumbnails: all stored, then one change notice per row changed (each
    // row once), so the view repaints the items on screen once per batch.
    void setThumbnails(const QList<ThumbnailResult>& results);
    const std::vector<PickerEntry>& entries() const { return entries_; }
    int thumbnailsShown() const { return shown_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

  private:
    bool storeThumbnail(int row, const QImage& image, bool failed);
    std::vector<PickerEntry> entries_;
    std::vector<QImage> thumbs_;
    std::vector<quint8> state_;
    int shown_ = 0;
};

// Draws a browser item: the thumbnail (or the placeholder, or the folder or file icon) in an
// 84 x 84 square, the blue 2-pixel selection frame, and the three text lines to its right.
class PickerItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kItemWidth = 300;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {kItemWidth, kPickerThumbSide};
    }
    // The font of an item's text lines (the first, the name, in bold) in a view of `viewFont`.
    static QFont lineFont(const QFont& viewFont, bool bold);

  private:
    mutable QImage placeholder_;
};

// `Grid1`: 4 columns, rows for every photo (the row count follows the photo list).
class PhotoGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit PhotoGridModel(PhotoPickerHost& host, QObject* parent = nullptr)
        : QAbstractTableModel(parent), host_(host) {}
    void refresh();
    int rowCount(const QModelIndex& = {}) const override { return rows_; }
    int columnCount(const QModelIndex& = {}) const override { return kPickerGridColumns; }
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    PhotoPickerHost& host_;
    int rows_ = 0;
};

// Grid1DrawCell: white cell, the photo's thumbnail file stretched into its picture
// rectangle, the caption below it, and the blue frame on the current cell.
class PhotoGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit PhotoGridDelegate(PhotoPickerHost& host, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), host_(host) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The font of the captions in a view of `viewFont`.
    static QFont captionFont(const QFont& viewFont);

  private:
    PhotoPickerHost& host_;
};

// One arrow (`Image2`, `Image3`, `Image36`): 30 x 37, cream, a triangle in the arrow colour.
class ArrowWidget : public QWidget {
    Q_OBJECT
  public:
    explicit ArrowWidget(QWidget* parent = nullptr);
    void setColor(QRgb c);
    QRgb color() const { return color_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QRgb color_ = kPickerArrowCream;
};

// A painted control that reports the pointer entering, leaving, pressing and releasing (the
// transparent labels `photoAdd` and `L11` over their pictures).
class PointerWidget : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    std::function<void()> onEnter, onLeave, onDown, onUp;
    // While set and false the pointer passes by (a hidden label takes no events).
    std::function<bool()> takesPointer;

  protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool taking() const { return !takesPointer || takesPointer(); }
};

// `panelAdd` with the button picture `imgPicAdd` and the label `photoAdd` that takes the
// pointer; drops from the browser are always accepted here.
class AddButtonWidget : public PointerWidget {
    Q_OBJECT
  public:
    // The font of the caption drawn on the button, in a widget of `widgetFont`.
    static QFont captionFont(const QFont& widgetFont);
    AddButtonWidget(const AddButton& state, QWidget* parent = nullptr);
    std::function<void()> onClick;
    std::function<bool(const QDropEvent*)> acceptsDrop;  // the drag comes from the browser
    // Where the button picture (and the label taking the clicks) lies.
    static QRect pictureRect() { return {27, 110, 91, 41}; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;

  private:
    const AddButton& state_;
};

// The delete button: rounded square `S11`, caption `Label2` and picture `imgDelete`; `L11`
// (the pointer) only while the look is not idle.
class DeleteButtonWidget : public PointerWidget {
    Q_OBJECT
  public:
    // The font of the caption drawn on the button, in a widget of `widgetFont`.
    static QFont captionFont(const QFont& widgetFont);
    DeleteButtonWidget(const DeleteButton& state, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    const DeleteButton& state_;
};

}  // namespace tav
