// The navigator, the photo strip and the photo selection frame hosted in the real window: a
// click on a navigator thumbnail lands on the page and half clicked, an edit redraws the
// page's thumbnail, a JPEG added in the photo selection frame shows in the photo strip; and
// the scroll areas' accessible interface keeps its children when a screen is hidden.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/scriptedfeedback.h"
#include "canvaswidget.h"
#include "imaging/jpeg.h"
#include "navigator/navigatorframe.h"
#include "navigator/photostrip.h"
#include "picker/photoselectframe.h"
#include "shell/form1.h"
#include "shell/screens.h"
#include "shell/scrollareaaccessible.h"

namespace tav {
namespace {

class WindowHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base.isValid());
        qputenv("TAV_WORK_BASE", base.path().toLocal8Bit());
        ASSERT_TRUE(startScriptedWindow(window));
        navigator = window->findChild<NavigatorFrame*>(QStringLiteral("page"));
        strip = window->findChild<PhotoStrip*>(QStringLiteral("DG"));
        picker = window->findChild<PhotoSelectFrame*>();
        ASSERT_TRUE(navigator && strip && picker);
    }
    void TearDown() override {
        window.reset();
        qunsetenv("TAV_WORK_BASE");
    }

    QTemporaryDir base;
    std::unique_ptr<TForm1> window;
    NavigatorFrame* navigator = nullptr;
    PhotoStrip* strip = nullptr;
    PhotoSelectFrame* picker = nullptr;
};

TEST_F(WindowHostTest, TheFolderBoxFollowsTheWindowWithoutWideningIt) {
    // The box is made the window's width less 42 pixels at every resize: it must fit.
    for (int width : {1300, 1500}) {
        window->resize(width, 800);
        QTest::qWait(50);
        const int settled = window->width();
        QTest::qWait(200);
        EXPECT_EQ(window->width(), settled) << width;
        EXPECT_LE(settled, width) << width;
    }
}

TEST_F(WindowHostTest, NavigatorClickLandsOnThePageAndHalfClicked) {
    window->ChangeMenu(smDesign);
    TForm2& f = window->model();
    struct Case {
        int page;
        bool rightHalf;
        int side, label;
    };
    const Case cases[] = {
        {5, false, 1, 8}, {5, true, 2, 9},    // the other half: only the side and highlight
        {1, false, 2, 1}, {16, true, 1, 30},  // first and last index: one half each
        {0, true, 0, 0},  {2, true, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page * 10 + c.rightHalf);
        NavigatorThumbnail* t = navigator->thumbnail(c.page);
        ASSERT_NE(t, nullptr);
        navigator->scrollBox()->ensureWidgetVisible(t);
        const QPoint at(c.rightHalf ? t->width() - 2 : 1, t->height() / 2);
        QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(f.book().currentPage, c.page);
        EXPECT_EQ(f.book().pageSide, c.side);
        for (int n = 0; n <= 30; ++n) EXPECT_EQ(navigator->isHighlighted(n), n == c.label) << n;
        EXPECT_TRUE(window->isEnabled());
    }
    // A page key moves the highlight too.
    f.book().pageSide = 1;
    f.switchToPage(4, kSideKeep);
    for (int n = 0; n <= 30; ++n) EXPECT_EQ(navigator->isHighlighted(n), n == 6) << n;
}

// During a page change the window's input is held, but its controls are not disabled (which
// would repaint each of them twice): a key arriving meanwhile goes nowhere.
TEST_F(WindowHostTest, APageChangeHoldsTheInputWithoutDisablingTheWindow) {
    ScriptedFeedback* feedback = nullptr;
    window.reset();
    ASSERT_TRUE(startScriptedWindow(window, {}, &feedback));
    navigator = window->findChild<NavigatorFrame*>(QStringLiteral("page"));
    window->ChangeMenu(smDesign);
    TForm2& f = window->model();
    bool wasEnabled = false, checked = false;
    int pageBefore = -1, pageAfterKey = -1;
    feedback->duringPause = [&](int ms) {
        if (ms != 500 || checked) return;
        checked = true;
        wasEnabled = window->isEnabled() && navigator->isEnabled();
        // A page key on the canvas would change the page at once, in the middle of the change.
        pageBefore = f.book().currentPage;
        QTest::keyClick(window->findChild<CanvasWidget*>(), Qt::Key_PageDown);
        pageAfterKey = f.book().currentPage;
    };
    NavigatorThumbnail* t = navigator->thumbnail(3);
    navigator->scrollBox()->ensureWidgetVisible(t);
    QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, QPoint(1, t->height() / 2));
    feedback->duringPause = nullptr;
    EXPECT_TRUE(checked);
    EXPECT_TRUE(wasEnabled);
    EXPECT_EQ(pageAfterKey, pageBefore);
    EXPECT_EQ(f.book().currentPage, 3);
    // Afterwards the window takes clicks again.
    NavigatorThumbnail* other = navigator->thumbnail(6);
    navigator->scrollBox()->ensureWidgetVisible(other);
    QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, QPoint(1, other->height() / 2));
    EXPECT_EQ(f.book().currentPage, 6);
}

TEST_F(WindowHostTest, AnEditRedrawsThePagesThumbnail) {
    window->ChangeMenu(smDesign);
    TForm2& f = window->model();
    const QImage before = navigator->thumbnail(0)->picture();
    ASSERT_FALSE(before.isNull());
    f.edit(kUndoAll, DocumentObserver::kPageItems, [&] { f.addRect(0, 0, 3000, 3000, true); });
    EXPECT_NE(navigator->thumbnail(0)->picture(), before);
}

// A page left without an edit keeps its thumbnail when it is shown again; one edited shows the
// edit (drawn again once when the page comes back deselected), then keeps that.
TEST_F(WindowHostTest, APageShownAgainAsItWasKeepsItsThumbnail) {
    window->ChangeMenu(smDesign);
    TForm2& f = window->model();
    const auto click = [&](int page) {
        NavigatorThumbnail* t = navigator->thumbnail(page);
        navigator->scrollBox()->ensureWidgetVisible(t);
        QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, QPoint(1, t->height() / 2));
        ASSERT_EQ(f.book().currentPage, page);
    };
    click(3);
    const QImage shown = navigator->thumbnail(3)->picture();
    click(4);
    click(3);
    EXPECT_EQ(navigator->thumbnail(3)->picture().cacheKey(), shown.cacheKey());

    f.edit(kUndoAll, DocumentObserver::kPageItems, [&] { f.addRect(0, 0, 3000, 3000, true); });
    const QImage edited = navigator->thumbnail(3)->picture();
    EXPECT_NE(edited, shown);
    click(4);
    click(3);
    const QImage back = navigator->thumbnail(3)->picture();
    EXPECT_EQ(back, edited);
    click(4);
    click(3);
    EXPECT_EQ(navigator->thumbnail(3)->picture().cacheKey(), back.cacheKey());
}

TEST_F(WindowHostTest, AJpegAddedInThePickerShowsInThePhotoStrip) {
    QTemporaryDir photos;
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(saveJpeg(photos.path() + QStringLiteral("/a.jpg"), image, 90));
    ASSERT_TRUE(picker->openFolder(photos.path()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->listingPending(); }, 20000));
    ASSERT_EQ(picker->itemCount(), 1);
    picker->setSelected(0, true);
    picker->photoAddClick();
    EXPECT_EQ(window->model().photos().gaCount(), 1);
    EXPECT_EQ(strip->model()->rowCount(), 1);
    EXPECT_EQ(strip->currentRow(), 0);
    EXPECT_EQ(window->findChild<QTableView*>(QStringLiteral("Grid1"))->model()->rowCount(), 1);
    EXPECT_TRUE(static_cast<ScriptedFeedback&>(window->feedback()).messages.isEmpty());

    // Dragged from the strip onto the page: the photo lands on the page and its thumbnail.
    window->ChangeMenu(smDesign);
    auto* canvas = window->findChild<CanvasWidget*>(QStringLiteral("PBMain"));
    ASSERT_NE(canvas, nullptr);
    const int items = window->model().list().High();
    const QImage before = navigator->thumbnail(0)->picture();
    const std::unique_ptr<QMimeData> data = PhotoStrip::makeDragData();
    const QPointF at(canvas->width() / 2.0, canvas->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &drop);
    EXPECT_EQ(window->model().list().High(), items + 1);
    EXPECT_EQ(window->model().list().items.back().kind, kPhoto);
    EXPECT_NE(navigator->thumbnail(0)->picture(), before);
}

TEST_F(WindowHostTest, ScrollAreasKeepTheirAccessibleChildrenWhenHidden) {
    window->ChangeMenu(smDesign);
    QScrollArea* sb6 = navigator->scrollBox();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(sb6);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(dynamic_cast<ScrollAreaAccessible*>(a), nullptr);
    EXPECT_EQ(a->role(), QAccessible::Client);
    const int shown = a->childCount();
    EXPECT_EQ(shown, 2);  // the viewport and the vertical scroll bar
    window->ChangeMenu(smPhotoSelect);
    ASSERT_FALSE(sb6->isVisible());
    EXPECT_EQ(a->childCount(), shown);
    for (int i = 0; i < shown; ++i) {
        ASSERT_NE(a->child(i), nullptr) << i;
        EXPECT_EQ(a->indexOfChild(a->child(i)), i);
    }
    EXPECT_EQ(a->child(shown), nullptr);
    EXPECT_EQ(a->child(-1), nullptr);
    // Item views keep Qt's own table interfaces.
    EXPECT_EQ(dynamic_cast<ScrollAreaAccessible*>(QAccessible::queryAccessibleInterface(strip)),
              nullptr);
}

}  // namespace
}  // namespace tav
