#include "shell/screens.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "canvaswidget.h"
#include "editor/propertytoolbar.h"
#include "editor/toolbar1.h"
#include "navigator/modelnavigatorhost.h"
#include "navigator/navigatorframe.h"
#include "navigator/photostrip.h"
#include "picker/photoselectframe.h"
#include "picker/pickerhost.h"

namespace tav {

void fillBackground(QWidget* w, const QColor& c) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
}

PhotoSelectScreen::PhotoSelectScreen(TForm2& model, QWidget* parent)
    : QWidget(parent), host_(std::make_unique<Form2PickerHost>(model)) {
    setObjectName(QStringLiteral("imgFrame1"));
    setAccessibleName(QStringLiteral("写真選択画面"));
    fillBackground(this, QColor(200, 200, 200));
    frame_ = new PhotoSelectFrame(*host_, this);
    // The frame's class name: the screen itself carries the name the window knows it by.
    frame_->setObjectName(QStringLiteral("TimgFrame"));
    folderCombo_ = frame_->findChild<QComboBox*>(QStringLiteral("ComboBox3"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
}

PhotoSelectScreen::~PhotoSelectScreen() {
    // The frame asks the host until it ends.
    delete frame_;
    frame_ = nullptr;
}

namespace {
// Watches the viewport: its size is known only once the scroll area has laid it out.
class ClientWidthKeeper : public QObject {
  public:
    ClientWidthKeeper(QAbstractScrollArea* area, int width)
        : QObject(area), area_(area), width_(width) {}
    void fit() {
        const int diff = area_->viewport()->width() - width_;
        if (diff != 0) area_->setFixedWidth(area_->width() - diff);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) fit();
        return false;
    }

  private:
    QAbstractScrollArea* area_;
    int width_;
};
}  // namespace

void keepClientWidth(QAbstractScrollArea* area, int clientWidth) {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int overhead = 2 * area->frameWidth() +
                         area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    area->setFixedWidth(clientWidth + overhead);
    auto* keeper = new ClientWidthKeeper(area, clientWidth);
    area->viewport()->installEventFilter(keeper);
}

MainPanel::MainPanel(TForm2& model, PageRenderer& renderer, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainPanel"));
    setAccessibleName(QStringLiteral("デザイン画面"));
    setMinimumSize(100, 100);
    fillBackground(this, QColor(255, 251, 240));

    tool_ = new QWidget(this);
    tool_->setObjectName(QStringLiteral("tool"));
    tool_->setAccessibleName(QStringLiteral("ツールバー"));
    fillBackground(tool_, QColor(201, 201, 201));

    // The photo strip `DG` and the navigator `page` with its scroll box `SB6`, both over the
    // model through one host.
    navHost_ = std::make_unique<ModelNavigatorHost>(model, renderer);
    dg_ = new PhotoStrip(*navHost_, this);
    keepClientWidth(dg_, kPhotoStripClientWidth);
    page_ = new NavigatorFrame(*navHost_, this);

    auto* centre = new QWidget(this);
    auto* centreLayout = new QGridLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    main_ = new QWidget(centre);
    main_->setObjectName(QStringLiteral("main"));
    main_->setAccessibleName(QStringLiteral("ページ編集"));
    fillBackground(main_, QColor(102, 102, 102));
    canvas_ = new CanvasWidget(model, renderer, main_);
    canvas_->setAccessibleName(QStringLiteral("ページ"));
    auto* mainLayout = new QVBoxLayout(main_);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(canvas_);
    // The tool area: ToolBar1 (the canvas's editing tools) with Panel2 beside it, ToolBar2
    // below; the property bars follow the model's change notices.
    properties_ = new PropertyToolbar(model, tool_);
    toolBar1_ = new ToolBar1(model, canvas_->editing(), properties_);
    properties_->insertLeading(toolBar1_);
    properties_->appendTrailing(toolBar1_->note());  // the first row has no room for it
    connect(canvas_, &CanvasWidget::fontSizeBoxCleared, properties_,
            &PropertyToolbar::clearFontSizeBox);
    auto* toolLayout = new QHBoxLayout(tool_);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->addWidget(properties_);
    prt_ = new PrintScreen(centre);
    centreLayout->addWidget(main_, 0, 0);
    centreLayout->addWidget(prt_, 0, 0);  // the same place as `main`

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(tool_, 0, 0, 1, 3);
    grid->addWidget(dg_, 1, 0);
    grid->addWidget(centre, 1, 1);
    grid->addWidget(page_, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
}

MainPanel::~MainPanel() {
    // The strip and the navigator ask the host until they end.
    delete dg_;
    delete page_;
    dg_ = nullptr;
    page_ = nullptr;
}

QScrollArea* MainPanel::navigatorScroll() const {
    return page_->scrollBox();
}

}  // namespace tav
