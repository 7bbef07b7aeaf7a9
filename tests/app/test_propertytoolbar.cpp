// The property toolbar and the alignment menu as the user meets them: keys typed into the
// real controls, the selected items read back from the model.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "edit/fontlist.h"
#include "editor/alignmentmenu.h"
#include "editor/propertytoolbar.h"
#include "support/fixtures.h"

using namespace tav;
using namespace tav::test;

namespace {

// Shows a real property toolbar over a test model and checks both directions: keys and clicks must
// reach the selected items, and the items must be reflected in the boxes. A case normally calls
// put() first, which replaces the model's item list and refreshes the bar, then type() or a click,
// then reads item() and the box texts. Controls are looked up by object name through child() and
// edit(). Items count from 1, so item(1) is the first one given to put(). Moving the focus commits
// the box that is left, so the order of type() calls matters.
class PropertyToolbarTest : public ModelTest {
  protected:
    void SetUp() override {
        bar = std::make_unique<PropertyToolbar>(*f);
        bar->resize(2400, 40);  // wide enough that no control overflows the tool bar
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        // Focus moves between the boxes only in the active window.
        bar->activateWindow();
        // The wait is needed because activation is asynchronous. A fatal failure here keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    }
    // The items go straight into the list and not through a selecting click, so the selected flag
    // and the refresh of the boxes have to be supplied here.
    void put(std::initializer_list<TItemStatus> items) {
        f->list().items = itemList(items);
        f->list().anySelected = true;
        bar->showSelectionProperties();
    }
    template <class W>
    W* child(const char* name) {
        // The check records a failure and goes on, since a function that returns a value cannot
        // use ASSERT_NE.
        auto* w = bar->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* name) {
        // The size and spacing boxes are editable combo boxes. Their name belongs to the combo, so
        // the line edit inside is reached through it; plain boxes are found directly.
        if (auto* c = bar->findChild<QComboBox*>(QLatin1String(name))) return c->lineEdit();
        return child<QLineEdit>(name);
    }
    // Selects the whole text of the box and types `keys`, then Enter when asked.
    void type(const char* name, const char* keys, bool enter = true) {
        QLineEdit* e = edit(name);
        e->setFocus();
        // With everything selected the first accepted key replaces the old text. With empty `keys`
        // the selection is still there when Enter arrives.
        e->selectAll();
        // For ASCII the upper-case code is also Qt's key code: 'a' gives 0x41, which is Qt::Key_A,
        // and '-' gives 0x2D, Qt::Key_Minus.
        for (QChar ch : QString::fromUtf8(keys)) {
            // Characters without a key of their own (full-width letters) come as their text.
            const int key = ch.unicode() < 0x80 ? ch.toUpper().unicode() : int(Qt::Key_unknown);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            // The event is delivered synchronously to the box itself, so it may live on the stack
            // and its effect is visible on return.
            QApplication::sendEvent(e, &press);
        }
        if (enter) QTest::keyClick(e, Qt::Key_Return);
    }
    TItemStatus& item(int i) { return f->list().items[i]; }

    std::unique_ptr<PropertyToolbar> bar;
};

TEST_F(PropertyToolbarTest, ControlsStartWithTheirTextsLimitsAndNames) {
    struct Case {
        const char* name;
        const char* text;
        int maxLength;
    } const cases[] = {{"edtPlaceX", "0", 11},      {"edtPlaceY", "0", 11},
                       {"edtWidth", "0", 11},       {"edtHeight", "0", 11},
                       {"edtAngle", "0", 3},        {"cmbFontSize", "10", 11},
                       {"cmbRowInterval", "57", 11}};
    for (const Case& c : cases) {
        QLineEdit* e = edit(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->text(), QLatin1String(c.text)) << c.name;
        EXPECT_EQ(e->maxLength(), c.maxLength) << c.name;
    }
    EXPECT_EQ(child<QComboBox>("cmbFontSize")->count(), 16);
    EXPECT_EQ(child<QToolButton>("tlbTextRight")->toolTip(), QStringLiteral("後揃え"));
    EXPECT_EQ(child<QComboBox>("ColorBox1")->count(), 21);
    // Walks through the bar's descendants. Popup windows, line edits and the parts QToolBar adds
    // by itself are passed over; a remaining combo box, tool button or label must carry an
    // accessible name.
    for (QWidget* w : bar->findChildren<QWidget*>()) {
        if (w->isWindow() || qobject_cast<QLineEdit*>(w)) continue;
        if (w->inherits("QToolBarExtension") || w->inherits("QToolBarSeparator")) continue;
        const bool control =
            qobject_cast<QComboBox*>(w) || qobject_cast<QToolButton*>(w) || w->inherits("QLabel");
        EXPECT_TRUE(!control || !w->accessibleName().isEmpty()) << w->metaObject()->className();
    }
}

TEST_F(PropertyToolbarTest, KeyFiltersDropWhatTheBoxRefuses) {
    struct Case {
        const char* box;
        const char* keys;
        const char* text;
    } const cases[] = {
        {"edtWidth", "1a2-3", "123"},  // letters and "-" never reach a size box
        {"edtPlaceX", "-5", "-5"},     // "-" into the empty X box
        {"edtPlaceY", "5-", "5"},      // but not after a digit
        {"edtAngle", "1234", "123"},   // three characters at most
        // Full-width letters are no digits; a dropped key deletes nothing.
        {"edtHeight", "ＡＢ", "0"},
    };
    for (const Case& c : cases) {
        // No Enter is sent, so the text read back is what the key filter let through and not what
        // a commit writes into the box.
        type(c.box, c.keys, false);
        EXPECT_EQ(edit(c.box)->text(), QString::fromUtf8(c.text)) << c.box << " " << c.keys;
    }
}

TEST_F(PropertyToolbarTest, FormSeesEveryKeyFirst) {
    std::vector<int> seen;
    // The preview answers false for 7 and the digit still arrives in the box; both keys must be
    // reported, in the order typed.
    bar->formKeyPreview = [&](QKeyEvent* k) {
        seen.push_back(k->key());
        return k->key() == Qt::Key_PageDown;  // the form's page key
    };
    type("edtWidth", "7", false);
    QTest::keyClick(edit("edtWidth"), Qt::Key_PageDown);
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_7, Qt::Key_PageDown}));
    EXPECT_EQ(edit("edtWidth")->text(), QStringLiteral("7"));
}

TEST_F(PropertyToolbarTest, EnterOnPositionCommitsOneStepAndSnapsTheShownValues) {
    put({makeSelectedItem(kRectangle, 0, 0, 205, 100)});
    RecordingObserver obs;
    f->addObserver(&obs);
    type("edtPlaceX", "100");
    // The observer is a local of this test, so it is taken off before the model can outlive it.
    f->removeObserver(&obs);
    // Cover: corner 100 mm from its left edge, placed with the old width 205 (half 102, to
    // even); the width snaps to whole millimetres (20.5 -> 20).
    EXPECT_EQ(item(1).centerX, 1000 + 102 - 1285);
    // Sizes are held in tenths of a millimetre. 205 means 20.5, which rounds to the even 20 and is
    // stored as 200. The centre above is 1000 + 102 - 1285 = -183; had the width been snapped
    // first, half of it would be 100 and the centre -185.
    EXPECT_EQ(item(1).width, 200);
    EXPECT_EQ(f->editor().undoKind, int(kUndoItems));
    // One items notice followed by one document notice shows that position and size were changed
    // together, in a single step.
    EXPECT_EQ(obs.lines, (std::vector<std::string>{"page 0 items", "document"}));
    EXPECT_EQ(edit("edtWidth")->text(), QStringLiteral("20"));
    EXPECT_EQ(edit("edtPlaceX")->text(), QStringLiteral("100"));
}

TEST_F(PropertyToolbarTest, LeavingABoxCommitsIt) {
    put({makeSelectedItem(kRectangle, 0, 0, 100, 100)});
    type("edtHeight", "42", false);
    EXPECT_EQ(item(1).height, 100);  // still typing
    // Moving the focus is the commit here, without Enter: the typed 42 mm become 420 tenths.
    edit("edtAngle")->setFocus();
    EXPECT_EQ(item(1).height, 420);
}

TEST_F(PropertyToolbarTest, EnterOnAWhollySelectedBoxEmptiesItAndKeepsTheValue) {
    put({makeSelectedItem(kRectangle, 0, 0, 160, 100)});
    type("edtHeight", "42");  // a commit, so the corner is already on whole millimetres
    type("edtWidth", "");     // select all, Enter: the selection is deleted first
    // The empty box is neither read as zero nor filled again; the item keeps its 160.
    EXPECT_EQ(edit("edtWidth")->text(), QString());
    EXPECT_EQ(item(1).width, 160);
    EXPECT_EQ(item(1).height, 420);
}

TEST_F(PropertyToolbarTest, ChoosingASizeFromTheListAppliesIt) {
    put({makeSelectedItem(kText, 0, 0, 300, 35)});
    auto* size = child<QComboBox>("cmbFontSize");
    const int index = toolbarPointEntries().indexOf(QStringLiteral("72"));
    size->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), the signal Qt sends for a user's choice, so the
    // test emits it.
    emit size->activated(index);
    EXPECT_EQ(item(1).fontSize, 254);  // Round(72 x 3.5277777777)
    EXPECT_EQ(size->currentIndex(), index);
}

TEST_F(PropertyToolbarTest, FontListRebuiltOnActivationShowsNoEntryAndNoVerticalFaces) {
    put({makeSelectedItem(kText, 0, 0, 300, 35)});
    bar->fillFontList();
    auto* font = child<QComboBox>("cmbFont");
    // A text is selected, yet after the rebuild the box has no current entry.
    EXPECT_EQ(font->currentIndex(), -1);
    EXPECT_EQ(font->count(), FillFontList().size());
    for (int i = 0; i < font->count(); ++i)
        EXPECT_FALSE(font->itemText(i).startsWith(QLatin1Char('@'))) << i;
}

TEST_F(PropertyToolbarTest, SeveralItemsTakeOnlyTheTypedWidth) {
    put({makeSelectedItem(kRectangle, 10, 20, 100, 100),
         makeSelectedItem(kEllipse, -300, 40, 50, 60)});
    EXPECT_EQ(edit("edtPlaceX")->text(), QString());
    // The position box is blank for two items, and typing a width must not disturb what was not
    // typed: 33 mm give both items 330, while the centres and the second height stay as put in.
    type("edtWidth", "33");
    EXPECT_EQ(item(1).width, 330);
    EXPECT_EQ(item(2).width, 330);
    EXPECT_EQ(item(1).centerX, 10);
    EXPECT_EQ(item(2).centerY, 40);
    EXPECT_EQ(item(2).height, 60);
}

TEST_F(PropertyToolbarTest, UnreadableNumberShowsTheFailureBoxAndChangesNothing) {
    put({makeSelectedItem(kRectangle, 10, 20, 100, 100)});
    const TItemStatus before = item(1);
    // A lone "-" passes the key filter as the start of a negative number, so it is the commit that
    // finds it unreadable. The item is compared as a whole with the copy taken before.
    type("edtPlaceX", "-");
    EXPECT_TRUE(fb.shown(propertyFailureText()));
    EXPECT_EQ(item(1), before);
}

TEST_F(PropertyToolbarTest, WideningPhotoRefusesTheAngle) {
    put({makeSelectedItem(kPhoto, 0, 0, 2500, 1000)});
    // Turned by 30 degrees, a 2500 by 1000 photo would span about 2500 x 0.866 + 1000 x 0.5 =
    // 2665, more than its present width. The refusal gives one message and puts 0 back into the
    // box.
    type("edtAngle", "30");
    EXPECT_EQ(item(1).angle, 0);
    EXPECT_EQ(fb.messages().size(), 1);
    EXPECT_EQ(edit("edtAngle")->text(), QStringLiteral("0"));
}

TEST_F(PropertyToolbarTest, TextSizeSpacingDirectionAndAlignment) {
    put({makeSelectedItem(kText, 0, 0, 300, 35)});
    EXPECT_FALSE(edit("edtWidth")->isEnabled());
    EXPECT_TRUE(child<QComboBox>("cmbFont")->isEnabled());
    type("cmbFontSize", "2x4");       // the size boxes filter too
    EXPECT_EQ(item(1).fontSize, 85);  // Round(24 x 0.35277777777 x 10)
    type("cmbRowInterval", "36");
    // 36 points x 3.5277777777 = 127 tenths of a millimetre, the same conversion as for the font
    // size.
    EXPECT_EQ(item(1).linePitch, 127);

    QTest::mouseClick(child<QToolButton>("tlbTextTate"), Qt::LeftButton);
    EXPECT_TRUE(item(1).fontName.startsWith(QLatin1Char('@')));
    // Switching to vertical writing exchanges the extents put in, 300 by 35, and marks the font
    // name with the "@" of the vertical face.
    EXPECT_EQ(item(1).width, 35);
    EXPECT_EQ(item(1).height, 300);
    QTest::mouseClick(child<QToolButton>("tlbTextRight"), Qt::LeftButton);
    EXPECT_EQ(item(1).align, 3);  // tail of vertical writing
    EXPECT_TRUE(child<QToolButton>("tlbTextRight")->isChecked());
}

TEST_F(PropertyToolbarTest, TextAndShapeTogetherDisableFontAndSize) {
    put({makeSelectedItem(kText, 0, 0, 300, 35), makeSelectedItem(kRectangle, 0, 0, 10, 10)});
    // One shape in the selection is enough to switch off the text controls, and one text is enough
    // to switch off and blank the height box.
    EXPECT_FALSE(child<QComboBox>("cmbFont")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("tlbTextYoko")->isEnabled());
    EXPECT_FALSE(edit("edtHeight")->isEnabled());
    EXPECT_EQ(edit("edtHeight")->text(), QString());
}

TEST_F(PropertyToolbarTest, ColourChosenFromTheBoxColoursItemAndNewShapes) {
    put({makeSelectedItem(kRectangle, 0, 0, 100, 100)});
    auto* box = child<QComboBox>("ColorBox1");
    const int index = 3;
    box->setCurrentIndex(index);
    emit box->activated(index);
    // The box has one entry ahead of the colours, so its index 3 is element 2 of the colour table.
    // The count of 21 checked at the start includes that entry.
    const std::uint32_t expected = colorBoxEntries()[index - 1].color;
    EXPECT_EQ(item(1).color, expected);
    // The choice is also kept as the colour for shapes drawn later, beside changing the selected
    // item.
    EXPECT_EQ(f->list().shapeColor, expected);
    EXPECT_EQ(box->itemText(index), QString::fromUtf16(colorBoxEntries()[index - 1].name));
}

TEST_F(PropertyToolbarTest, AlignmentMenuHasItsCaptionsAndEachCommandIsOneStep) {
    AlignmentMenu menu(*f);
    EXPECT_EQ(menu.objectName(), QStringLiteral("PopupMenu1"));
    struct Entry {
        const char* name;
        const char* caption;
    } const entries[] = {{"N1", "左揃え(&L)"},       {"N2", "左右中央揃え(&C)"},
                         {"N3", "右揃え(&R)"},       {"N5", "上揃え(&T)"},
                         {"N6", "上下中央揃え(&M)"}, {"N7", "下揃え(&B)"},
                         {"N9", "左右均等揃え(&H)"}, {"N10", "上下均等揃え（&V）"}};
    for (const Entry& e : entries) {
        QAction* a = menu.entry(e.name);
        ASSERT_NE(a, nullptr) << e.name;
        // The captions are compared with their "&" marks, so a changed shortcut letter fails as
        // well.
        EXPECT_EQ(a->text(), QString::fromUtf8(e.caption));
    }
    EXPECT_TRUE(menu.entry("N4")->isSeparator());
    EXPECT_TRUE(menu.entry("N8")->isSeparator());

    put({makeSelectedItem(kRectangle, 100, 0, 100, 100),
         makeSelectedItem(kRectangle, 500, 0, 300, 100)});
    RecordingObserver obs;
    f->addObserver(&obs);
    // The first item spans 50 to 150 and the second 350 to 650. Aligning left moves the second
    // centre to 100 + 100 = 200, since 200 - 150 = 50.
    menu.entry("N1")->trigger();
    f->removeObserver(&obs);
    EXPECT_EQ(item(2).centerX, 100 - (100 - 300) / 2);  // left edges meet at 50
    EXPECT_EQ(f->editor().undoKind, int(kUndoItems));
    // Unlike a commit from a box, an alignment also reports the selection, still within one items
    // notice.
    EXPECT_EQ(obs.lines, (std::vector<std::string>{"page 0 items selection", "document"}));
    // The toolbar followed the notice.
    EXPECT_EQ(edit("edtPlaceX")->text(), QString());
}

}  // namespace
