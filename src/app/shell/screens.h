#pragma once
// The three screens the main window hosts. Each is its own widget; the window only shows and
// hides them (ChangeMenu) and keeps the two bars. Their contents (the photo picker, the page
// canvas with its navigator, photo strip and tool bars, the print set-up and preview) plug in
// here.

#include <QWidget>
#include <functional>
#include <memory>

#include "print/printscreen.h"

class QAbstractScrollArea;
class QComboBox;
class QLabel;
class QScrollArea;

namespace tav {

class CanvasWidget;
class Form2PickerHost;
class ModelNavigatorHost;
class NavigatorFrame;
class PhotoSelectFrame;
class PhotoStrip;
class ToolBar1;
class PropertyToolbar;
class PageRenderer;
class TForm2;

// Photo selection screen `imgFrame1`: the photo selection frame over the model's photo list.
class PhotoSelectScreen : public QWidget {
    Q_OBJECT
  public:
    PhotoSelectScreen(TForm2& model, QWidget* parent);
    ~PhotoSelectScreen() override;
    PhotoSelectFrame* frame() const { return frame_; }
    // The folder combo `ComboBox3`, whose width follows the top bar.
    QComboBox* folderCombo() const { return folderCombo_; }

  private:
    std::unique_ptr<Form2PickerHost> host_;
    PhotoSelectFrame* frame_;
    QComboBox* folderCombo_;
};

// `MainPanel`: the design screen's parts, the tool bars `tool` on top, the photo strip `DG` on
// the left, the navigator `page` (scroll box `SB6`) on the right and, in the middle, the canvas
// panel `main` with the print screen `prt` in the same place.
class MainPanel : public QWidget {
    Q_OBJECT
  public:
    MainPanel(TForm2& model, PageRenderer& renderer, QWidget* parent);
    ~MainPanel() override;
    QWidget* tool() const { return tool_; }
    ToolBar1* toolBar1() const { return toolBar1_; }
    PropertyToolbar* propertyToolbar() const { return properties_; }
    PhotoStrip* photoStrip() const { return dg_; }
    NavigatorFrame* navigator() const { return page_; }
    QScrollArea* navigatorScroll() const;
    // What the navigator and the photo strip ask of the model; the window sets its hooks.
    ModelNavigatorHost& navigatorHost() const { return *navHost_; }
    QWidget* canvasPanel() const { return main_; }
    CanvasWidget* canvas() const { return canvas_; }
    PrintScreen* printScreen() const { return prt_; }

    static constexpr int kNavigatorClientWidth = 76;
    static constexpr int kPhotoStripClientWidth = 89;

  private:
    QWidget* tool_;
    ToolBar1* toolBar1_ = nullptr;
    PropertyToolbar* properties_ = nullptr;
    std::unique_ptr<ModelNavigatorHost> navHost_;
    PhotoStrip* dg_;
    NavigatorFrame* page_;
    QWidget* main_;
    CanvasWidget* canvas_;
    PrintScreen* prt_;
};

// Paints the widget's background in one colour (the panels' colour scheme).
void fillBackground(QWidget* w, const QColor& colour);

// Keeps the client (viewport) width of a scroll area at exactly `clientWidth` pixels whatever
// the window does: a wider one is narrowed to it, a narrower one grows by the difference.
void keepClientWidth(QAbstractScrollArea* area, int clientWidth);

}  // namespace tav
