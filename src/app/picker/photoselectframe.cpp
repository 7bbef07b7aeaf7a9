/*
 * Lets the user browse folders, copy image files into the host's photo list and delete photos from
 * it. openFolder lists a folder on a pool thread; showListing then takes the result on the GUI
 * thread, fills the browser, starts the thumbnails and updates the folder box. The browser's
 * selection drives the state add_ and clicks in the photo grid drive del_; applyAddLook and
 * applyDeleteLook carry these states to the widgets. The add button, a double click on images and
 * a drop on the grid all end in photoAddClick, which like deleteClick refreshes the grid from the
 * host afterwards.
 */
#include "picker/photoselectframe.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

#include "picker/pickerviews.h"
#include "picker/thumbnailservice.h"
#include "tavdef.h"

namespace tav {

namespace {

const QString kDesignWarning = QStringLiteral(
    "デザイン中は画像/写真を削除できません。(不要な画像/写真が残っていても問題はありません。)");

// A plain child widget does not paint its palette's Window colour by itself; autoFillBackground
// makes the colour show.
QWidget* panel(const char* name, QWidget* parent, QColor color) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    return w;
}

// The up-one-folder icon: a folder with an arrow pointing up.
QIcon upFolderIcon() {
    QPixmap pm(22, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QColor(150, 120, 40));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(1, 5, 16, 11);
    p.drawRect(1, 3, 6, 2);
    p.setPen(QPen(QColor(40, 110, 40), 2));
    p.drawLine(17, 16, 17, 3);
    p.drawLine(17, 3, 13, 7);
    p.drawLine(17, 3, 21, 7);
    return QIcon(pm);
}

// Pointer entering, leaving and pressing a button go to its state, then its look is redrawn.
template <typename State>
void wirePointer(PointerWidget* w, State& state, std::function<void()> redraw) {
    // The closures hold a reference to the state, not a copy, so it must outlive their last call.
    // The state changes before redraw, which reads it. Release is left to the caller, since the
    // two buttons treat it differently.
    w->onEnter = [&state, redraw] {
        state.mouseEnter();
        redraw();
    };
    w->onLeave = [&state, redraw] {
        state.mouseLeave();
        redraw();
    };
    w->onDown = [&state, redraw] {
        state.mouseDown();
        redraw();
    };
}

// The painted add and delete buttons as buttons for assistive technology: their press action
// does what a click does, from the event loop (as a click would, and so the caller's request
// is answered before the photos are copied). The delete button is unavailable while it takes
// no pointer.
class PickerButtonAccessible : public QAccessibleWidget {
  public:
    explicit PickerButtonAccessible(PointerWidget* w)
        : QAccessibleWidget(w, QAccessible::Button), button_(w) {}
    QStringList actionNames() const override { return {pressAction()}; }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Reported from the same test that doAction uses, so a button shown as disabled also
        // refuses the press.
        if (!available()) s.disabled = true;
        return s;
    }
    void doAction(const QString& name) override {
        if (name != pressAction() || !available()) return;
        // Availability is tested here and again when the queued call runs, because the state may
        // change in between. With the button as context object, the call is dropped if the button
        // is destroyed first.
        QMetaObject::invokeMethod(
            button_,
            [b = button_] {
                // The add button acts in onClick, as its onUp only restores the look; the delete
                // button acts in onUp.
                if (auto* add = qobject_cast<AddButtonWidget*>(b)) {
                    if (add->onClick) add->onClick();
                } else if ((!b->takesPointer || b->takesPointer()) && b->onUp) {
                    b->onUp();
                }
            },
            Qt::QueuedConnection);
    }

  private:
    // A button without a takesPointer callback counts as available.
    bool available() const { return !button_->takesPointer || button_->takesPointer(); }
    QPointer<PointerWidget> button_;
};

QAccessibleInterface* pickerButtonFactory(const QString& className, QObject* object) {
    // Qt passes class names with their namespace. Returning null for any other class leaves it to
    // the remaining factories and to Qt's own.
    if (className != QLatin1String("tav::AddButtonWidget") &&
        className != QLatin1String("tav::DeleteButtonWidget"))
        return nullptr;
    auto* w = qobject_cast<PointerWidget*>(object);
    return w ? new PickerButtonAccessible(w) : nullptr;
}

}  // namespace

PhotoSelectFrame::PhotoSelectFrame(PhotoPickerHost& host, QWidget* parent)
    : QWidget(parent), host_(host) {
    // A static initialiser runs once per process, so the factory is installed once however many
    // frames are created.
    static const bool buttonsAccessible = [] {
        QAccessible::installFactory(pickerButtonFactory);
        return true;
    }();
    (void)buttonsAccessible;
    setObjectName(QStringLiteral("imgFrame1"));
    setAccessibleName(QStringLiteral("写真選択"));
    thumbs_ = std::make_unique<ThumbnailService>(host_.thumbCacheFolder());
    buildUi();
    connect(thumbs_.get(), &ThumbnailService::thumbnailsReady, this,
            [this](quint64 generation, const QList<ThumbnailResult>& results) {
                // Thumbnails are made in the background, so results may arrive after the folder
                // has changed. Those of another generation are dropped, or they would land on
                // items of the new folder.
                if (generation == thumbs_->generation()) folderModel_->setThumbnails(results);
            });
    // The widgets exist from here on, so the idle looks reach the arrows and the cursor.
    resetButtons();
    refreshPhotos();
}

PhotoSelectFrame::~PhotoSelectFrame() {
    // Stops the thumbnail work before members and child widgets go. A folder listing still under
    // way needs no stop: its result checks a QPointer to this frame.
    thumbs_->cancel();
}

void PhotoSelectFrame::buildUi() {
    const QColor grey(200, 200, 200);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Panel6: the tool bar with the up button (Panel8) and the folder box (Panel17).
    QWidget* bar = panel("Panel6", this, grey);
    bar->setFixedHeight(29);
    auto* barLayout = new QHBoxLayout(bar);
    // The window gives the folder box the frame's width less 42 pixels: the up button, the
    // margins and the spacing take exactly those, so the box never widens the window.
    barLayout->setContentsMargins(6, 2, 4, 2);
    // Left margin 6 + button 26 + spacing 6 + right margin 4 = 42 pixels beside the folder box.
    barLayout->setSpacing(6);
    upButton_ = new QToolButton(bar);
    upButton_->setObjectName(QStringLiteral("Label1"));
    upButton_->setToolTip(QStringLiteral("1つ上のフォルダへ"));
    upButton_->setAccessibleName(QStringLiteral("1つ上のフォルダへ"));
    upButton_->setAutoRaise(true);  // the bevel shows under the pointer, lowered while pressed
    upButton_->setFixedSize(26, 22);
    upButton_->setIcon(upFolderIcon());
    connect(upButton_, &QToolButton::clicked, this, &PhotoSelectFrame::parentFolderClick);
    folderBox_ = new QComboBox(bar);
    folderBox_->setObjectName(QStringLiteral("ComboBox3"));
    folderBox_->setAccessibleName(QStringLiteral("フォルダ"));
    // Under AT-SPI an editable combo box is named by its text (the folder): the description
    // says what it is.
    folderBox_->setAccessibleDescription(QStringLiteral("写真を探すフォルダ"));
    folderBox_->setToolTip(QStringLiteral("フォルダ"));
    folderBox_->setEditable(true);
    // The entries mirror history_, so the box must not add typed text by itself.
    folderBox_->setInsertPolicy(QComboBox::NoInsert);
    QPalette boxPal = folderBox_->palette();
    boxPal.setColor(QPalette::Text, QColor(128, 128, 128));
    folderBox_->setPalette(boxPal);
    // The filter sees Return before the line edit does, so the typed path is opened once, by
    // enterInFolderBox.
    folderBox_->lineEdit()->installEventFilter(this);
    connect(folderBox_, qOverload<int>(&QComboBox::activated), this,
            &PhotoSelectFrame::comboActivated);
    barLayout->addWidget(upButton_);
    barLayout->addWidget(folderBox_, 1);
    outer->addWidget(bar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);  // PanelLeft, PanelRight, PanelBottom
    body->setSpacing(6);
    outer->addLayout(body, 1);

    // ImgListView1: the folder browser.
    browser_ = new QListView(this);
    browser_->setObjectName(QStringLiteral("ImgListView1"));
    browser_->setAccessibleName(QStringLiteral("フォルダの内容"));
    folderModel_ = new PickerFolderModel(browser_);
    browser_->setModel(folderModel_);
    browser_->setItemDelegate(new PickerItemDelegate(browser_));
    browser_->setViewMode(QListView::IconMode);
    browser_->setFlow(QListView::LeftToRight);
    browser_->setWrapping(true);
    browser_->setResizeMode(QListView::Adjust);
    browser_->setMovement(QListView::Static);
    browser_->setUniformItemSizes(true);
    browser_->setGridSize(QSize(PickerItemDelegate::kItemWidth + 1, kPickerThumbSide + 28));
    browser_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    browser_->setDragEnabled(true);
    browser_->setDragDropMode(QAbstractItemView::DragOnly);
    browser_->setDefaultDropAction(Qt::CopyAction);
    browser_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette listPal = browser_->palette();
    listPal.setColor(QPalette::Base, Qt::white);
    browser_->setPalette(listPal);
    // The selection model is the one that setModel created, so this connection has to follow it.
    connect(browser_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PhotoSelectFrame::selectionChanged);
    // ImgListView1Click: a click decides the add button's state even when the selection stays.
    connect(browser_, &QListView::clicked, this, &PhotoSelectFrame::selectionChanged);
    connect(browser_, &QListView::doubleClicked, this, &PhotoSelectFrame::doubleClicked);
    connect(browser_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PhotoSelectFrame::updateVisibleRange);
    // A resize can reflow the icons without moving the scroll bar, so the filter reports the
    // visible range in that case.
    browser_->viewport()->installEventFilter(this);
    body->addWidget(browser_, 1);

    // Imgnav: the add button (Panel5) and the delete button (Panel2).
    QWidget* nav = panel("Imgnav", this, grey);
    nav->setFixedWidth(175);
    auto* navLayout = new QVBoxLayout(nav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* top = panel("Panel5", nav, grey);
    top->setFixedHeight(201);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 12, 0, 12);
    topLayout->setSpacing(0);
    addWidget_ = new AddButtonWidget(add_, top);
    addWidget_->setObjectName(QStringLiteral("photoAdd"));
    wirePointer(addWidget_, add_, [this] { applyAddLook(); });
    // Letting go only changes the look; the photos are added by onClick.
    addWidget_->onUp = [this] {
        add_.mouseUp();
        applyAddLook();
    };
    addWidget_->onClick = [this] { photoAddClick(); };
    addWidget_->acceptsDrop = [this](const QDropEvent* e) { return dragFromBrowser(e); };
    topLayout->addWidget(addWidget_);
    auto* arrowColumn = new QVBoxLayout;
    arrowColumn->setSpacing(4);
    const char* arrowNames[3] = {"Image2", "Image3", "Image36"};
    arrowColumn->addStretch(1);
    for (int i = 0; i < 3; ++i) {
        arrows_[i] = new ArrowWidget(top);
        arrows_[i]->setObjectName(QString::fromLatin1(arrowNames[i]));
        arrowColumn->addWidget(arrows_[i]);
    }
    arrowColumn->addStretch(1);
    topLayout->addLayout(arrowColumn);
    navLayout->addWidget(top);
    navLayout->addStretch(1);
    QWidget* bottom = panel("Panel2", nav, grey);
    bottom->setFixedHeight(79);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 6, 0, 6);
    deleteWidget_ = new DeleteButtonWidget(del_, bottom);
    deleteWidget_->setObjectName(QStringLiteral("L11"));
    wirePointer(deleteWidget_, del_, [this] { applyDeleteLook(); });
    // While nothing can be deleted the button takes no pointer; applyDeleteLook picks the cursor
    // from the same flag.
    deleteWidget_->takesPointer = [this] { return del_.clickable; };
    deleteWidget_->onUp = [this] { deleteClick(); };
    bottomLayout->addWidget(deleteWidget_);
    navLayout->addWidget(bottom);
    body->addWidget(nav);

    // Panel4 with Grid1: the photo list.
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setAccessibleName(QStringLiteral("選んだ写真"));
    gridModel_ = new PhotoGridModel(host_, grid_);
    grid_->setModel(gridModel_);
    grid_->setItemDelegate(new PhotoGridDelegate(host_, grid_));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setDefaultSectionSize(kPickerCellWidth);
    grid_->verticalHeader()->setDefaultSectionSize(kPickerCellHeight);
    grid_->setShowGrid(false);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Columns, both frame edges and the scroll bar that is always shown: the cells fit exactly,
    // and the horizontal bar can stay off.
    grid_->setFixedWidth(kPickerGridColumns * kPickerCellWidth + 2 * grid_->frameWidth() +
                         grid_->verticalScrollBar()->sizeHint().width());
    // Drops reach the viewport, not the table itself; eventFilter answers them there, so the table
    // view needs no subclass.
    grid_->viewport()->setAcceptDrops(true);
    grid_->viewport()->installEventFilter(this);
    // The corner button of the hidden headers selects nothing here (one photo at a time).
    grid_->setCornerButtonEnabled(false);
    if (auto* corner = grid_->findChild<QAbstractButton*>())
        corner->setAccessibleName(QStringLiteral("選んだ写真の角"));
    connect(grid_, &QTableView::clicked, this,
            [this](const QModelIndex& i) { gridClicked(i.column(), i.row()); });
    body->addWidget(grid_);
}

// ---- browser ------------------------------------------------------------------------------

bool PhotoSelectFrame::openFolder(const QString& path) {
    // Returns false for an empty, missing or unreadable path and leaves the present folder as it
    // is. True means that the listing was started, not that it is already shown.
    const QFileInfo info(QDir::cleanPath(path));
    if (path.isEmpty() || !info.isDir() || !info.isReadable()) return false;
    const QString folder = info.absoluteFilePath();
    // The newest request wins, whichever finishes first: if A takes ticket 1 and B ticket 2, A's
    // result finds 1 != 2 and is dropped, while listingPending_ stays true for B.
    const quint64 ticket = ++listingTicket_;
    listingPending_ = true;
    QPointer<PhotoSelectFrame> self(this);
    // The pool thread works on its own copy of the path and passes self on without using it. The
    // result is posted to qApp, not to the frame, because the frame may be destroyed meanwhile;
    // the QPointer is tested on the GUI thread, where that happens.
    QThreadPool::globalInstance()->start([self, ticket, folder] {
        auto listing = listPickerFolder(folder);
        QMetaObject::invokeMethod(
            qApp,
            [self, ticket, folder, listing = std::move(listing)]() mutable {
                if (!self || ticket != self->listingTicket_) return;  // another folder asked for
                self->listingPending_ = false;
                // When the listing failed, the old folder stays on show.
                if (listing) self->showListing(folder, std::move(*listing));
            },
            Qt::QueuedConnection);
    });
    return true;
}

void PhotoSelectFrame::showListing(const QString& folder, std::vector<PickerEntry> entries) {
    // photoAddClick compares this counter to notice that the items were replaced during its run.
    ++listingsShown_;
    folder_ = folder;
    folderModel_->setEntries(std::move(entries));
    thumbs_->setFolder(folder_, folderModel_->entries(), 0);
    // ImgListView1ChangeFolder: the folder box shows the folder, new folders on top.
    history_.visit(folder_);
    {
        // Refilling the box must not pass for a choice by the user. The edit text is set last,
        // since setCurrentIndex puts the entry's own text there.
        const QSignalBlocker block(folderBox_);
        folderBox_->clear();
        folderBox_->addItems(history_.entries());
        folderBox_->setCurrentIndex(history_.selected());
        folderBox_->setEditText(history_.text());
    }
    // Scrolling comes before updateVisibleRange, so the thumbnails start with the rows now at the
    // top.
    browser_->scrollToTop();
    // Called directly, so the add button follows the new items even if no selection signal
    // arrives.
    selectionChanged();
    updateVisibleRange();
}

void PhotoSelectFrame::parentFolderClick() {
    // Before the first listing there is no folder to go up from. The add button turns idle at
    // once, without waiting for the new listing.
    if (!folder_.isEmpty()) openFolder(pickerParentFolder(folder_));
    add_.setIdle();
    applyAddLook();
}

int PhotoSelectFrame::itemCount() const {
    return folderModel_->rowCount();
}

const PickerEntry& PhotoSelectFrame::item(int index) const {
    // The index must lie within 0 to itemCount() - 1; it is not checked. The reference points into
    // the model's entries, so do not keep it across a new listing.
    return folderModel_->entries()[static_cast<size_t>(index)];
}

bool PhotoSelectFrame::isSelected(int index) const {
    return browser_->selectionModel()->isSelected(folderModel_->index(index));
}

void PhotoSelectFrame::setSelected(int index, bool on) {
    browser_->selectionModel()->select(
        folderModel_->index(index),
        on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int PhotoSelectFrame::firstSelected() const {
    // selectedIndexes() comes in no guaranteed row order, so the smallest row is searched: a
    // selection made as 7, 3, 5 gives 3. With nothing selected the result is -1.
    int first = -1;
    for (const QModelIndex& i : browser_->selectionModel()->selectedIndexes())
        if (first < 0 || i.row() < first) first = i.row();
    return first;
}

std::optional<PickerKind> PhotoSelectFrame::firstSelectedKind() const {
    const int i = firstSelected();
    // The topmost selected item stands for the whole selection: its kind decides the add button's
    // state, the double-click action and whether the grid takes a drop.
    if (i < 0) return std::nullopt;
    return item(i).kind;
}

int PhotoSelectFrame::thumbnailsShown() const {
    return folderModel_->thumbnailsShown();
}

std::vector<bool> PhotoSelectFrame::selectionFlags() const {
    // One flag per browser item, in row order: five items with rows 1 and 3 selected give 0, 1, 0,
    // 1, 0.
    std::vector<bool> flags(static_cast<size_t>(itemCount()), false);
    for (const QModelIndex& i : browser_->selectionModel()->selectedIndexes())
        flags[static_cast<size_t>(i.row())] = true;
    return flags;
}

void PhotoSelectFrame::selectionChanged() {
    add_.choose(firstSelectedKind());
    applyAddLook();
}

void PhotoSelectFrame::doubleClicked() {
    // Works on the topmost selected item, not on the index that the signal carries.
    const int first = firstSelected();
    switch (pickerDoubleClickAction(firstSelectedKind())) {
        case PickerOpenAction::EnterFolder:
            openFolder(item(first).path);
            break;
        case PickerOpenAction::OpenWithShell:
            QDesktopServices::openUrl(QUrl::fromLocalFile(item(first).path));
            break;
        case PickerOpenAction::AddPhotos:
            photoAddClick();
            break;
        case PickerOpenAction::None:
            break;
    }
}

void PhotoSelectFrame::comboActivated(int index) {
    // ComboBox3Click: an entry of the history, or the typed text as a path.
    if (index >= 0 && index < history_.entries().size())
        openFolder(history_.entries()[index]);
    else
        openFolder(folderBoxPath(folderBox_->currentText(), QDir::homePath()));
}

void PhotoSelectFrame::enterInFolderBox() {
    // The result is ignored: for a path that cannot be opened the box keeps the typed text and the
    // browser its folder.
    openFolder(folderBoxPath(folderBox_->currentText(), QDir::homePath()));
}

void PhotoSelectFrame::updateVisibleRange() {
    if (itemCount() == 0) return;
    // Looks up the item one pixel inside the top left corner. If no item lies there, the range
    // starts at row 0.
    const QModelIndex first =
        browser_->indexAt(browser_->viewport()->rect().topLeft() + QPoint(1, 1));
    thumbs_->setVisibleRange(first.isValid() ? first.row() : 0);
}

bool PhotoSelectFrame::dragFromBrowser(const QDropEvent* e) const {
    // A drag from another application has no source widget, so it is refused, as is one from any
    // other widget here.
    return e->source() == browser_;
}

bool PhotoSelectFrame::eventFilter(QObject* watched, QEvent* event) {
    // This one filter serves three objects: the folder box's line edit, the browser's viewport and
    // the grid's viewport. Return and the grid's drag events are consumed with true, so the
    // widgets' own handling does not run; a resize is only observed and passed on.
    if (watched == folderBox_->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            enterInFolderBox();
            return true;  // swallowed
        }
    }
    if (watched == browser_->viewport() && event->type() == QEvent::Resize) updateVisibleRange();
    if (watched == grid_->viewport()) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // The enter and move events derive from QDropEvent, so one cast serves both.
                auto* d = static_cast<QDropEvent*>(event);
                if (dragFromBrowser(d) && gridAcceptsDrop(firstSelectedKind()))
                    d->acceptProposedAction();
                else
                    d->ignore();
                return true;
            }
            case QEvent::Drop: {
                auto* d = static_cast<QDropEvent*>(event);
                // The drop carries no file list that is read here; what gets added is the
                // browser's current selection, just as for the button.
                if (dragFromBrowser(d) && gridAcceptsDrop(firstSelectedKind())) {
                    d->acceptProposedAction();
                    photoAddClick();
                }
                return true;
            }
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PhotoSelectFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The desktop is only the starting folder. A folder already shown, or one requested before the
    // first show and still being listed, is kept.
    if (folder_.isEmpty() && !listingPending_) openFolder(pickerDesktopFolder());
}

// ---- buttons ------------------------------------------------------------------------------

void PhotoSelectFrame::resetButtons() {
    // Both states are set first, then carried to the widgets.
    add_.setIdle();
    del_.setLook(DeleteLook::Idle);
    applyAddLook();
    applyDeleteLook();
}

void PhotoSelectFrame::applyAddLook() {
    // The arrows are given their colour, while the add button only needs a repaint.
    for (ArrowWidget* a : arrows_)
        if (a) a->setColor(add_.arrowColor);
    if (addWidget_) addWidget_->update();
}

void PhotoSelectFrame::applyDeleteLook() {
    if (!deleteWidget_) return;
    deleteWidget_->setCursor(del_.clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    deleteWidget_->update();
}

void PhotoSelectFrame::photoAddClick() {
    // Double clicks and drops arrive here too, so an empty selection is tested before any busy
    // feedback starts.
    if (firstSelected() < 0) return;
    UserFeedback& fb = host_.feedback();
    fb.hourglass(true);
    // The run receives this vector and the code after it reads it again, so it must stay one and
    // the same object.
    std::vector<bool> flags = selectionFlags();
    // The progress bar counts the image files offered, one step per file copied or refused.
    int offered = 0;
    for (int i = 0; i < itemCount(); ++i)
        if (flags[static_cast<size_t>(i)] && isImageKind(item(i).kind)) ++offered;
    // Selected items that are not images take no step: a folder and three image files give a bar
    // of 3.
    fb.progressStart(offered);
    PhotoAddHooks hooks;
    // A callback instead of a number, so the run can ask for the count again after each file when
    // it checks against kMaxPhotos.
    hooks.photoCount = [this] { return host_.photoCount(); };
    // The step is counted after the copy, for refused files as well, so the bar can reach its end.
    // User input is held back while events are processed, so clicks and keys wait until the run is
    // over.
    hooks.addOne = [this, &fb](const QString& path) {
        const bool ok = host_.addPhoto(path);
        fb.progressStep();
        // The window keeps painting between files (the busy box, the progress bar).
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return ok;
    };
    hooks.busyText = [&fb](const QString& t) { fb.setBusyText(t); };
    hooks.showmess = [&fb](const QString& t) { fb.showmess(t); };
    // The window paints between files, so a listing asked for earlier may arrive meanwhile and
    // replace the browser's items: the run works on its own copy of them, and the selection is
    // only written back to the folder it was taken from.
    const std::vector<PickerEntry> items = folderModel_->entries();
    // If the counter goes from 4 to 5 during the run, the flags belong to the old folder and the
    // new folder's selection is left alone.
    const quint64 shownListing = listingsShown_;
    const PhotoAddResult r = photoAddRun(items, flags, kMaxPhotos, hooks);
    // The selection ends holding exactly the image files that were offered.
    if (listingsShown_ == shownListing)
        for (int i = 0; i < itemCount(); ++i)
            if (!flags[static_cast<size_t>(i)] && isSelected(i)) setSelected(i, false);
    if (r.limitReached) {
        // Set after the selection was written back: each setSelected(i, false) leads to
        // selectionChanged, which chooses the state anew and would undo this.
        add_.state = AddButtonState::Pressed;
        applyAddLook();
    }
    fb.progressHide();
    gridModel_->refresh();
    grid_->viewport()->update();
    fb.hourglass(false);
    // Sent last, when the grid and the cursor are settled, and only if at least one file was
    // added.
    if (r.added > 0) emit photosChanged();
}

void PhotoSelectFrame::gridClicked(int col, int row) {
    // The look depends on the photo count as well as on the cell, so deleteClick calls this again
    // for the same cell after a deletion.
    del_.setLook(gridClickLook(host_.photoCount(), col, row));
    applyDeleteLook();
}

void PhotoSelectFrame::deleteClick() {
    UserFeedback& fb = host_.feedback();
    fb.hourglass(true);
    if (host_.designInProgress()) {
        fb.warning(kDesignWarning);
        // This early return has to end the hourglass itself.
        fb.hourglass(false);
        return;
    }
    const QModelIndex cur = grid_->currentIndex();
    const int col = cur.isValid() ? cur.column() : 0, row = cur.isValid() ? cur.row() : 0;
    // The grid is filled row by row: with 3 columns, column 1 of row 2 would be photo 1 + 3 * 2 =
    // 7. The last row may be partly empty, so an index past the last photo deletes nothing.
    const int i = col + kPickerGridColumns * row;
    if (i < host_.photoCount()) host_.deletePhoto(i);
    gridModel_->refresh();
    // The same cell stays current, so the next press works on the photo now in it. If the deletion
    // removed its row, no cell is set here.
    if (row < gridModel_->rowCount()) grid_->setCurrentIndex(gridModel_->index(row, col));
    gridClicked(col, row);
    // Comes after gridClicked, whose setLook could otherwise replace this frame number.
    del_.pictureFrame = 0;
    applyDeleteLook();
    grid_->viewport()->update();
    fb.hourglass(false);
    emit photosChanged();
}

void PhotoSelectFrame::refreshPhotos() {
    // The model takes up the host's list; the repaint also covers cells whose content changed
    // while the number of rows did not.
    gridModel_->refresh();
    grid_->viewport()->update();
}

std::vector<std::pair<QFont, QString>> PhotoSelectFrame::paintFonts() const {
    // File names, type names, sizes and captions: Latin, digits, kana and kanji.
    const QString sample = QStringLiteral("IMG_0001.JPG JPEG ファイル フォルダー 写真 12 KB");
    // Each font comes from the class that paints with it and is derived from the widget's current
    // font, so a changed widget font shows up in the next call. buildUi must have run, since all
    // four widgets are read here.
    return {{PickerItemDelegate::lineFont(browser_->font(), true), sample},
            {PickerItemDelegate::lineFont(browser_->font(), false), sample},
            {PhotoGridDelegate::captionFont(grid_->font()), sample},
            {AddButtonWidget::captionFont(addWidget_->font()), QStringLiteral("写真追加")},
            {DeleteButtonWidget::captionFont(deleteWidget_->font()), QStringLiteral("削除")}};
}

}  // namespace tav
