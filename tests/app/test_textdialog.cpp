// The text dialog as the user meets it: the real controls, OK and cancel, the write-back into
// the item, the CP932 refusal and Japanese input through input-method events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include "editor/textdialog.h"
#include "store/cp932.h"
#include "support/fixtures.h"

using namespace tav;
using namespace tav::test;

namespace {

// Stands in for the system's font list, so the tests do not depend on the fonts installed. Arial
// is offered only when all fonts are asked for.
QStringList fakeFonts(bool allFonts) {
    if (allFonts)
        return {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAGothic"),
                QStringLiteral("Arial")};
    return {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAGothic")};
}

// Each test gets a new dialog and a list holding one selected text item, 300 wide and 35 high. The
// dialog reports to fb, where the tests read the messages back.
class TextDialogTest : public ModelTest {
  protected:
    void SetUp() override {
        dialog = std::make_unique<Tmoji>(fb, nullptr, fakeFonts);
        f->list().items = itemList({makeSelectedItem(kText, 0, 0, 300, 35)});
        f->list().anySelected = true;
    }
    template <class W>
    W* child(const char* name) {
        auto* w = dialog->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Opens the dialog on item 1, runs `user` inside it, returns editText's result.
    bool run(const std::function<void()>& user) {
        bool ran = false;
        // editText does not return until the dialog closes, so the user's steps are queued first
        // and run from the dialog's own event loop. A dialog still visible afterwards is
        // cancelled, or editText would wait for ever.
        QTimer::singleShot(0, dialog.get(), [&] {
            user();
            ran = true;
            if (dialog->isVisible()) dialog->cancelClicked();
        });
        const bool ok = editText(*f, 1, *dialog);
        // Without this check a dialog that never opened would skip the expectations inside `user`
        // unnoticed.
        EXPECT_TRUE(ran);
        return ok;
    }
    // Japanese characters have no key of their own: each comes as the text of a key press.
    void typeInto(QWidget* w, const QString& keys) {
        for (QChar ch : keys) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
        }
    }
    // Items count from 1; slot 0 is a placeholder. The item is looked up at each call because
    // editText may change or delete it.
    TItemStatus& item(int i) { return f->list().items[i]; }
    std::unique_ptr<Tmoji> dialog;
};

TEST_F(TextDialogTest, DialogHasItsTitleSizesAndNamedControls) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("文字"));
    EXPECT_EQ(dialog->size(), QSize(569, 329));
    EXPECT_EQ(child<QPlainTextEdit>("Memo")->size(), QSize(537, 201));
    EXPECT_EQ(child<QComboBox>("ComboBox2")->count(), 17);
    EXPECT_EQ(child<QComboBox>("ComboBox2")->itemText(kMojiOtherIndex), QStringLiteral("その他"));
    EXPECT_EQ(child<QSpinBox>("SpinEdit1")->maximum(), 999);
    for (const char* name :
         {"Memo", "ComboBox2", "SpinEdit1", "ComboBox1", "CheckBox1", "Label3", "Label_0"})
        EXPECT_FALSE(child<QWidget>(name)->accessibleName().isEmpty()) << name;
}

// A window in a corner of the screen: the dialog still opens in the screen's middle.
TEST_F(TextDialogTest, OpensCentredOnTheScreenNotOnItsWindow) {
    QWidget window;
    window.setGeometry(0, 0, 300, 200);
    window.show();
    Tmoji onWindow(fb, &window, fakeFonts);
    QPoint centre;
    // exec() blocks, so the position is read by a timer while the dialog is on screen; reject()
    // then ends the loop.
    QTimer::singleShot(0, &onWindow, [&] {
        centre = onWindow.frameGeometry().center();
        onWindow.reject();
    });
    onWindow.exec();
    const QPoint expected = window.screen()->availableGeometry().center();
    // Two pixels of slack, since QRect::center() rounds down for even sizes.
    EXPECT_LE((centre - expected).manhattanLength(), 2) << centre.x() << "," << centre.y();
}

TEST_F(TextDialogTest, ChoosingASizeSetsTheSpacingAndOkWritesTheItemBack) {
    const bool ok = run([&] {
        auto* size = child<QComboBox>("ComboBox2");
        size->setCurrentIndex(10);  // "24"
        // setCurrentIndex does not emit activated(), which Qt sends only for a user's choice, so
        // the test emits it. The spacing follows as one and a half times the size: 24 gives 36.
        emit size->activated(10);
        EXPECT_EQ(child<QSpinBox>("SpinEdit1")->value(), 36);
        auto* memo = child<QPlainTextEdit>("Memo");
        memo->selectAll();
        typeInto(memo, QStringLiteral("あい"));
        QTest::keyClick(memo, Qt::Key_Return);
        typeInto(memo, QStringLiteral("う"));
        QTest::mouseClick(child<QPushButton>("Label3"), Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    // The line break typed with Return is stored as CR LF.
    EXPECT_EQ(item(1).text, QStringLiteral("あい\r\nう"));
    // Points become item units by the factor 3.5277...: 24 pt gives 84.67, rounded to 85, and the
    // spacing of 36 pt gives 127.
    EXPECT_EQ(item(1).fontSize, 85);
    EXPECT_EQ(item(1).linePitch, 127);
    EXPECT_EQ(f->editor().undoKind, int(kUndoItems));
}

// 13 pt is not among the listed sizes, so the box shows the "other" entry. OK with nothing changed
// must leave the stored 46 as it was.
TEST_F(TextDialogTest, SizeOutsideTheListOpensAsOtherAndKeepsItsValue) {
    item(1).height = 46;  // Round(46 / 3.5277...) = 13 pt
    item(1).fontSize = 46;
    run([&] {
        EXPECT_EQ(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("その他"));
        dialog->okClicked();
    });
    EXPECT_EQ(item(1).fontSize, 46);
}

// OK is never pressed here: the warning comes without it. The key press goes to the box's inner
// line edit, as a user's would, and run() cancels the dialog afterwards.
TEST_F(TextDialogTest, ClearingTheSizeBoxWarnsAtOnce) {
    run([&] {
        auto* size = child<QComboBox>("ComboBox2");
        size->lineEdit()->selectAll();
        QTest::keyClick(size->lineEdit(), Qt::Key_Backspace);
    });
    EXPECT_TRUE(fb.shown(QStringLiteral("文字の大きさを入力してください。")));
}

TEST_F(TextDialogTest, OkRefusedInputsKeepTheDialogOpenWithTheFirstFailingMessage) {
    struct Case {
        const char* size;
        bool clearSpacing;
        const char* message;
    } const cases[] = {
        {"", true, "文字の大きさを入力してください。"},  // the size is checked first
        {"1a", false, "文字の大きさに入力された値は数値として正しくありません。"},
        {"-3", false, "文字の大きさにマイナス値を入力しないでください。"},
        {"12", true, "行間隔を入力してください。"},
    };
    for (const Case& c : cases) {
        fb.clear();
        // The refused OK must leave no partial change, and run() then cancels the dialog, so the
        // whole item is compared with this copy.
        const TItemStatus before = item(1);
        const bool ok = run([&] {
            auto* size = child<QComboBox>("ComboBox2");
            size->setEditText(QString::fromUtf8(c.size));
            if (c.clearSpacing) child<QSpinBox>("SpinEdit1")->findChild<QLineEdit*>()->clear();
            // Emptying a box can warn by itself, as the test above shows. Those messages are
            // dropped here so that only the ones from OK are counted.
            fb.clear();
            dialog->okClicked();
            EXPECT_TRUE(dialog->isVisible()) << c.message;
        });
        EXPECT_FALSE(ok);
        // The whole list is compared, so a second message after the first failing one would fail
        // the test.
        EXPECT_EQ(fb.messages(), QStringList{QString::fromUtf8(c.message)}) << c.message;
        EXPECT_EQ(item(1), before) << c.message;
    }
}

// OK with no text counts as accepted, but removes the item instead of storing an empty one. The
// highest index falls to 0, the placeholder slot, and the selection flag must go with the item.
TEST_F(TextDialogTest, EmptyTextDeletesTheItem) {
    EXPECT_TRUE(run([&] {
        child<QPlainTextEdit>("Memo")->clear();
        dialog->okClicked();
    }));
    EXPECT_EQ(f->list().High(), 0);
    EXPECT_FALSE(f->list().anySelected);
}

// One click turns 300 x 35 into 35 x 300 and puts "@" before the font name, the Windows mark for a
// font's vertical form. A second click must undo both, without leaving a stray "@".
TEST_F(TextDialogTest, DirectionBoxClickedOnceSwapsTwiceKeeps) {
    struct Case {
        int clicks;
        int width, height;
        const char* font;
    } const cases[] = {{1, 35, 300, "@ＭＳ Ｐゴシック"}, {2, 300, 35, "ＭＳ Ｐゴシック"}};
    for (const Case& c : cases) {
        // A fresh item for each case, because OK in the case before has already rewritten its font
        // and size.
        item(1) = makeSelectedItem(kText, 0, 0, 300, 35);
        run([&] {
            for (int i = 0; i < c.clicks; ++i)
                QTest::mouseClick(child<QCheckBox>("CheckBox1"), Qt::LeftButton);
            dialog->okClicked();
        });
        EXPECT_EQ(item(1).fontName, QString::fromUtf8(c.font)) << c.clicks;
        EXPECT_EQ(item(1).width, c.width) << c.clicks;
        EXPECT_EQ(item(1).height, c.height) << c.clicks;
    }
}

TEST_F(TextDialogTest, TextCp932CannotHoldIsRefusedWithTheDialogKeptOpen) {
    // CP932 can hold the first character but not the emoji, so the refusal must name the emoji
    // alone. The memo keeps the full text for the user to correct.
    const QString text = QStringLiteral("花") + QString::fromUcs4(U"\U0001F600");
    const TItemStatus before = item(1);
    const bool ok = run([&] {
        auto* memo = child<QPlainTextEdit>("Memo");
        memo->setPlainText(text);
        dialog->okClicked();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(memo->toPlainText(), text);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fb.shown(cp932RefusalText(QString::fromUcs4(U"\U0001F600"))));
    EXPECT_EQ(item(1), before);
}

TEST_F(TextDialogTest, InputMethodPreeditShowsInPlaceAndCommitLandsAtTheCursor) {
    // This test bypasses editText: load() ties the dialog to x, and okClicked() writes the new
    // text back into it, so x has to outlive the dialog's use of it.
    MojiExchange x;
    x.mojiText = QStringLiteral("AB");
    x.mojiFontSize = 35;
    x.mojiLineSpacing = 53;
    x.mojiFontName = QStringLiteral("IPAGothic");
    dialog->load(x);
    // show() rather than exec(), so the test itself can send the events one after the other.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* memo = child<QPlainTextEdit>("Memo");
    QTextCursor c = memo->textCursor();
    c.setPosition(1);  // between A and B
    memo->setTextCursor(c);
    ASSERT_TRUE(memo->testAttribute(Qt::WA_InputMethodEnabled));

    // Text still being composed lives in the block's layout at the cursor, position 1, and not in
    // the document, so toPlainText() must not show it yet.
    QInputMethodEvent preedit(QStringLiteral("にほん"), {});
    QApplication::sendEvent(memo, &preedit);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("AB"));  // not yet part of the text
    EXPECT_EQ(memo->document()->firstBlock().layout()->preeditAreaText(), QStringLiteral("にほん"));
    EXPECT_EQ(memo->document()->firstBlock().layout()->preeditAreaPosition(), 1);

    // The event's own preedit is empty, so sending it both clears the composed text and inserts
    // the commit string at the cursor.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(memo, &commit);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("A日本B"));
    EXPECT_TRUE(memo->document()->firstBlock().layout()->preeditAreaText().isEmpty());
    // The cursor moves past the two committed characters, from 1 to 3.
    EXPECT_EQ(memo->textCursor().position(), 3);

    dialog->okClicked();
    EXPECT_EQ(x.mojiText, QStringLiteral("A日本B"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

}  // namespace
