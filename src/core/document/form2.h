#pragma once
// TForm2: the editor's data model. It owns the item list of the current page, the book
// state, the page store, the photo list and page image cache, the editing and undo state,
// and reads and writes the work folder. It is never shown; the app's main window owns one.
//
// The methods are implemented per area:
//   book/bookstate.cpp        page geometry and book type codes
//   document/itemlist.cpp     item list operations and zoom
//   document/undo.cpp         one-level undo
//   store/pagestore.cpp       page store, work folder deletion
//   store/photostore.cpp      photo list and photo store, addImg
//   store/document.cpp        document file save and open

#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "document/itemstatus.h"
#include "edit/dragstate.h"
#include "feedback/userfeedback.h"
#include "store/imagecache.h"
#include "store/photolist.h"
#include "tavdef.h"

namespace tav {

// Button states that a toolbar shows; core keeps them so they can be tested headlessly.
struct ToolbarState {
    bool zoomInEnabled = true;           // ToolButton11 "ページ全体を拡大"
    bool zoomOutEnabled = true;          // ToolButton12 "ページ全体を縮小"
    bool selectionToolsEnabled = false;  // scale, rotate, delete, front, back (toolmask/toolshow)
    bool textButtonsEnabled = false;     // the five text buttons (direction and alignment)
    bool horizontalDown = false;         // writing direction buttons of the text toolbar
    bool verticalDown = false;
};

// Tool modes of the editor.
enum ToolMode : int {
    kToolSelect = 0,
    kToolText = 1,
    kToolRectangle = 2,
    kToolCircle = 3,
    kToolScale = 4,
    kToolRotate = 6,
    kToolScroll = 9
};

class TForm2 {
  public:
    // workFolder: the folder "tav_backup_editor" (defaultWorkFolder() in the app, a private
    // temporary folder in tests and headless commands). It is not created here.
    explicit TForm2(UserFeedback& feedback, QString workFolder = defaultWorkFolder());

    UserFeedback& fb;
    const QString workFolder;  // absolute, without trailing separator

    // ---- book state (book/bookstate.cpp) -------------------------------------------------
    QString bookTypeName = QStringLiteral("Basic");
    int currentPage = 0;  // page index 0..16
    int pageWidth = 0;    // units: cover size on page 0, inner page size otherwise
    int pageHeight = 0;
    const int sheetCount = 15;
    const bool isSpreadBook = true;
    int pageCount = kPageIndexCount;
    int pageSide = 0;  // 0 none, 1 left-hand page, 2 right-hand page
    QString documentTypeCode = QStringLiteral("TavBasic        ");
    std::array<int, 4> documentVersion{0, 0, 0, 0};  // last read from a document header
    QString documentPath;

    void setTavType();
    bool isDouble() const;
    bool isDblPMax() const;
    void bookTypeFromCode(const QString& code);
    void bookCodeFromType(const QString& displayName);
    // Rescales the current page's items (slot 0 too) by new W / old W; all or nothing.
    bool rescaleItems(const QString& oldName, const QString& newName);
    // True when item files must be read in the legacy layout (last header read was 2.0.0.0).
    bool legacyItemLayout() const { return documentVersion == std::array<int, 4>{2, 0, 0, 0}; }

    // ---- item list (document/itemlist.cpp) ------------------------------------------------
    std::vector<TItemStatus> items = std::vector<TItemStatus>(1);  // slot 0: scratch
    int High() const { return static_cast<int>(items.size()) - 1; }
    bool anySelected = false;
    int toolMode = kToolSelect;
    std::uint32_t shapeColor = 0;
    std::uint32_t textColor = 0;
    std::uint32_t defaultLineColor = kColorBlue;
    std::uint32_t canvasColor = 0x00666666;
    bool lastClickHitUnselected = false;  // editing flag set by notSelect
    int zoomLevel = 5;
    ToolbarState toolbar;
    DragState drag;          // canvas drag state and live values of the scale / rotate tools
    QFont canvasFont;        // font of the main form's canvas, used to measure new texts
    int photoStripRow = -1;  // DG.Row: current row of the design screen's photo strip

    double amp() const;  // screen pixels per unit at zoomLevel
    void ampL();
    void ampS();
    void addItem();
    void addText(int x, int y, const QString& text);
    void addImg(int x, int y);  // store/photostore.cpp
    void addRect(int x1, int y1, int x2, int y2, bool isRectangle);
    void setCopyItems();
    void copyItems();
    void deleteItem();
    void LFItem();
    void LBItem();
    void allSelect();
    void notSelect();
    void setItemSelect();
    void FontTateYoko();
    UnitRect SelectMaxRect() const;
    bool CountPageImg(int limit) const;
    bool CountPageITEM(int limit) const;
    void toolmask();  // nothing selected: disables the selection-dependent buttons
    void toolshow();  // something selected: enables them

    // ---- view (canvas geometry needed by the model) ---------------------------------------
    int scrollX = 0, scrollY = 0;                // units
    int canvasWidth = 1280, canvasHeight = 800;  // size of the paint box PBMain, pixels
    int cPosX() const;
    int cPosY() const;

    // ---- undo (document/undo.cpp) ---------------------------------------------------------
    int undoKind = 0;
    bool modified = false;  // the document has unsaved changes
    void mement(int kind);
    void undo(int kind);

    // ---- page store (store/pagestore.cpp) -------------------------------------------------
    bool pageStoreBusy = false;
    bool PbfSave(int kind);
    bool PbfLoad(int kind);
    // Deletes everything below sub (a folder name relative to the work folder; empty: the
    // whole content). Never follows a symbolic link out of the work folder.
    void ListFilesDeleteWork(const QString& sub = QString());
    void deleteTmpFolder();
    void deleteUndoFolder();
    // Makes `page` the current page index and reads it from its page folder, with the picture
    // cache emptied first so a page without pictures shows none of the previous page. The
    // current page is not saved first (callers that leave an edited page save it). Returns
    // what PbfLoad(-1) returns.
    bool loadPageIndex(int page);
    // Page folder of currentPage: in the work folder (kind -1) or its "undo" folder.
    QString pageFolderPath(int kind) const;

    // ---- page image cache (store/imagecache.h) ---------------------------------------------
    PageImageCache cache;
    int cacheWidth(int n) const;
    int cacheHeight(int n) const;
    QImage g;      // work picture used while adding a photo
    QImage dummy;  // 17 x 17 placeholder for a photo whose files cannot be read

    // ---- photo list and store (store/photostore.cpp) --------------------------------------
    TInfos photoList;
    bool hasMMX = false;
    int pickerColumns = 4;  // photo picker grid
    int pickerCol = 0, pickerRow = 0;
    int pickerRowCount = 0;
    int photoStripRowCount = 0;
    int gaCount() const { return static_cast<int>(photoList.size()); }
    bool FileExtSub(const QString& path, int kind);
    void infosLoad();
    void gaDelete();
    void refreshPhotoStrip();
    static int fileKindOf(const QString& path);
    QString photoStorePath() const;

    // ---- document file (store/document.cpp) ------------------------------------------------
    QString windowCaption = kAppTitle;
    bool saveData();
    int writeDocument(const QString& path);
    int readDocument(const QString& path);
    void ConvertFileVer2000to2010();
    bool SaveFile();
    bool openDocument(const QString& path);
    bool backupDocument(const QString& path, QString& backupPath);
    bool keepBackupAsTvw(const QString& backupPath);
    bool rebuildFromWorkFolder();
};

}  // namespace tav
