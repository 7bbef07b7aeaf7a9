// The page canvas and its tool bar driven with real events: the tool buttons and their states,
// the selection rules under the mouse, the keyboard map seen before the focused control, a
// double-click on a text item and a photo dropped from the photo strip. The canvas is 200 x 150
// pixels at zoom level 2 (0.1 pixel per unit): the page origin is at (100, 75).
#include <QApplication>
#include <QBackingStore>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <memory>

#include "canvaswidget.h"
#include "edit/toolvalues.h"
#include "editor/toolbar1.h"
#include "navigator/photostrip.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

constexpr int kOx = 100, kOy = 75;

class CanvasWidgetTest : public ModelTest {
  protected:
    void SetUp() override {
        f->view().zoomLevel = 2;
        renderer = std::make_unique<PageRenderer>(*f);
        top = std::make_unique<QWidget>();
        canvas = new CanvasWidget(*f, *renderer, top.get());
        canvas->setGeometry(0, 40, 200, 150);
        bar = new ToolBar1(*f, canvas->editing(), top.get());
        bar->setGeometry(0, 0, 900, 40);
        angle = new QLineEdit(top.get());
        angle->setObjectName(QStringLiteral("edtAngle"));
        angle->setGeometry(0, 200, 80, 20);
        font = new QComboBox(top.get());
        font->setObjectName(QStringLiteral("cmbFont"));
        font->setGeometry(100, 200, 80, 20);
        canvas->textEditor = [this](int index) { edited.push_back(index); };
        top->resize(900, 240);
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
        QApplication::setActiveWindow(top.get());
        canvas->setFocus();
    }
    void TearDown() override { top.reset(); }
    void add(TItemStatus it) {
        f->list().items.push_back(it);
        f->setItemSelect();
    }
    void click(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(canvas, Qt::LeftButton, mods, QPoint(kOx + x, kOy + y));
    }
    std::vector<bool> selection() const {
        std::vector<bool> s;
        for (int i = 1; i <= f->list().High(); ++i) s.push_back(f->list().items[i].selected);
        return s;
    }

    std::unique_ptr<PageRenderer> renderer;
    std::unique_ptr<QWidget> top;
    CanvasWidget* canvas = nullptr;
    ToolBar1* bar = nullptr;
    QLineEdit* angle = nullptr;
    QComboBox* font = nullptr;
    std::vector<int> edited;
};

TEST_F(CanvasWidgetTest, ToolButtonsCarryTheirHintsAndFollowTheSelection) {
    QSet<QString> names;
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14}) {
        QToolButton* b = bar->button(n);
        ASSERT_NE(b, nullptr) << n;
        EXPECT_FALSE(b->accessibleName().isEmpty()) << n;
        EXPECT_EQ(b->accessibleName(), ToolBar1::hint(n)) << n;
        names.insert(b->accessibleName());
    }
    EXPECT_EQ(names.size(), 13);  // unique
    EXPECT_EQ(bar->button(14)->text(), QStringLiteral("背面"));
    EXPECT_TRUE(bar->button(0)->isChecked());
    for (int n : {4, 5, 6, 7, 14}) EXPECT_FALSE(bar->button(n)->isEnabled()) << n;

    add(makeItem(kRectangle, -600, 0, 200, 100));
    add(makeItem(kRectangle, 600, 0, 200, 100));
    click(-60, 0);
    for (int n : {4, 5, 6, 7, 14}) EXPECT_TRUE(bar->button(n)->isEnabled()) << n;
    click(60, 0);  // a plain click adds: two selected, no rotate tool
    EXPECT_EQ(selection(), (std::vector<bool>{true, true}));
    EXPECT_FALSE(bar->button(5)->isEnabled());
    EXPECT_TRUE(bar->button(6)->isEnabled());
    click(60, 0, Qt::ShiftModifier);
    EXPECT_EQ(selection(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(bar->button(5)->isEnabled());
    click(60, 0, Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(bar->button(6)->isEnabled());
}

TEST_F(CanvasWidgetTest, ToolsFromButtonsAndKeys) {
    QTest::mouseClick(bar->button(2), Qt::LeftButton);
    EXPECT_EQ(f->editor().toolMode(), kToolRectangle);
    EXPECT_TRUE(bar->button(2)->isChecked());
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(kOx - 10, kOy - 10));
    QTest::mouseMove(canvas, QPoint(kOx + 30, kOy + 10));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(kOx + 30, kOy + 10));
    ASSERT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->list().items[1].kind, kRectangle);
    EXPECT_EQ(f->list().items[1].width, 400);
    EXPECT_TRUE(bar->button(0)->isChecked());

    QTest::keyClick(canvas, Qt::Key_F5);
    EXPECT_TRUE(bar->button(9)->isChecked());
    QTest::keyClick(canvas, Qt::Key_F1);  // nothing in the scroll tool
    EXPECT_EQ(f->editor().toolMode(), kToolScroll);
    QTest::mouseClick(bar->button(0), Qt::LeftButton);
    QTest::keyClick(canvas, Qt::Key_F2);
    EXPECT_TRUE(bar->button(1)->isChecked());
    click(20, 30);
    ASSERT_EQ(f->list().High(), 2);
    EXPECT_EQ(f->list().items[2].kind, kText);
    EXPECT_EQ(f->editor().toolMode(), kToolSelect);
}

TEST_F(CanvasWidgetTest, TheKeyboardMapSeesKeysBeforeTheFocusedControl) {
    add(makeSelectedItem(kRectangle, 0, 0, 200, 100));
    add(makeItem(kRectangle, 600, 0, 200, 100));
    angle->setText(QStringLiteral("45"));
    angle->setFocus();
    angle->setCursorPosition(0);
    ASSERT_EQ(QApplication::focusWidget(), angle);

    QTest::keyClick(angle, Qt::Key_Delete);  // in a number field: edits it
    EXPECT_EQ(angle->text(), QStringLiteral("5"));
    EXPECT_EQ(f->list().High(), 2);
    QTest::keyClick(angle, Qt::Key_Right);  // arrows move the selection even here
    EXPECT_EQ(f->list().items[1].centerX, 10);
    EXPECT_EQ(angle->cursorPosition(), 0);
    QTest::keyClicks(angle, QStringLiteral("3"));  // typed characters still arrive
    EXPECT_EQ(angle->text(), QStringLiteral("35"));
    QTest::keyClick(angle, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::vector<bool>{true, true}));

    font->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), font);
    QTest::keyClick(font, Qt::Key_Escape);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false}));
    f->list().items[1].selected = true;
    f->setItemSelect();
    QTest::keyClick(font, Qt::Key_Delete);  // any other control: the selection is deleted
    EXPECT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->list().items[1].centerX, 600);
}

TEST_F(CanvasWidgetTest, DoubleClickOnATextOpensTheEditorAndOnEmptyFlipsTheGuides) {
    add(makeItem(kText, 0, 0, 200, 100));
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(kOx + 50, kOy + 50));
    EXPECT_TRUE(renderer->guidesHidden);
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(kOx, kOy));
    QTest::qWait(0);  // the editor opens once the press has returned
    EXPECT_EQ(edited, std::vector<int>{1});
    EXPECT_EQ(selection(), std::vector<bool>{true});
}

TEST_F(CanvasWidgetTest, APhotoDroppedFromTheStripIsPlacedAtThePointer) {
    ASSERT_TRUE(addStoredPhoto(*f, tmp.path()));
    auto drop = [this](QPoint p) {
        auto data = PhotoStrip::makeDragData();
        QDragEnterEvent enter(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent ev(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &ev);
    };
    drop(QPoint(kOx + 20, kOy - 10));
    ASSERT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->list().items[1].kind, kPhoto);
    EXPECT_EQ(f->list().items[1].centerX, 200);
    EXPECT_EQ(f->list().items[1].centerY, -100);
    EXPECT_TRUE(f->document().modified);

    for (int k = 1; k < kMaxPhotosPerSide; ++k) add(makeItem(kPhoto, 0, 0, 10, 10));
    drop(QPoint(kOx, kOy));
    EXPECT_EQ(f->list().High(), kMaxPhotosPerSide);
    EXPECT_TRUE(fb.shown(tooManyItemsText()));

    // A drag that does not come from the strip is not taken.
    QMimeData other;
    other.setText(QStringLiteral("x"));
    QDragEnterEvent enter(QPoint(kOx, kOy), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// The window shows the page exactly as the renderer draws it (the canvas copies its back
// buffer into the window's backing store itself where it can), and a widget lying over the
// canvas stays on top of it.
TEST_F(CanvasWidgetTest, TheWindowShowsThePageAsDrawnUnderWidgetsAboveIt) {
    TItemStatus box = makeItem(kRectangle, -200, -100, 600, 400);
    box.color = 0x00336699;
    add(box);
    auto* cover = new QLabel(top.get());
    cover->setAutoFillBackground(true);
    QPalette red = cover->palette();
    red.setColor(QPalette::Window, Qt::red);
    cover->setPalette(red);
    cover->setGeometry(50, 60, 30, 30);  // over canvas pixels (50..79, 20..49)
    cover->show();
    cover->raise();
    QApplication::processEvents();
    // A new look painted at once: what lies above the canvas is painted again over it.
    f->list().items[1].color = 0x00996633;
    canvas->repaintPage();
    canvas->repaint();
    QImage expected;
    PrepareToolValues(*f);
    renderer->MPaint(RenderTarget::screen(expected));
    ASSERT_EQ(expected.size(), canvas->size());
    QPaintDevice* device = top->backingStore()->paintDevice();
    ASSERT_TRUE(device && device->devType() == QInternal::Image);
    const QImage& window = *static_cast<QImage*>(device);
    int differing = 0;
    for (int y = 0; y < canvas->height(); ++y)
        for (int x = 0; x < canvas->width(); ++x) {
            const bool covered = x >= 50 && x < 80 && y >= 20 && y < 50;
            const QRgb want = covered ? qRgb(255, 0, 0) : expected.pixel(x, y);
            if (window.pixel(x, y + 40) != want) ++differing;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(window.pixel(kOx - 10, kOy - 5 + 40), rgbFromRef(0x00996633));
}

// The photos of a repaint that changes only where photos were and are go straight into the
// window: the window still shows the page as a fresh renderer draws it, also where a widget
// above the canvas hid the photos while they were painted and then went away, and the canvas
// grabbed shows it too.
TEST_F(CanvasWidgetTest, PhotosPaintedStraightIntoTheWindowShowThePageAsDrawn) {
    QImage picture(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) picture.setPixel(x, y, qRgb(30 * x, 40 * y, 200));
    f->pages().cache.setPicture(1, picture);
    f->pages().cache.setThumbnail(1, picture);
    TItemStatus photo = makeItem(kPhoto, -300, -200, 400, 300);
    photo.imageNo = 1;
    add(photo);
    photo.centerX = 300;
    add(photo);
    canvas->repaintPage();
    QApplication::processEvents();
    const QImage& window = *static_cast<QImage*>(top->backingStore()->paintDevice());
    const auto showsThePage = [&] {
        QImage expected;
        PageRenderer fresh(*f);
        PrepareToolValues(*f);
        fresh.MPaint(RenderTarget::screen(expected));
        return window.copy(canvas->geometry()).convertToFormat(QImage::Format_RGB32) == expected;
    };
    auto* cover = new QLabel(top.get());
    cover->setAutoFillBackground(true);
    QPalette red = cover->palette();
    red.setColor(QPalette::Window, Qt::red);
    cover->setPalette(red);
    cover->setGeometry(kOx - 40, 40 + kOy - 30, 40, 40);  // over the first photo's new place
    cover->hide();
    for (const int x : {-200, -100}) {
        if (x == -100) {
            cover->show();
            cover->raise();
            QApplication::processEvents();
        }
        f->list().items[1].centerX = x;
        canvas->repaintPage();
        ASSERT_FALSE(renderer->pendingScreenArea().isEmpty()) << x;
        QApplication::processEvents();
        // Taken straight into the window: the back buffer still lacks them.
        EXPECT_FALSE(renderer->pendingScreenArea().isEmpty()) << x;
        if (x == -100) {
            EXPECT_EQ(window.pixel(cover->geometry().center()), qRgb(255, 0, 0));
            cover->hide();
            QApplication::processEvents();
        }
        EXPECT_TRUE(showsThePage()) << x;
    }
    QImage expected;
    {
        PageRenderer fresh(*f);
        PrepareToolValues(*f);
        fresh.MPaint(RenderTarget::screen(expected));
    }
    EXPECT_TRUE(canvas->grab().toImage().convertToFormat(QImage::Format_RGB32) == expected);
    EXPECT_TRUE(renderer->pendingScreenArea().isEmpty());  // the back buffer has them now
    f->list().items[2].centerX = 200;
    canvas->repaintPage();
    QApplication::processEvents();
    EXPECT_TRUE(showsThePage());
}

}  // namespace
}  // namespace tav::test
