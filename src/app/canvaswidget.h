#pragma once
// The page canvas PBMain: owns the back buffer, has the shared PageRenderer draw the current
// page into it at the widget's size (the photos of a page change go straight into the window
// when it is painted: the renderer keeps them pending for the back buffer), repaints when the
// model says the current page, the tool or the page's look changed, and turns mouse, keyboard
// and drop events into the editing calls of CanvasEditing. The keyboard map sees every key of
// its window first (key preview), whichever control has the focus; keys the map does not use
// reach that control as usual (page keys and zoom keys on the canvas itself).

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "document/observer.h"
#include "edit/canvasediting.h"
#include "render/pagerenderer.h"

namespace tav {

class AlignmentMenu;

class CanvasWidget : public QWidget, public DocumentObserver {
    Q_OBJECT
  public:
    // Subscribes to the model's notices until destroyed; the model and the renderer (which
    // draws that model) outlive the canvas.
    CanvasWidget(TForm2& model, PageRenderer& renderer, QWidget* parent = nullptr);
    ~CanvasWidget() override;

    // Saves the current page, moves to page index `page` (0..16) and loads it.
    void goToPage(int page);
    void repaintPage();
    // A page change is about to load the page this canvas shows next: the load makes the
    // photos' screen renderings as it decodes their thumbnails.
    void prepareForPageLoad();

    void notifyPageChanged(int page, int flags) override;
    void notifyCurrentPageChanged(int previous, int current) override;
    void notifyToolChanged(ToolMode tool) override;

    CanvasEditing& editing() { return editing_; }
    // Opens the text editor for text item `index`: a plain input box unless the window sets
    // its text dialog here (tests replace it too).
    std::function<void(int index)> textEditor;
    bool popupMenuEnabled() const { return popupMenuEnabled_; }
    // PopupMenu1, the alignment commands: opened by the right mouse button while the press hit
    // an item, or by the context-menu key / Shift+F10 while something is selected.
    AlignmentMenu* popupMenu() const { return popupMenu_; }

  signals:
    // The property toolbar is asked to show the selection's values / to empty its size box.
    void selectionPropertiesRequested();
    void fontSizeBoxCleared();

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent*) override;

  private:
    class Host;
    // Repaints once, after the operation that sent the notices has returned.
    void scheduleRepaint();
    // Has the renderer draw the page into the back buffer, or, with `mayDefer`, leave the
    // photos of a page change out of it for paintEvent to draw into the window.
    void drawPage(bool mayDefer);
    void openPlainTextBox(int index);
    // The menu key asked for the pop-up menu: whether it opened (at the selection).
    bool popupMenuFromKeyboard();

    TForm2& f_;
    PageRenderer& renderer_;
    std::unique_ptr<Host> host_;
    CanvasEditing editing_;
    bool popupMenuEnabled_ = false;
    AlignmentMenu* popupMenu_;
    // The right-button press that opened the pop-up menu was released for it: the real
    // release, which may still reach the canvas, is not a second one.
    bool releasedForMenu_ = false;
    // The key event last handled and where: an event that travels up to the parents of the
    // control that received it is handled once.
    const QEvent* lastKey_ = nullptr;
    QPointer<QObject> lastKeyReceiver_;
    QImage backBuffer_;              // the paint box's picture, RGB32 at the widget's size
    bool drawing_ = false;           // MPaint is running (possibly inside a message box's loop)
    bool repaintPending_ = false;    // a repaint or resize arrived meanwhile
    bool repaintScheduled_ = false;  // a repaint waits in the event queue
};

}  // namespace tav
