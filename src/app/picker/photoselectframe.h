#pragma once
// TimgFrame: the photo selection frame. On the left the folder browser (`ImgListView1`, a list
// view in icon mode over our own folder model, thumbnails from the worker pool), above it the
// up-one-folder button and the folder box; on the right the add button with its arrows, the
// delete button and the photo list grid `Grid1`. The frame holds no rule of its own: the
// rules are in core (picker/pickerrules.h), the photo list behind PhotoPickerHost.

#include <QFont>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "picker/pickerhost.h"
#include "picker/pickerrules.h"

class QComboBox;
class QDropEvent;
class QListView;
class QTableView;
class QToolButton;

namespace tav {

class ThumbnailService;
class PickerFolderModel;
class PhotoGridModel;
class AddButtonWidget;
class ArrowWidget;
class DeleteButtonWidget;

class PhotoSelectFrame : public QWidget {
    Q_OBJECT
  public:
    explicit PhotoSelectFrame(PhotoPickerHost& host, QWidget* parent = nullptr);
    ~PhotoSelectFrame() override;

    // ---- the browser (calls of 7.1's interface) --------------------------------------------
    // Opens a folder: false (and nothing changes) when it is no readable folder. The folder is
    // listed on a worker thread (a network share or a card may answer slowly) and shown when
    // the listing arrives; a folder that vanished meanwhile leaves the browser where it is.
    bool openFolder(const QString& path);
    QString currentFolder() const { return folder_; }
    // A listing asked for has not arrived yet.
    bool listingPending() const { return listingPending_; }
    void parentFolderClick();
    int itemCount() const;
    const PickerEntry& item(int index) const;
    bool isSelected(int index) const;
    void setSelected(int index, bool on);
    std::optional<PickerKind> firstSelectedKind() const;
    int firstSelected() const;

    // ---- the frame's handlers ---------------------------------------------------------------
    void photoAddClick();
    void deleteClick();  // L11 released
    // The photo list changed elsewhere (document opened, restored): redraw the grid.
    void refreshPhotos();
    // Start-up: both buttons idle.
    void resetButtons();

    const AddButton& addButton() const { return add_; }
    const DeleteButton& deleteButton() const { return del_; }
    const FolderHistory& history() const { return history_; }
    ThumbnailService& thumbnails() { return *thumbs_; }
    // Item indexes whose thumbnail has arrived (failed ones included).
    int thumbnailsShown() const;

    // For a warm-up before the first paint: the fonts the frame's views and buttons draw with
    // in their own paint code, each with a text of the kinds it shows.
    std::vector<std::pair<QFont, QString>> paintFonts() const;

  signals:
    // The photo list changed here (photos added or deleted).
    void photosChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The first time the frame is shown without a folder it opens the desktop entry.
    void showEvent(QShowEvent* event) override;

  private:
    void buildUi();
    void showListing(const QString& folder, std::vector<PickerEntry> entries);
    void selectionChanged();
    void doubleClicked();
    void comboActivated(int index);
    void enterInFolderBox();
    void updateVisibleRange();
    void applyAddLook();
    void applyDeleteLook();
    void gridClicked(int col, int row);
    bool dragFromBrowser(const QDropEvent* e) const;
    std::vector<bool> selectionFlags() const;

    PhotoPickerHost& host_;
    QString folder_;
    quint64 listingTicket_ = 0;
    bool listingPending_ = false;
    quint64 listingsShown_ = 0;  // counts the listings shown, so a run can tell its folder left
    FolderHistory history_;
    AddButton add_;
    DeleteButton del_;
    std::unique_ptr<ThumbnailService> thumbs_;

    QToolButton* upButton_ = nullptr;  // Label1
    QComboBox* folderBox_ = nullptr;   // ComboBox3
    QListView* browser_ = nullptr;     // ImgListView1
    PickerFolderModel* folderModel_ = nullptr;
    QTableView* grid_ = nullptr;  // Grid1
    PhotoGridModel* gridModel_ = nullptr;
    AddButtonWidget* addWidget_ = nullptr;  // photoAdd over imgPicAdd
    ArrowWidget* arrows_[3] = {};           // Image2, Image3, Image36
    DeleteButtonWidget* deleteWidget_ = nullptr;
};

}  // namespace tav
