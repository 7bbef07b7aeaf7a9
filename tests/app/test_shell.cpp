// The window frame: the bar buttons and their pictures, the screen switch, the resize rules,
// the busy box, the book type change, the start-up restore and the close with its question.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QBackingStore>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>

#include "app/scriptedfeedback.h"
#include "book/booktype.h"
#include "book/booktypefile.h"
#include "print/memoryprinterlayer.h"
#include "shell/artwork.h"
#include "shell/busybox.h"
#include "shell/cachedtextlabel.h"
#include "shell/form1.h"
#include "shell/imagelabel.h"
#include "shell/screens.h"
#include "shell/widgetfeedback.h"
#include "store/restoreguard.h"
#include "support/fixtures.h"

namespace tav {
namespace {

// Gives a test a work folder of its own below a temporary base, and a window whose dialogs are
// answered from scripted lists. Nothing is started in SetUp, so a test can first put leftovers of
// an earlier run into workFolder() and then call start().
class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base.isValid());
        // Must be set before a window is started: the window takes its work folder from below this
        // base, the place workFolder() names.
        qputenv("TAV_WORK_BASE", base.path().toLocal8Bit());
    }
    void TearDown() override {
        // The window goes first, while the variable and the temporary folder still exist, because
        // its end still works on the work folder.
        window.reset();
        qunsetenv("TAV_WORK_BASE");
    }
    // Starts the window as the program does and waits for its first activation.
    void start(const QString& document = QString()) {
        ASSERT_TRUE(startScriptedWindow(window, document, &feedback));
    }
    template <class T>
    T* find(const char* name) const {
        // The search goes through the whole widget tree by object name and type. The check is a
        // non-fatal one because GoogleTest's ASSERT macros return without a value and so cannot
        // stand in a function that returns a pointer.
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    ImageLabel* label(const char* name) const { return find<ImageLabel>(name); }
    QString workFolder() const { return base.path() + QStringLiteral("/tav_backup_editor"); }
    void choose(const QString& bookType) {
        auto* combo = find<QComboBox>("cmbVersion");
        // Setting the text alone does not emit activated(), which Qt keeps for a choice made by
        // the user, so it is emitted by hand. The name has to be one of the list's entries, or the
        // old index stays and is announced again.
        combo->setCurrentText(bookType);
        emit combo->activated(combo->currentIndex());
    }

    // Declared before the window, so it is destroyed after it.
    QTemporaryDir base;
    std::unique_ptr<TForm1> window;
    // Belongs to the window and is set by start(). It dangles once the window is reset, so texts
    // needed later are copied out first.
    ScriptedFeedback* feedback = nullptr;
};

// Sends the event straight to the widget, without moving a real pointer. Delivery is synchronous,
// so the frame can be checked on the next line.
void enter(QWidget* w) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w, &e);
}
void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

TEST(ButtonArt, ThreeDistinctFramesAtEveryPixelRatio) {
    for (ButtonArt art : {ButtonArt::TabPhotos, ButtonArt::TabDesign, ButtonArt::TabPrint,
                          ButtonArt::Quit, ButtonArt::Save, ButtonArt::Open, ButtonArt::Help,
                          ButtonArt::Download, ButtonArt::Contact}) {
        for (qreal dpr : {1.0, 2.0}) {
            QImage frames[3];
            for (int i = 0; i < 3; ++i) {
                const QPixmap pm = buttonArtFrame(art, i, dpr);
                // QPixmap::size() counts device pixels, while buttonArtSize() is in logical ones:
                // a picture of 40 x 20 has to come out as 80 x 40 at ratio 2.0.
                EXPECT_EQ(pm.size(), buttonArtSize(art) * dpr);  // drawn at device pixels
                frames[i] = pm.toImage();
            }
            // QImage compares pixels, so a frame that merely repeated another one would fail here.
            // The three comparisons cover the three possible pairs.
            EXPECT_NE(frames[0], frames[1]);
            EXPECT_NE(frames[0], frames[2]);
            EXPECT_NE(frames[1], frames[2]);
        }
    }
}

// Each label paints its picture on every repaint: a frame is drawn once per pixel ratio.
TEST(ButtonArt, FramesComeFromTheCacheByArtFrameAndRatio) {
    const QPixmap first = buttonArtFrame(ButtonArt::Save, 2, 1.0);
    // Copies of a QPixmap share their cache key, while a picture drawn again gets a new one even
    // with equal pixels. Equal keys therefore prove that the kept picture was handed out; the next
    // two lines change the frame and then the art to show that both belong to the key.
    EXPECT_EQ(buttonArtFrame(ButtonArt::Save, 2, 1.0).cacheKey(), first.cacheKey());
    EXPECT_NE(buttonArtFrame(ButtonArt::Save, 0, 1.0).cacheKey(), first.cacheKey());
    EXPECT_NE(buttonArtFrame(ButtonArt::Open, 2, 1.0).cacheKey(), first.cacheKey());
    // A fractional ratio gets a picture of its own size too, not the one kept for 1.0.
    EXPECT_EQ(buttonArtFrame(ButtonArt::Save, 2, 1.5).size(), buttonArtSize(ButtonArt::Save) * 1.5);
}

TEST_F(ShellTest, StartUpShowsThePhotoScreenWithItsTabSelected) {
    start();
    EXPECT_EQ(window->screenMode(), smPhotoSelect);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("タヴリオ"));
    EXPECT_TRUE(find<QWidget>("Tav_Panel")->isVisible());
    // Frame 0 is the idle picture, 1 the pressed one and 2 the one for a pointer over the button,
    // which the tab of the current screen shows permanently.
    EXPECT_EQ(label("LabelH2")->frame(), 2);
    EXPECT_EQ(label("LabelH3")->frame(), 0);
    EXPECT_FALSE(find<QComboBox>("cmbVersion")->isVisible());
    EXPECT_TRUE(QFileInfo(workFolder() + QStringLiteral("/thumb")).isDir());
    EXPECT_FALSE(QFileInfo::exists(workFolder() + QLatin1Char('/') + kRestoreMarkName));
    EXPECT_EQ(find<QComboBox>("cmbVersion")->count(), 8);
}

TEST_F(ShellTest, TabPicturesFollowThePointerExceptOnTheCurrentTab) {
    start();
    ImageLabel* current = label("LabelH2");
    ImageLabel* other = label("LabelH3");
    struct Step {
        ImageLabel* target;
        std::function<void(QWidget*)> act;
        int currentFrame, otherFrame;
    };
    // The steps build on each other and their order matters: the last one leaves the pointer on
    // the other tab, so the press after the loop starts from frame 2. The current tab has to stay
    // at 2 even when pressed.
    const Step steps[] = {
        {current, enter, 2, 0},
        {current, [](QWidget* w) { QTest::mousePress(w, Qt::LeftButton); }, 2, 0},
        {current, leave, 2, 0},
        {other, enter, 2, 2},
        {other, leave, 2, 0},
        {other, enter, 2, 2},
    };
    for (const Step& s : steps) {
        s.act(s.target);
        EXPECT_EQ(current->frame(), s.currentFrame);
        EXPECT_EQ(other->frame(), s.otherFrame);
    }
    QTest::mousePress(other, Qt::LeftButton);
    EXPECT_EQ(other->frame(), 1);  // pressed
    // The release falls inside the label, so it counts as a click and switches the screen. The two
    // tabs swap their pictures with it.
    QTest::mouseRelease(other, Qt::LeftButton);
    EXPECT_EQ(window->screenMode(), smDesign);
    EXPECT_EQ(other->frame(), 2);  // now the selected tab
    EXPECT_EQ(current->frame(), 0);
}

// Two buttons get the same events and differ only at the release: LabelHelp goes back to frame 0
// by itself, LabelSave waits for the pointer to leave.
TEST_F(ShellTest, ReleaseResetsOnlyTheButtonsThatHandleIt) {
    start();
    feedback->answers = {false};  // quit: not modified, so no question is asked anyway
    ImageLabel* help = label("LabelHelp");
    ImageLabel* save = label("LabelSave");
    for (ImageLabel* b : {help, save}) {
        enter(b);
        QTest::mousePress(b, Qt::LeftButton);
        EXPECT_EQ(b->frame(), 1);
    }
    // Releasing away from the button: no click, only the picture.
    QTest::mouseRelease(help, Qt::LeftButton, {}, QPoint(-5, -5));
    // The point (-5, -5) lies outside the label, but the event is still sent to it, as with a
    // mouse grabbed by the press.
    QTest::mouseRelease(save, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(help->frame(), 0);
    EXPECT_EQ(save->frame(), 1);  // stays pressed until the pointer leaves
    leave(save);
    EXPECT_EQ(save->frame(), 0);
}

TEST_F(ShellTest, ChangeMenuShowsEachScreensPanels) {
    start();
    PrintScreen* prt = find<PrintScreen>("prt");
    std::vector<bool> visits;
    // Replaces the real print set-up, so no printer is needed, and records the flag that tells a
    // first visit from a later one.
    prt->printStart = [&](bool first) { visits.push_back(first); };
    struct Case {
        ScreenMode mode;
        bool photos, mainPanel, strip, canvas, print, comboShown, comboEnabled;
        int pauses10;
    };
    // One window runs through the rows in order, so each row also tests the way from the screen
    // before it. The print screen comes up twice to tell its first visit from the second, and
    // design is entered once from the photos and once from print.
    const Case cases[] = {
        {smDesign, false, true, true, true, false, true, true, 1},
        {smPrint, false, true, false, false, true, true, false, 0},
        {smPhotoSelect, true, false, false, false, true, false, false, 1},
        {smPrint, false, true, false, false, true, true, false, 0},
        {smDesign, false, true, true, true, false, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Emptied before the switch so that the pauses counted below belong to this row alone.
        feedback->pauses.clear();
        window->ChangeMenu(c.mode);
        EXPECT_EQ(window->screenMode(), c.mode);
        EXPECT_EQ(find<QWidget>("imgFrame1")->isVisible(), c.photos);
        EXPECT_EQ(find<QWidget>("MainPanel")->isVisible(), c.mainPanel);
        EXPECT_EQ(find<QWidget>("DG")->isVisible(), c.strip);
        EXPECT_EQ(find<QWidget>("main")->isVisible(), c.canvas);
        // Visibility is asked relative to MainPanel, not to the screen. In the third row the panel
        // is hidden but the print screen was not hidden inside it, so true is expected there
        // although the photos are showing.
        EXPECT_EQ(prt->isVisibleTo(find<QWidget>("MainPanel")), c.print);
        EXPECT_EQ(find<QComboBox>("cmbVersion")->isVisible(), c.comboShown);
        EXPECT_EQ(find<QComboBox>("cmbVersion")->isEnabled(), c.comboEnabled);
        EXPECT_EQ(std::count(feedback->pauses.begin(), feedback->pauses.end(), 10), c.pauses10);
        // The switch has to leave the window usable: enabled again and without the busy box,
        // whichever way it went.
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(find<BusyBox>("GridSet")->isVisible());
    }
    EXPECT_EQ(visits, (std::vector<bool>{true, false}));  // set-up runs fully on the first visit
    EXPECT_TRUE(QFileInfo::exists(workFolder() + QStringLiteral("/0/tav.dat")));  // page saved
}

TEST_F(ShellTest, CurrentTabAndMissingPrinterChangeNothing) {
    start();
    PrintScreen* prt = find<PrintScreen>("prt");
    int builds = 0;
    prt->printStart = [&](bool) { ++builds; };
    // A text returned from this check refuses the visit and is shown as the message; an empty one
    // lets the print screen open.
    prt->printerCheck = [] { return QStringLiteral("プリンタがインストールされていません"); };
    QTest::mouseClick(label("LabelH4"), Qt::LeftButton);
    EXPECT_EQ(window->screenMode(), smPhotoSelect);
    EXPECT_EQ(feedback->messages,
              QStringList{QStringLiteral("プリンタがインストールされていません")});
    EXPECT_EQ(builds, 0);
    prt->printerCheck = [] { return QString(); };
    QTest::mouseClick(label("LabelH4"), Qt::LeftButton);
    QTest::mouseClick(label("LabelH4"), Qt::LeftButton);  // the current tab
    EXPECT_EQ(window->screenMode(), smPrint);
    // Two clicks but one set-up: the second click found its tab already current.
    EXPECT_EQ(builds, 1);
    feedback->pauses.clear();
    QTest::mouseClick(label("LabelH3"), Qt::LeftButton);
    QTest::mouseClick(label("LabelH3"), Qt::LeftButton);
    // Entering the design screen pauses once for 10. A single entry after two clicks shows that
    // the second did not switch again.
    EXPECT_EQ(feedback->pauses, std::vector<int>{10});
}

TEST_F(ShellTest, KeyboardActivatesImageLabels) {
    start();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        // Back to the photos before each key, or the second key would find the design screen
        // already open and prove nothing.
        window->ChangeMenu(smPhotoSelect);
        ImageLabel* tab = label("LabelH3");
        tab->setFocus();
        QTest::keyClick(tab, key);
        EXPECT_EQ(window->screenMode(), smDesign) << key;
    }
}

TEST_F(ShellTest, EveryControlHasAUniqueAccessibleName) {
    start();
    QStringList names;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Only buttons and lists are collected; panels and plain labels need no name of their own
        // here.
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w)) continue;
        if (w->objectName().startsWith(QLatin1String("qt_"))) continue;  // Qt's own parts
        EXPECT_FALSE(w->accessibleName().isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString() << " in "
            << w->parentWidget()->objectName().toStdString();
        names << w->accessibleName();
    }
    // A set drops duplicates, so two controls of the same name make it smaller than the list: 20
    // names with one repeated give 20 against 19.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size())
        << names.join(u',').toStdString();
    for (const char* n : {"LabelH2", "LabelH3", "LabelH4", "Label_Quit", "LabelSave", "LabelLoad",
                          "LabelHelp", "LabelDownload", "LabelMail"}) {
        ImageLabel* b = label(n);
        EXPECT_EQ(b->accessibleName(), b->toolTip()) << n;
        // Asks through the interface a screen reader uses, so the role and name are checked as
        // they are reported, not only as the widget's properties.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button) << n;
        EXPECT_EQ(a->text(QAccessible::Name), b->toolTip()) << n;
        EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus) << n;
    }
    EXPECT_FALSE(find<QComboBox>("cmbVersion")->accessibleDescription().isEmpty());
}

TEST_F(ShellTest, ResizeKeepsTheSideColumnsAndCentresTheBusyBox) {
    start();
    window->ChangeMenu(smDesign);
    auto* dg = find<QAbstractScrollArea>("DG");
    auto* sb6 = find<QScrollArea>("SB6");
    BusyBox* box = find<BusyBox>("GridSet");
    // The sizes cover growing, shrinking, odd numbers and a very small window. The checks below
    // read the window's real size, not s, so they also hold when the window does not become as
    // small as asked.
    for (QSize s : {QSize(1280, 800), QSize(640, 480), QSize(1901, 1111), QSize(300, 300)}) {
        window->resize(s);
        QTest::qWait(0);
        // Lets the layout and resize events still queued run before positions are read.
        QApplication::processEvents();
        // The viewport is measured because it leaves out the frame and a scroll bar: the pictures
        // keep their room whether or not a bar is showing.
        EXPECT_EQ(dg->viewport()->width(), MainPanel::kPhotoStripClientWidth) << s.width();
        EXPECT_EQ(sb6->viewport()->width(), MainPanel::kNavigatorClientWidth) << s.width();
        const QPoint at = box->mapTo(window.get(), QPoint(0, 0));
        // Both halves are rounded down separately, and the order of the divisions matters: a
        // window of 1900 and a box of 301 give 950 - 150 = 800, while (1900 - 301) / 2 would give
        // 799.
        EXPECT_EQ(at.x(), window->width() / 2 - box->width() / 2);
        EXPECT_EQ(at.y(), window->height() / 2 - box->height() / 2);
        EXPECT_EQ(find<QComboBox>("ComboBox3")->width(),
                  find<QWidget>("TopMenuPanel")->width() - 42);
    }
}

TEST_F(ShellTest, BusyBoxShowsTextAndProgress) {
    start();
    BusyBox* box = find<BusyBox>("GridSet");
    WidgetFeedback& fb = window->feedback();
    fb.setBusyText(QStringLiteral("保存中..."));
    fb.busyOn();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("保存中..."));
    fb.progressStart(3);
    // Five steps against an end of 3: the last two must leave the value where it is.
    for (int i = 0; i < 5; ++i) fb.progressStep();
    EXPECT_EQ(box->progressBar()->value(), 3);  // never beyond its end
    EXPECT_TRUE(box->progressBar()->isVisible());
    fb.progressHide();
    EXPECT_FALSE(box->progressBar()->isVisible());
    fb.busyOff();
    EXPECT_FALSE(box->isVisible());
}

// A page load changes the busy text once per item (the dots): the box always shows the text it
// holds now.
TEST_F(ShellTest, BusyTextShowsTheTextItHoldsNow) {
    start();
    BusyBox* box = find<BusyBox>("GridSet");
    WidgetFeedback& fb = window->feedback();
    const QString dots = QStringLiteral("ページ処理中. "), blank = QStringLiteral("ページ処理中  ");
    fb.setBusyText(dots);
    fb.busyOn();
    const QImage first = box->grab().toImage();
    fb.setBusyText(blank);
    fb.busyOn();
    const QImage other = box->grab().toImage();
    // No busyOn() follows this time: a change of text has to reach a box already shown by itself.
    fb.setBusyText(dots);
    EXPECT_EQ(box->text(), dots);
    EXPECT_NE(first, other);
    // Going back to an earlier text gives exactly its first picture, so nothing of the text in
    // between remains.
    EXPECT_EQ(box->grab().toImage(), first);
    fb.busyOff();
}

// The dots of one message step faster than a screen shows them: within a frame of the last
// paint the next step is painted by the event loop, not at once; another message is painted
// at once. Either is painted where the text changed, not over the whole box.
TEST_F(ShellTest, BusyDotsArePaintedAtMostOnceAFrame) {
    start();
    BusyBox* box = find<BusyBox>("GridSet");
    QLabel* text = box->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    // Counts the paint events of the widget it is installed on and keeps the bounds of the last
    // one. Returning false lets the widget paint as usual.
    struct PaintCount : QObject {
        int paints = 0;
        QRect last;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                ++paints;
                last = static_cast<QPaintEvent*>(e)->region().boundingRect();
            }
            return false;
        }
    } count;
    box->installEventFilter(&count);
    // What the window shows of the box: the box as it is now, its text included.
    const auto shownBox = [&] {
        // The cast holds only where Qt's backing store paints into a QImage, as its raster ones
        // do. Reading it shows what has really been painted, without causing a paint.
        const QPaintDevice* device = window->backingStore()->paintDevice();
        const QImage& shown = *static_cast<const QImage*>(device);
        // The cut uses logical coordinates on device pixels, so it fits a pixel ratio of 1. Both
        // pictures are brought to one format because QImages of different formats never compare
        // equal.
        return shown.copy(QRect(box->mapTo(window.get(), QPoint(0, 0)), box->size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto boxNow = [&] { return box->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    WidgetFeedback& fb = window->feedback();
    fb.setBusyText(QStringLiteral("ページ処理中. "));
    fb.busyOn();
    QApplication::processEvents();
    QTest::qWait(20);  // a frame after the last paint: the next step is painted at once
    int shown = count.paints;
    fb.setBusyText(QStringLiteral("ページ処理中  "));
    // No event loop has run since the text was set, so this paint must have happened inside
    // setBusyText().
    EXPECT_EQ(count.paints, shown + 1);
    // The painted area lies within the label and is smaller than it in both directions: only the
    // part where the dot changed was redrawn.
    EXPECT_TRUE(text->geometry().contains(count.last));
    EXPECT_LT(count.last.width(), text->width());
    EXPECT_LT(count.last.height(), text->height());
    EXPECT_EQ(shownBox(), boxNow());
    // Taken anew because boxNow() grabs the box, and a grab sends it a paint event that the filter
    // counts as well.
    shown = count.paints;
    fb.setBusyText(QStringLiteral("ページ処理中. "));
    // This step follows the last paint directly, so nothing may be painted yet; the paint comes
    // with processEvents() below.
    EXPECT_EQ(count.paints, shown);
    QApplication::processEvents();
    EXPECT_EQ(count.paints, shown + 1);
    // What screen readers and scripts are told, once the loop runs to answer them.
    EXPECT_EQ(text->text(), QStringLiteral("ページ処理中. "));
    EXPECT_EQ(text->accessibleDescription(), QStringLiteral("ページ処理中. "));
    fb.setBusyText(QStringLiteral("読み込み中..."));
    // Counted from the same start as before: one paint for the delayed dots and one for this
    // message, which came without the event loop.
    EXPECT_EQ(count.paints, shown + 2);
    EXPECT_EQ(box->text(), QStringLiteral("読み込み中..."));
    EXPECT_EQ(text->text(), QStringLiteral("読み込み中..."));
    EXPECT_EQ(shownBox(), boxNow());
    // A step not yet painted when the box is hidden is what the label says all the same.
    fb.setBusyText(QStringLiteral("読み込み中.. "));
    // Hiding the box comes before the event loop could paint the waiting step, yet the label's
    // text has to be brought up to date.
    fb.busyOff();
    EXPECT_EQ(text->text(), QStringLiteral("読み込み中.. "));
    // The counter ends with this function, while the window lives on until TearDown().
    box->removeEventFilter(&count);
}

// The labels that keep their pictures look exactly as QLabel draws them, in each of their
// looks, and draw each look once however often they switch between them.
TEST(CachedTextLabelTest, PaintsAsQLabelAndDrawsEachLookOnce) {
    struct LookCase {
        QString text;
        QColor background, textColour;
        int pixels;
        bool bold;
        Qt::Alignment align;
    };
    // The first two rows share text and font and differ only in colours, so a picture kept by text
    // alone would fail. The others vary the font size, weight and alignment.
    const LookCase cases[] = {
        {QStringLiteral(" 8 "), QColor(255, 251, 240), QColor(80, 80, 80), 12, false,
         Qt::AlignCenter},
        {QStringLiteral(" 8 "), QColor(0, 90, 200), Qt::white, 12, false, Qt::AlignCenter},
        {QStringLiteral("読み込み中. "), QColor(201, 201, 201), QColor(80, 80, 80), 16, true,
         Qt::AlignCenter},
        {QStringLiteral("左寄せ"), Qt::white, Qt::black, 14, false,
         Qt::AlignLeft | Qt::AlignVCenter},
    };
    // Sets everything that makes up a look, so the one cached label can be changed from any row to
    // any other with nothing left over.
    const auto dress = [](QLabel& l, const LookCase& c) {
        QFont f = l.font();
        f.setPixelSize(c.pixels);
        f.setBold(c.bold);
        l.setFont(f);
        QPalette pal = l.palette();
        pal.setColor(QPalette::Window, c.background);
        pal.setColor(QPalette::WindowText, c.textColour);
        l.setPalette(pal);
        l.setAutoFillBackground(true);
        l.setAlignment(c.align);
        l.setText(c.text);
        l.resize(120, 30);
    };
    CachedTextLabel cached;
    for (const LookCase& c : cases) {
        QLabel plain;
        dress(plain, c);
        // The cached label is used for all rows while the plain one is new each time: a picture
        // kept from an earlier row would show up as a difference.
        dress(cached, c);
        EXPECT_EQ(cached.grab().toImage(), plain.grab().toImage()) << c.text.toStdString();
    }
    const int drawn = cached.picturesDrawn();
    // Four looks, four pictures: the half-dressed states between the setters were never drawn.
    EXPECT_EQ(drawn, int(std::size(cases)));
    // The same page number plain and highlighted in turn, as a page click shows it.
    for (int round = 0; round < 3; ++round)
        for (int i : {0, 1}) {
            QLabel plain;
            dress(plain, cases[i]);
            dress(cached, cases[i]);
            EXPECT_EQ(cached.grab().toImage(), plain.grab().toImage()) << round << " " << i;
        }
    // The last four looks are kept: switching between two of them draws nothing new.
    EXPECT_EQ(cached.picturesDrawn(), drawn);
}

// The busy box draws itself, its frame and its text from one picture per look: the same
// pixels as a frame with a label on it, with the bar and without, and each look drawn once.
TEST(BusyBoxTest, LooksAsAFrameWithItsLabelAndDrawsEachLookOnce) {
    BusyBox box(nullptr);
    // Builds the expected picture from a real QFrame and QLabel that take their size, colours,
    // font and text from the box as it is at the call. It therefore has to be called after the box
    // was changed.
    const auto asWidgets = [&box] {
        QFrame frame;
        frame.setFrameShape(box.frameShape());
        frame.setPalette(box.palette());
        frame.setAutoFillBackground(true);
        frame.setFixedSize(box.size());
        const QLabel* text = box.findChild<QLabel*>(QStringLiteral("GridSetText"));
        QLabel label(&frame);
        label.setFont(text->font());
        label.setAlignment(text->alignment());
        label.setText(text->text());
        label.setGeometry(text->geometry());
        // The box is never shown in this test, so isVisible() would be false even with the bar on;
        // isVisibleTo() asks only whether the bar is hidden inside the box.
        if (box.progressBar()->isVisibleTo(&box)) {
            // The bar's panel is a widget of its own in both.
            QWidget* panel = box.findChild<QWidget*>(QStringLiteral("PanelPBar"));
            QImage picture = frame.grab().toImage();
            QPainter p(&picture);
            p.drawImage(panel->pos(), panel->grab().toImage());
            return picture;
        }
        return frame.grab().toImage();
    };
    const QString texts[] = {QStringLiteral("読み込み中..."), QStringLiteral("ページ処理中. "),
                             QStringLiteral("ページ処理中  ")};
    for (const QString& t : texts) {
        box.setText(t);
        EXPECT_EQ(box.grab().toImage(), asWidgets()) << t.toStdString();
    }
    box.startProgress(4);
    // The same text as the first one, now with the bar: that makes it a look of its own.
    box.setText(texts[0]);
    EXPECT_EQ(box.grab().toImage(), asWidgets()) << "with the bar";
    box.hideProgress();
    const int drawn = box.picturesDrawn();
    // Three texts without the bar and one with it: 3 + 1 = 4 pictures. The grabs above that only
    // compared did not add more.
    EXPECT_EQ(drawn, 4);
    for (int round = 0; round < 3; ++round)
        for (const QString& t : texts) {
            box.setText(t);
            box.grab();
        }
    EXPECT_EQ(box.picturesDrawn(), drawn);
}

TEST_F(ShellTest, SaveQuestionAtClose) {
    const QString good = base.path() + QStringLiteral("/book.tvx");
    // The folder above the file does not exist, so the save fails and the window has to stay open
    // with the work in it.
    const QString unwritable = base.path() + QStringLiteral("/missing/folder/book.tvx");
    struct Case {
        const char* name;
        bool modified;
        bool answer;
        QString path;  // empty: dialog cancelled
        bool closes;
    };
    // The path matters only where the answer is yes. Closing is refused in two cases, a cancelled
    // dialog and a failed save; an answer of no closes and drops the changes.
    const Case cases[] = {
        {"unmodified", false, true, QString(), true},
        {"no", true, false, QString(), true},
        {"yes_cancelled", true, true, QString(), false},
        {"yes_failing_save", true, true, unwritable, false},
        {"yes_saved", true, true, good, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts a window of its own. The one before has removed its work folder, so
        // there is nothing to restore.
        start();
        window->model().document().modified = c.modified;
        feedback->answers = {c.answer};
        feedback->paths = {c.path};
        EXPECT_EQ(window->close(), c.closes);
        EXPECT_EQ(feedback->messages.contains(QStringLiteral("終了する前に保存しますか？")),
                  c.modified);
        EXPECT_EQ(window->isVisible(), !c.closes);
        if (c.path == good) {
            EXPECT_TRUE(QFileInfo(good).isFile());
            EXPECT_EQ(window->windowTitle(), QStringLiteral("タヴリオ ") + good);
        }
        // Destroying the window counts as the normal end, also in the two rows where close() was
        // refused.
        window.reset();
        // A normal end removes the work folder.
        EXPECT_FALSE(QFileInfo::exists(workFolder()));
    }
}

TEST_F(ShellTest, BookTypeChangeRescalesEveryPageAndKeepsTheType) {
    start();
    TForm2& f = window->model();
    window->ChangeMenu(smDesign);
    f.switchToPage(3, kSideKeep, TForm2::kDiscardPage);
    f.list().items.push_back(test::makeItem(kRectangle, 500, 100, 400, 200));
    // Stored in the page folder before the type changes, so that the item can be loaded again,
    // rescaled, further down.
    ASSERT_TRUE(f.PbfSave(kPageFolder));
    // This page has not been stored yet, not even by the save above. Its folder appearing later
    // shows that the change went through pages the user never opened.
    const QString page5 = workFolder() + QStringLiteral("/5");

    choose(QStringLiteral("Basic"));  // the same type: no page touched
    EXPECT_FALSE(QFileInfo::exists(page5));

    choose(QStringLiteral("Grand"));
    EXPECT_EQ(f.book().bookTypeName, QStringLiteral("Grand"));
    EXPECT_EQ(readBookTypeFile(workFolder()), QStringLiteral("Grand"));
    EXPECT_TRUE(QFileInfo::exists(page5 + QStringLiteral("/tav.dat")));
    // The rebuilt navigator leaves its first page current, the one it highlights.
    EXPECT_EQ(f.book().currentPage, 0);
    // Loads the page from its folder again and discards the one now current, so the item checked
    // is the stored one.
    f.switchToPage(3, kSideKeep, TForm2::kDiscardPage);
    // An empty list has a High() of 0, so 1 means exactly the item added above, which sits at
    // index 1.
    ASSERT_EQ(f.list().High(), 1);
    // The cast keeps the division from being done in integers. With inner widths of 1000 and 1500,
    // for example, the ratio is 1.5 and the item's width of 400 becomes 600.
    const double ratio = double(bookTypeSizes(QStringLiteral("Grand")).innerWidth) /
                         bookTypeSizes(QStringLiteral("Basic")).innerWidth;
    EXPECT_EQ(f.list().items[1].width, Round(400 * ratio));

    choose(QStringLiteral("Petit"));
    EXPECT_EQ(f.book().pageSide, 2);
    EXPECT_EQ(f.editor().toolMode(), kToolSelect);
    EXPECT_EQ(readBookTypeFile(workFolder()), QStringLiteral("Petit"));
}

TEST_F(ShellTest, RestartRestoresTheBookTypeKeptInTheWorkFolder) {
    QDir().mkpath(workFolder());
    // Only the type is left in the folder and no page: that is enough to restore it, and without a
    // message.
    ASSERT_TRUE(writeBookTypeFile(workFolder(), QStringLiteral("ピクノート M")));
    start();
    EXPECT_EQ(window->model().book().bookTypeName, QStringLiteral("ピクノート M"));
    EXPECT_EQ(find<QComboBox>("cmbVersion")->currentText(), QStringLiteral("ピクノート M"));
    EXPECT_TRUE(feedback->messages.isEmpty());
}

TEST_F(ShellTest, FailedRestoreKeepsTheWorkAsideAndStartsEmpty) {
    // A page file of a single byte makes the restore fail. The type file beside it is valid, which
    // shows below that no part of a failed restore is taken over.
    QDir().mkpath(workFolder() + QStringLiteral("/4"));
    ASSERT_TRUE(
        test::writeFile(workFolder() + QStringLiteral("/4/tav.dat"), QByteArray("\x02", 1)));
    ASSERT_TRUE(writeBookTypeFile(workFolder(), QStringLiteral("Grand")));
    start();
    ASSERT_EQ(feedback->messages.size(), 1);
    const QString msg = feedback->messages[0];
    EXPECT_TRUE(msg.startsWith(QStringLiteral("データ復元中にエラーが発生しました。")));
    // The message carries the path after its first line break: section 1 onwards of
    // "text\n/tmp/a-1" is "/tmp/a-1".
    const QString kept = msg.section(QLatin1Char('\n'), 1);
    // The kept folder stands beside the work folder, its name continued with a hyphen, so the
    // window's end does not remove it along with the work folder.
    EXPECT_TRUE(kept.startsWith(workFolder() + QLatin1Char('-'))) << kept.toStdString();
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/4/tav.dat")));
    // The default type, not the Grand left in the folder.
    EXPECT_EQ(window->model().book().bookTypeName, QStringLiteral("Basic"));
    EXPECT_EQ(window->model().list().High(), 0);
    EXPECT_FALSE(QFileInfo::exists(workFolder() + QStringLiteral("/4")));
    EXPECT_EQ(window->screenMode(), smPhotoSelect);
    window.reset();
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/4/tav.dat")));  // never deleted
}

// The restore runs from the event loop, page by page, the busy box painting between them.
// Meanwhile the book is not shown, keys to the window are held back (F3 would choose the
// rectangle tool) and a close asked for waits; it comes once the restore has ended.
TEST_F(ShellTest, InputWaitsAndCloseComesAfterTheRestore) {
    QDir().mkpath(workFolder());
    ASSERT_TRUE(writeBookTypeFile(workFolder(), QStringLiteral("Grand")));
    // The flags start at the values that fail the checks, closed at true included, so the test
    // also fails if the timer never ran.
    struct Seen {
        bool midRestore = false, panelHidden = false, busyShown = false, closed = true;
    } seen;
    // Called as the restore's first step sets its busy text; the timer then runs between two
    // steps of the restore.
    class MidRestoreFeedback : public ScriptedFeedback {
      public:
        using ScriptedFeedback::ScriptedFeedback;
        std::function<void()> onFirstBusyText;
        void setBusyText(const QString& t) override {
            ScriptedFeedback::setBusyText(t);
            if (t == QStringLiteral("処理中..") && onFirstBusyText) {
                onFirstBusyText();
                // Cleared after the call, so later steps with the same text do not start the timer
                // again.
                onFirstBusyText = nullptr;
            }
        }
    };
    // Built here rather than by start(), because the feedback has to be the class above. The
    // window takes ownership of it; the fixture keeps only the plain pointer.
    window = std::make_unique<TForm1>(QString(), [&](QWidget* owner) {
        auto fb = std::make_unique<MidRestoreFeedback>(owner);
        feedback = fb.get();
        fb->onFirstBusyText = [&] {
            // The call comes from inside a restore step, so the probe is left to the event loop,
            // which runs it between two steps. With the window as its context it is dropped if the
            // window is gone.
            QTimer::singleShot(0, window.get(), [&] {
                seen.midRestore = !window->firstActivationDone();
                seen.panelHidden = !find<QWidget>("Tav_Panel")->isVisible();
                seen.busyShown = window->findChild<BusyBox*>()->isVisible();
                QTest::keyClick(window.get(), Qt::Key_F3);
                seen.closed = window->close();
            });
        };
        return fb;
    });
    // Connected before show(), which sets the first activation going.
    QSignalSpy finished(window.get(), &TForm1::firstActivationFinished);
    // The end is reported once the photo selection screen is on the screen.
    bool shownAtTheEnd = false;
    // Looked at inside the signal, because the close that was held back hides the window soon
    // afterwards.
    QObject::connect(window.get(), &TForm1::firstActivationFinished, window.get(), [&] {
        shownAtTheEnd = find<QWidget>("Tav_Panel")->isVisible() &&
                        find<QWidget>("imgFrame1")->isVisible() &&
                        window->screenMode() == smPhotoSelect;
    });
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->firstActivationDone(); }));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(shownAtTheEnd);
    EXPECT_TRUE(seen.midRestore);
    EXPECT_TRUE(seen.panelHidden);
    EXPECT_TRUE(seen.busyShown);
    EXPECT_FALSE(seen.closed);
    // The key press was dropped, not delivered late: the tool is still the selection.
    EXPECT_EQ(window->model().editor().toolMode(), kToolSelect);
    EXPECT_EQ(window->model().book().bookTypeName, QStringLiteral("Grand"));
    // The close asked for comes now, by the normal path: nothing is modified, so it goes ahead.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }));
    EXPECT_TRUE(feedback->messages.isEmpty()) << feedback->messages.join(u'|').toStdString();
}

TEST(StartUp, FreeSpaceWarningThreshold) {
    // Exactly 600000000 bytes still count as low; one byte more does not. The largest 64-bit value
    // guards against a signed comparison, in which it would be -1 and look low.
    const std::pair<std::uint64_t, bool> cases[] = {
        {0, true}, {599999999, true}, {600000000, true}, {600000001, false}, {~0ull, false}};
    for (const auto& [bytes, low] : cases) EXPECT_EQ(diskSpaceIsLow(bytes), low) << bytes;
}

TEST_F(ShellTest, DocumentOnTheCommandLineOpensAfterTheRestore) {
    const QString doc = base.path() + QStringLiteral("/grand.tvx");
    start();
    // A type that is neither the default nor the Petit left in the folder below, so the final
    // checks can only be met by the document.
    choose(QStringLiteral("Grand"));
    feedback->paths = {doc};
    ASSERT_TRUE(window->model().SaveFile());
    // Removes the work folder with the window, which is why it is made again for the second start.
    window.reset();

    // Work left by a crash is restored first, then replaced by the document, without asking.
    QDir().mkpath(workFolder());
    ASSERT_TRUE(writeBookTypeFile(workFolder(), QStringLiteral("Petit")));
    start(doc);
    EXPECT_EQ(window->model().book().bookTypeName, QStringLiteral("Grand"));
    EXPECT_EQ(readBookTypeFile(workFolder()), QStringLiteral("Grand"));
    EXPECT_EQ(find<QComboBox>("cmbVersion")->currentText(), QStringLiteral("Grand"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("タヴリオ ") + doc);
    EXPECT_EQ(window->screenMode(), smPhotoSelect);
    EXPECT_TRUE(feedback->messages.isEmpty()) << feedback->messages.join(u'|').toStdString();
}

TEST(PrinterProblem, NoPrinterAndOtherFailures) {
    MemoryPrinterLayer none;
    EXPECT_EQ(printerProblem(none), QStringLiteral("プリンタがインストールされていません"));
    MemoryPrinterLayer one;
    one.setPrinters({MemoryPrinterLayer::standardPrinter(QStringLiteral("PDF"), 300, true)});
    // An empty text means there is no problem, the same convention as printerCheck of the print
    // screen.
    EXPECT_EQ(printerProblem(one), QString());
}

// Information and warning boxes offer a single Yes; the plain box of showmess its OK.
TEST(FeedbackBoxes, ButtonsOfEachKindOfBox) {
    struct Case {
        // A pointer to the method to call, so the three kinds of box go through the same steps.
        void (WidgetFeedback::*show)(const QString&);
        QMessageBox::StandardButton only;
    };
    const Case cases[] = {{&WidgetFeedback::information, QMessageBox::Yes},
                          {&WidgetFeedback::warning, QMessageBox::Yes},
                          {&WidgetFeedback::showmess, QMessageBox::Ok}};
    for (const Case& c : cases) {
        WidgetFeedback fb(nullptr);
        QList<QAbstractButton*> buttons;
        QMessageBox::StandardButton seen = QMessageBox::NoButton;
        // Queued before the box opens, because showing it blocks in an event loop of its own; the
        // timer fires inside that loop and finds the box as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            buttons = box->buttons();
            // The kind is read while the box still exists. After it has closed only the number of
            // buttons is used, not the pointers.
            if (buttons.size() == 1) seen = box->standardButton(buttons.front());
            // Closes the box without pressing a button, which lets the blocked call return.
            box->done(0);
        });
        (fb.*c.show)(QStringLiteral("テスト"));
        EXPECT_EQ(buttons.size(), 1);
        EXPECT_EQ(seen, c.only);
    }
}

TEST(FileFilter, DialogFilterKeepsTheTextOnce) {
    // The text already ends with its pattern in brackets, so the pattern after the bar is not
    // added a second time.
    EXPECT_EQ(qtFileFilter(QStringLiteral("タヴリオファイル(*.tvx)|*.tvx")),
              QStringLiteral("タヴリオファイル(*.tvx)"));
    // Texts and patterns alternate between the bars. Here the texts lack their patterns, so these
    // are added in brackets, the semicolon between two patterns becomes a space, and the two
    // filters are joined by ";;" as Qt expects.
    EXPECT_EQ(qtFileFilter(QStringLiteral("画像|*.jpg;*.bmp|すべて|*")),
              QStringLiteral("画像(*.jpg;*.bmp);;すべて(*)"));
}

}  // namespace
}  // namespace tav
