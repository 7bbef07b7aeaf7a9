#pragma once
// TForm1: the main window. It owns the data model and the widgets.

#include <QMainWindow>
#include <memory>

#include "document/form2.h"

namespace tav {

class WidgetFeedback;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

private:
    std::unique_ptr<WidgetFeedback> feedback_;
    std::unique_ptr<TForm2> model_;
};

}  // namespace tav
