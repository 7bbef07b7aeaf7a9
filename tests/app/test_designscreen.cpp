// The design screen's tool area and the canvas's pop-up menu in the real main window: the
// property toolbar follows the selection, a typed value becomes one undo step, the window's
// keys reach the editor while a property field has the focus, the right mouse button and the
// menu key open the alignment commands, and the face list is rebuilt when the window becomes
// active again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/scriptedfeedback.h"
#include "canvaswidget.h"
#include "edit/fontlist.h"
#include "edit/properties.h"
#include "editor/alignmentmenu.h"
#include "editor/toolbar1.h"
#include "shell/form1.h"
#include "shell/screens.h"
#include "support/fixtures.h"

namespace tav {
namespace {

class DesignScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base.isValid());
        qputenv("TAV_WORK_BASE", base.path().toLocal8Bit());
        ASSERT_TRUE(startScriptedWindow(window, QString(), &feedback));
        window->ChangeMenu(smDesign);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        canvas = find<CanvasWidget>("PBMain");
        ASSERT_NE(canvas, nullptr);
        QTest::qWait(0);  // the canvas takes its size
    }
    void TearDown() override {
        window.reset();
        qunsetenv("TAV_WORK_BASE");
    }
    template <class T>
    T* find(const char* name) const {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* name) const {
        if (auto* c = window->findChild<QComboBox*>(QLatin1String(name)); c && c->isEditable())
            return c->lineEdit();
        return find<QLineEdit>(name);
    }
    TForm2& f() { return window->model(); }
    TItemStatus& item(int i) { return f().list().items[i]; }
    void put(std::initializer_list<TItemStatus> items) {
        f().list().items = test::itemList(items);
        f().setItemSelect();
    }
    // The canvas pixel of a point in units from the page origin.
    QPoint at(int x, int y) {
        const double amp = f().view().amp();
        return QPoint(f().view().cPosX() + Round(amp * x), f().view().cPosY() + Round(amp * y));
    }
    void click(int x, int y, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(canvas, button, mods, at(x, y));
    }
    void typeInto(const char* name, const char* keys) {
        QLineEdit* e = edit(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::fromUtf8(keys));
        QTest::keyClick(e, Qt::Key_Return);
    }
    QMenu* openMenu() const {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        return menu && menu->isVisible() ? menu : nullptr;
    }

    QTemporaryDir base;
    std::unique_ptr<TForm1> window;
    ScriptedFeedback* feedback = nullptr;
    CanvasWidget* canvas = nullptr;
};

TEST_F(DesignScreenTest, ToolAreaHoldsToolBar1WithPanel2BesideItAndToolBar2Below) {
    auto* tool = find<QWidget>("tool");
    QWidget* toolBar1 = find<ToolBar1>("ToolBar1");
    // The photo selection frame has a Panel2 of its own: the tool area's is looked for in it.
    auto* panel2 = tool->findChild<QWidget*>(QStringLiteral("Panel2"));
    ASSERT_NE(panel2, nullptr);
    auto* toolBar2 = find<QWidget>("ToolBar2");
    for (QWidget* w : {toolBar1, panel2, toolBar2, find<QWidget>("PanelNote")}) {
        EXPECT_TRUE(tool->isAncestorOf(w)) << w->objectName().toStdString();
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
    auto place = [tool](QWidget* w) { return QRect(w->mapTo(tool, QPoint()), w->size()); };
    const QRect r1 = place(toolBar1), p2 = place(panel2), r2 = place(toolBar2);
    EXPECT_GT(p2.left(), r1.right());  // beside ToolBar1
    EXPECT_LT(p2.top(), r1.bottom());
    EXPECT_GT(r2.top(), std::max(r1.bottom(), p2.bottom()) - 1);  // below both
    EXPECT_LE(tool->mapTo(window.get(), QPoint(0, tool->height())).y(),
              canvas->mapTo(window.get(), QPoint()).y());

    // The window can keep its start width of 1280 pixels; the note sits on the second row.
    EXPECT_LE(window->minimumSizeHint().width(), 1280);
    EXPECT_GT(place(find<QWidget>("PanelNote")).top(), r1.bottom());
    // The photo selection screen hides the design screen with its tool area.
    window->ChangeMenu(smPhotoSelect);
    EXPECT_FALSE(tool->isVisible());
}

TEST_F(DesignScreenTest, ClickingAnItemShowsItsValuesAndAnEmptyPlaceMasksTheTextButtons) {
    put({test::makeItem(kText, -300, 0, 400, 35), test::makeItem(kRectangle, 400, 100, 205, 120)});
    click(400, 100);
    ASSERT_TRUE(item(2).selected);
    const PageContext page{f().book().bookTypeName, f().book().currentPage, f().book().pageSide};
    const QPoint corner = *page.toPage(400 - 102, 100 - 60);
    EXPECT_EQ(edit("edtPlaceX")->text(), QString::number(Round(corner.x() / 10.0)));
    EXPECT_EQ(edit("edtPlaceY")->text(), QString::number(Round(corner.y() / 10.0)));
    EXPECT_EQ(edit("edtWidth")->text(), QStringLiteral("20"));  // 20.5 mm, halves to even
    EXPECT_EQ(edit("edtHeight")->text(), QStringLiteral("12"));
    EXPECT_FALSE(find<QComboBox>("cmbFont")->isEnabled());

    click(-300, 0, Qt::LeftButton, Qt::ShiftModifier);  // the text item alone
    auto* yoko = find<QToolButton>("tlbTextYoko");
    EXPECT_TRUE(yoko->isEnabled());
    EXPECT_TRUE(yoko->isChecked());
    EXPECT_FALSE(edit("edtWidth")->isEnabled());
    EXPECT_EQ(find<QComboBox>("cmbFontSize")->currentText(), QStringLiteral("10"));

    click(0, 700);  // an empty place: the text buttons are released, the boxes keep their values
    EXPECT_FALSE(f().list().anySelected);
    for (const char* name :
         {"tlbTextYoko", "tlbTextTate", "tlbTextLeft", "tlbTextCenter", "tlbTextRight"}) {
        EXPECT_FALSE(find<QToolButton>(name)->isEnabled()) << name;
        EXPECT_FALSE(find<QToolButton>(name)->isChecked()) << name;
    }
    EXPECT_EQ(find<QComboBox>("cmbFontSize")->currentText(), QStringLiteral("10"));
}

TEST_F(DesignScreenTest, TheScaleToolsCommitEmptiesTheSizeBox) {
    put({test::makeItem(kText, 0, 0, 400, 35)});
    click(0, 0);
    auto* size = find<QComboBox>("cmbFontSize");
    ASSERT_EQ(size->currentText(), QStringLiteral("10"));
    find<ToolBar1>("ToolBar1")->button(4)->click();
    ASSERT_EQ(f().editor().toolMode(), kToolScale);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(200, 17));
    QTest::mouseMove(canvas, at(400, 40));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(400, 40));
    EXPECT_EQ(f().editor().toolMode(), kToolSelect);
    EXPECT_EQ(size->currentText(), QString());
    EXPECT_EQ(size->currentIndex(), -1);
}

TEST_F(DesignScreenTest, ATypedValueCommittedIsOneUndoStep) {
    put({test::makeItem(kRectangle, 0, 0, 200, 100)});
    click(0, 0);
    typeInto("edtWidth", "35");
    EXPECT_EQ(item(1).width, 350);
    EXPECT_EQ(f().editor().undoKind, int(kUndoItems));
    EXPECT_TRUE(f().document().modified);
    EXPECT_EQ(edit("edtWidth")->text(), QStringLiteral("35"));

    // Ctrl+Z reaches the editor although the box has the focus, and takes back the commit.
    QTest::keyClick(edit("edtWidth"), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(f().list().High(), 1);
    EXPECT_EQ(item(1).width, 200);

    // A typed value not yet committed is committed when a press on the page takes the focus.
    click(0, 0);
    QLineEdit* height = edit("edtHeight");
    height->setFocus();
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("42"));
    EXPECT_EQ(item(1).height, 100);
    click(0, 0);
    EXPECT_EQ(item(1).height, 420);
    EXPECT_FALSE(height->hasFocus());
}

TEST_F(DesignScreenTest, TheWindowSeesKeysFirstWhileAPropertyFieldHasTheFocus) {
    put({test::makeItem(kRectangle, 0, 0, 210, 100)});
    click(0, 0);
    const QString x = edit("edtPlaceX")->text();
    // An arrow moves the selection by 1 mm and the box shows the new corner.
    QTest::keyClick(edit("edtPlaceX"), Qt::Key_Right);
    EXPECT_EQ(item(1).centerX, 10);
    EXPECT_EQ(edit("edtPlaceX")->text(), QString::number(x.toInt() + 1));

    struct Case {
        const char* focus;
        bool deletes;
    } const cases[] = {{"edtAngle", false}, {"cmbFontSize", false}, {"cmbFont", true}};
    for (const Case& c : cases) {
        put({test::makeItem(kText, 0, 0, 400, 35)});
        click(0, 0);  // a text item: the font controls are enabled
        QWidget* w = window->findChild<QComboBox*>(QLatin1String(c.focus));
        if (!w || static_cast<QComboBox*>(w)->isEditable()) w = edit(c.focus);
        w->setFocus();
        ASSERT_TRUE(w->hasFocus()) << c.focus;
        QTest::keyClick(w, Qt::Key_Delete);
        EXPECT_EQ(f().list().High(), c.deletes ? 0 : 1) << c.focus;
    }
}

TEST_F(DesignScreenTest, RightClickOnAnItemOpensTheMenuAndItsKeyAlignsAsOneStep) {
    put({test::makeItem(kRectangle, -400, 0, 100, 100),
         test::makeItem(kRectangle, 300, 200, 300, 80)});
    click(0, 900);  // nothing hit: no menu
    QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, at(0, 900));
    EXPECT_EQ(openMenu(), nullptr);

    click(-400, 0);
    QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, at(300, 200));
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = openMenu()) != nullptr; }));
    EXPECT_FALSE(f().editor().drag.buttonDown);  // the press's cycle ended with the menu
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"左揃え(&L)", "左右中央揃え(&C)", "右揃え(&R)", "-",
                                     "上揃え(&T)", "上下中央揃え(&M)", "下揃え(&B)", "-",
                                     "左右均等揃え(&H)", "上下均等揃え（&V）"}));
    ASSERT_TRUE(item(1).selected && item(2).selected);

    QTest::keyClick(menu, Qt::Key_L);  // 左揃え by its accelerator
    EXPECT_TRUE(QTest::qWaitFor([&] { return openMenu() == nullptr; }));
    EXPECT_EQ(item(2).centerX, -400 + (300 - 100) / 2);  // left edges meet at -450
    EXPECT_EQ(item(1).centerX, -400);
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(item(2).centerX, 300);
}

TEST_F(DesignScreenTest, TheMenuKeyOpensTheMenuAtTheSelection) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } const cases[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const Case& c : cases) {
        put({test::makeItem(kRectangle, 0, 0, 200, 100)});
        QWidget* strip = find<QWidget>("DG");
        strip->setFocus();
        QTest::keyClick(strip, c.key, c.mods);
        EXPECT_EQ(openMenu(), nullptr) << "nothing selected";

        QTest::keyClick(strip, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(strip, c.key, c.mods);
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = openMenu()) != nullptr; })) << c.key;
        EXPECT_TRUE(canvas->rect().contains(canvas->mapFromGlobal(menu->pos())));
        EXPECT_EQ(menu->activeAction(), menu->actions().value(0));
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return openMenu() == nullptr; }));
    }
    // In a text box the key keeps the box's own menu.
    put({test::makeSelectedItem(kRectangle, 0, 0, 200, 100)});
    edit("edtAngle")->setFocus();
    QTest::keyClick(edit("edtAngle"), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(DesignScreenTest, TheFaceListIsRebuiltWheneverTheWindowBecomesActive) {
    auto* font = find<QComboBox>("cmbFont");
    const QStringList faces = FillFontList();
    ASSERT_FALSE(faces.isEmpty());
    put({test::makeItem(kText, 0, 0, 400, 35)});
    item(1).fontName = faces.front();
    click(0, 0);
    EXPECT_EQ(font->currentText(), faces.front());
    QLineEdit* angle = edit("edtAngle");
    angle->setFocus();
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("45"));  // typed, not committed

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(font->count(), faces.size());
    EXPECT_EQ(font->currentIndex(), -1);  // no entry until the selection is shown again
    for (int i = 0; i < font->count(); ++i)
        EXPECT_FALSE(font->itemText(i).startsWith(QLatin1Char('@'))) << i;
    // Leaving the window neither committed the typed angle nor took it out of its box.
    EXPECT_EQ(angle->text(), QStringLiteral("45"));
    EXPECT_EQ(item(1).angle, 0);
}

}  // namespace
}  // namespace tav
