#pragma once
// TForm2: the editor's data model, composed of parts that each keep one kind of state:
//
//   book()      BookState     book/bookstate.h     book type, current page index, geometry, side
//   list()      ItemList      document/itemlist.h  items of the current page and their selection
//   view()      ViewState     edit/viewstate.h     zoom, scroll, canvas size, screen origin
//   editor()    EditorState   edit/editorstate.h   tool mode (one writer), drag, toolbar, undo kind
//   pages()     PageStore     store/pagestore.h    page image cache, work and placeholder pictures
//   photos()    PhotoLibrary  store/photostore.h   photo list, picker and photo strip rows
//   document()  DocumentFile  store/document.h     path, version read, caption, modified state
//
// The parts hold state and the rules that need only their own state. TForm2's own methods
// are the operations that join parts: the item edits with their undo snapshot, the page
// switch and page store (switchToPage, PbfSave / PbfLoad), the photo store and the document
// file (openDocument returns an OpenStatus). It is never shown; the app's main window owns one.
//
// Changes are told to subscribed DocumentObservers (document/observer.h): every public
// operation opens a Notices scope; the outermost one, when it ends, tells each observer once
// which pages changed how and whether the current page, tool, toolbar, caption and modified
// state or photo list changed. Every edit of the current page goes through edit(): undo
// snapshot, change, modified mark, notice. The tool mode has one writer, setToolMode.
//
// Drawing is not the model's: a PageRenderer (render/pagerenderer.h), owned by the main
// window and shared by its views, draws the current page onto a RenderTarget that its caller
// owns; the tools' live values are brought up to date before a screen drawing
// (edit/toolvalues.h).
//
// The methods are implemented per area:
//   book/bookstate.cpp        rescale of the items to another book type
//   document/itemlist.cpp     item list operations and zoom steps
//   document/undo.cpp         one-level undo
//   store/pagestore.cpp       page store, work folder deletion
//   store/photostore.cpp      photo list and photo store, addImg
//   store/document.cpp        document file save and open

#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <type_traits>
#include <vector>

#include "book/bookstate.h"
#include "document/itemlist.h"
#include "document/observer.h"
#include "edit/editorstate.h"
#include "edit/viewstate.h"
#include "feedback/userfeedback.h"
#include "io/worklayout.h"
#include "store/document.h"
#include "store/pagestore.h"
#include "store/photostore.h"
#include "tavdef.h"

namespace tav {

class TForm2 {
  public:
    // workFolder: the folder "tav_backup_editor" (defaultWorkFolder() in the app, a private
    // temporary folder in tests and headless commands). It is not created here.
    explicit TForm2(UserFeedback& feedback, QString workFolder = defaultWorkFolder());
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    UserFeedback& feedback() const { return fb_; }
    const QString& workFolder() const { return layout_.root(); }  // absolute, no trailing '/'
    const WorkLayout& layout() const { return layout_; }

    // ---- the parts -------------------------------------------------------------------------
    BookState& book() { return book_; }
    const BookState& book() const { return book_; }
    ItemList& list() { return list_; }
    const ItemList& list() const { return list_; }
    ViewState& view() { return view_; }
    const ViewState& view() const { return view_; }
    EditorState& editor() { return editor_; }
    const EditorState& editor() const { return editor_; }
    PageStore& pages() { return pages_; }
    const PageStore& pages() const { return pages_; }
    PhotoLibrary& photos() { return photos_; }
    const PhotoLibrary& photos() const { return photos_; }
    DocumentFile& document() { return document_; }
    const DocumentFile& document() const { return document_; }

    // ---- change notices (document/notices.cpp) -----------------------------------------------
    // Observers are told of every change after the operation that made it (see observer.h).
    // An observer stays subscribed until removed; it must be removed before it is destroyed.
    void addObserver(DocumentObserver* o);
    void removeObserver(DocumentObserver* o);

    // Collects what one operation changes and, when the outermost one ends, tells the
    // observers once: the page flags marked, and the current page, tool, toolbar, caption and
    // modified state and photo list when they differ from the start. Nested scopes add to the
    // outermost.
    class Notices {
      public:
        explicit Notices(TForm2& f);
        ~Notices();
        Notices(const Notices&) = delete;
        Notices& operator=(const Notices&) = delete;
        void page(int flags);  // flags changed on the current page
        void photoList();      // the photo list changed

      private:
        TForm2& f_;
        Notices* outer_;
        std::array<int, kPageIndexCount> pageFlags_{};
        bool photos_ = false;
        int page_, side_;
        ToolMode tool_;
        ToolbarState toolbar_;
        QString caption_;
        bool modified_;
    };

    // The one place every edit of the current page goes through: the undo snapshot of
    // `undoKind` (which also marks the document modified), the change itself, and the notice
    // of `flags` on the current page. An `apply` that returns a bool reports whether it changed
    // anything; false sends no page notice (the snapshot stays, as undo expects one) and is
    // returned.
    template <class Apply>
    auto edit(PageStoreKind undoKind, int flags, Apply&& apply) {
        Notices n(*this);
        mement(undoKind);
        if constexpr (std::is_same_v<decltype(apply()), bool>) {
            const bool changed = apply();
            if (changed) n.page(flags);
            return changed;
        } else {
            apply();
            n.page(flags);
        }
    }

    // The one writer of the tool mode.
    void setToolMode(ToolMode mode);
    // Back to the select tool as its button does (nothing stays selected), unless the scroll
    // tool is active.
    void backToSelectTool();
    // The scale tool pressed again: made current, its anchor recomputed on the next pass.
    void selectScaleTool();

    // ---- book (book/bookstate.cpp) -----------------------------------------------------------
    // Rescales the current page's items (slot 0 too) by new W / old W; all or nothing.
    bool rescaleItems(const QString& oldName, const QString& newName);

    // ---- item list edits (document/itemlist.cpp) ---------------------------------------------
    void ampL();  // zoom in one step and update the zoom buttons
    void ampS();  // zoom out one step and update the zoom buttons
    // "ページ全体を拡大" / "ページ全体を縮小": re-press the scale tool when it is current, step
    // the zoom level (ampL / ampS), return to the select tool unless scrolling.
    void ToolButton11Click();
    void ToolButton12Click();
    void addItem();
    void addText(int x, int y, const QString& text);
    // Picture and thumbnail of photo `row` as addImg puts them in the page image cache; both
    // null when either cannot be read or the page's picture budget has no room for them.
    struct PhotoPictures {
        QImage picture, thumbnail;
        bool readable() const { return !picture.isNull() && !thumbnail.isNull(); }
    };
    PhotoPictures loadPhotoPictures(int row);  // store/photostore.cpp
    // "画像を読み込めませんでした。" with the stored picture's file name.
    QString photoUnreadableMessage(int row) const;
    void addImg(int x, int y);  // store/photostore.cpp
    // addImg with the pictures loaded beforehand; unreadable ones become the placeholder.
    void addImg(int x, int y, PhotoPictures pictures);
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

    // ---- undo (document/undo.cpp) ---------------------------------------------------------
    void mement(PageStoreKind kind);
    // Restores the snapshot of `kind` (an undo PageStoreKind; 0: none) and returns to the
    // select tool.
    void undo(int kind);

    // ---- page store (store/pagestore.cpp) -------------------------------------------------
    bool PbfSave(PageStoreKind kind);
    bool PbfLoad(PageStoreKind kind);
    // The next PbfLoad(kPageFolder) calls `decoded` with every thumbnail it decodes (its slot
    // 1..16 and the picture), on the thread that decoded it while the load's other files are
    // still being read: several calls may run at once, and they must only read the model.
    // The page's items are read by then. Used once; a load that decodes nothing drops it.
    using ThumbnailDecoded = std::function<void(int slot, const QImage& thumbnail)>;
    void onThumbnailsOfNextLoad(ThumbnailDecoded decoded) {
        nextLoadThumbnails_ = std::move(decoded);
    }
    // Deletes everything below sub (a folder name relative to the work folder; empty: the
    // whole content). Never follows a symbolic link out of the work folder.
    void ListFilesDeleteWork(const QString& sub = QString());
    void deleteTmpFolder();
    void deleteUndoFolder();
    // The one page switch: leaves the current page (saving it to its page folder unless
    // `leave` is kDiscardPage), chooses the side (a PageSide, kSideKeep or kSideAuto), makes
    // `page` (0..pageCount-1) the current page index with its geometry and reads it from its
    // page folder, with the picture cache emptied first so a page without pictures shows none
    // of the previous page. Returns what PbfLoad(kPageFolder) returns; false without any change for
    // a page outside the book. The same page is read again (a reload).
    enum LeavePage { kSavePage, kDiscardPage };
    // When the page left cannot be saved (a full disk), nothing changes: the page stays current
    // with its edits, kMsgPageNotSaved is shown and the result is false.
    bool switchToPage(int page, int side, LeavePage leave = kSavePage);
    // Page folder of the current page: in the work folder (kPageFolder) or its "undo" folder.
    QString pageFolderPath(PageStoreKind kind) const;
    // What the current page holds, as a key that changes whenever it does: the fields of its
    // items' records (as its item file would hold them, the strings as they are) and, for every
    // picture and thumbnail in memory, the stamp of the page folder's file that holds that very
    // picture. 0 (unknown) while a picture in memory is not the one its file holds (one placed or
    // changed since the last save or load). Equal keys of one page index mean the same page, drawn
    // the same.
    quint64 pageContentKey() const;

    // ---- photo list and store (store/photostore.cpp) --------------------------------------
    // kind: a PhotoFileKind (kFileOther: by the file name).
    bool FileExtSub(const QString& path, int kind);
    void infosLoad();
    void gaDelete();
    void refreshPhotoStrip();
    QString photoStorePath() const;

    // ---- document file (store/document.cpp) ------------------------------------------------
    bool saveData();
    int writeDocument(const QString& path);
    int readDocument(const QString& path);
    void ConvertFileVer2000to2010();
    bool SaveFile();
    // Opens a document (path empty: asks for it) into a fresh work folder and rebuilds the
    // editor from it; the status tells how it went (true when the editor shows the document,
    // even one read only in part).
    OpenStatus openDocument(const QString& path);
    bool backupDocument(const QString& path, QString& backupPath);
    bool keepBackupAsTvw(const QString& backupPath);
    bool rebuildFromWorkFolder();  // document/workrestore.cpp, in steps: WorkFolderRestore

  private:
    UserFeedback& fb_;
    const WorkLayout layout_;
    BookState book_;
    ItemList list_;
    ViewState view_;
    EditorState editor_;
    PageStore pages_;
    PhotoLibrary photos_;
    DocumentFile document_;
    ThumbnailDecoded nextLoadThumbnails_;
    void zoomStep(bool in);

    std::vector<DocumentObserver*> observers_;
    Notices* notices_ = nullptr;  // the outermost open scope
};

}  // namespace tav
