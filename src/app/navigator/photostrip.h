#pragma once
// DG: the photo strip of the design screen. One column of cells 89 x 98 pixels, one row per
// photo of the photo list, vertical scrolling by whole rows. A cell shows the photo's
// thumbnail file from the photo store, its caption, and a blue frame on the current row.
//
// Photos leave the strip by dragging (onto the page canvas). While the drag passes over the
// strip, the current row follows the pointer without scrolling, so the photo dropped is the
// one last under the pointer: a drop target reads currentRow() when the drop arrives (the
// drag's data only says that it comes from the strip, see isPhotoStripDrag). Keyboard: the
// arrow keys move the current row, Return or Space places its photo on the page.

#include <QListView>
#include <QMimeData>
#include <memory>

#include "navigator/navigatorhost.h"

namespace tav {

class PhotoStripModel;

class PhotoStrip : public QListView {
    Q_OBJECT
  public:
    explicit PhotoStrip(PhotoStripHost& host, QWidget* parent = nullptr);
    ~PhotoStrip() override;

    // The row count follows the photo list again and every cell is drawn anew (thumbnail
    // files are read again).
    void refreshPhotoStrip();

    // DG.Row: the current row (-1 when the list is empty); DG.TopRow: the first row shown.
    int currentRow() const;
    void setCurrentRow(int row);
    int topRow() const;
    void setTopRow(int row);

    // The data of a drag started from the photo strip, and the test for it.
    static std::unique_ptr<QMimeData> makeDragData();
    static bool isPhotoStripDrag(const QMimeData* data);

    // DGDragOver and DGDragDrop with the pointer at y (viewport pixels).
    void DGDragOver(int y);
    void DGDragDrop();

  protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void DGClick();

    PhotoStripHost& host_;
    std::unique_ptr<PhotoStripModel> model_;
    bool clickedSinceDrag_ = false;
};

}  // namespace tav
