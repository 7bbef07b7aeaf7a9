#pragma once
// ToolBar1: the editing tool bar of the design screen. The tool buttons (select, text,
// rectangle, ellipse, scale, rotate, scroll) form one group of check buttons following the
// model's tool mode; delete, front, back and undo act on the selection; the zoom buttons step
// the zoom. The selection-dependent buttons follow the toolbar notices (toolmask / toolshow,
// the rotate tool only for one selected item). Every button's hint is its accessible name.

#include <QLabel>
#include <QToolButton>
#include <QWidget>
#include <map>

#include "document/observer.h"

namespace tav {

class TForm2;
class CanvasEditing;

class ToolBar1 : public QWidget, public DocumentObserver {
    Q_OBJECT
  public:
    // Subscribes to the model's notices until destroyed; the model and the editing code
    // outlive the bar.
    ToolBar1(TForm2& model, CanvasEditing& editing, QWidget* parent = nullptr);
    ~ToolBar1() override;

    // ToolButton<n> (0..9, 11, 12, 14); nullptr for another number.
    QToolButton* button(int n) const;
    // The note of the photo limit, PanelNote; a host may place it elsewhere.
    QLabel* note() const { return note_; }
    // The hint of ToolButton<n>.
    static QString hint(int n);

    void notifyToolChanged(ToolMode tool) override;
    void notifyToolbarChanged(const ToolbarState& toolbar) override;

  private:
    void showStates();

    TForm2& f_;
    CanvasEditing& editing_;
    std::map<int, QToolButton*> buttons_;
    QLabel* note_;
};

}  // namespace tav
