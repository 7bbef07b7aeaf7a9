// The page navigator as the user meets it: rebuild per book type, clicks on either half of a
// spread, the highlight, the print screen's reload, clicks during a page change, the keyboard
// and the accessible names.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <stdexcept>
#include <vector>

#include "navigator/navigatorframe.h"
#include "navigator/navigatorstyle.h"
#include "shell/cachedtextlabel.h"

namespace tav::test {
namespace {

// The host as a few fields: it records what the navigator asks for.
struct FakeHost : NavigatorHost {
    QString type = QStringLiteral("Basic");
    int page = 0, side = 0;
    bool print = false, running = false, throwInPageChange = false, saveFails = false;
    int begun = 0, ended = 0, pressed = 0, finishedWith = -1;
    std::vector<std::pair<int, int>> pageChanges;  // (page, side) of every goToPage
    std::vector<std::pair<int, QSize>> thumbnailsAsked;

    QString bookTypeName() const override { return type; }
    int currentPage() const override { return page; }
    int pageSide() const override { return side; }
    void setPageSide(int s) override { side = s; }
    bool onPrintScreen() const override { return print; }
    bool pageChangeRunning() const override { return running; }
    void thumbnailPressed() override { ++pressed; }
    void beginPageClick() override { ++begun; }
    void endPageClick() override { ++ended; }
    bool goToPage(int p, int s) override {
        pageChanges.emplace_back(p, s);
        if (throwInPageChange) throw std::runtime_error("disk full");
        if (saveFails) return false;
        page = p;
        return true;
    }
    // Page index r is drawn in a colour of its own, with one black pixel at the top left.
    QImage pageThumbnail(int r, QSize size) override {
        thumbnailsAsked.emplace_back(r, size);
        QImage image(size, QImage::Format_RGB32);
        image.fill(pageColour(r));
        image.setPixel(0, 0, qRgb(0, 0, 0));
        return image;
    }
    void rebuildFinished(int p) override {
        finishedWith = p;
        page = p;
    }
    static QRgb pageColour(int r) { return qRgb(10 * r, 200, 100); }
};

class NavigatorWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        nav = std::make_unique<NavigatorFrame>(host);
        nav->resize(nav->width(), 600);
        nav->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(nav.get()));
        nav->RebuildNavigator();
    }

    // A click at x on the thumbnail of page index r (scrolled into view first).
    void clickThumbnail(int r, int x) {
        NavigatorThumbnail* t = nav->thumbnail(r);
        ASSERT_NE(t, nullptr);
        nav->scrollBox()->ensureWidgetVisible(t);
        QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(x, t->height() / 2));
    }
    std::vector<int> highlighted() const {
        std::vector<int> on;
        for (int n = 0; n < kNavigatorLabelCount; ++n)
            if (nav->isHighlighted(n)) on.push_back(n);
        return on;
    }

    FakeHost host;
    std::unique_ptr<NavigatorFrame> nav;
};

TEST_F(NavigatorWidgetTest, RebuildShowsEveryThumbnailAtItsPlaceAndOneToOne) {
    ASSERT_EQ(host.thumbnailsAsked.size(), 17u);
    const NavigatorLayout& L = nav->layout();
    for (int r = 0; r < 17; ++r) {
        EXPECT_EQ(host.thumbnailsAsked[r].first, r);
        auto* t = nav->findChild<NavigatorThumbnail*>(navigatorThumbnailName(r));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->tag, r);
        EXPECT_EQ(t->geometry(), L.thumbnails[r].rect) << r;
        EXPECT_EQ(host.thumbnailsAsked[r].second, t->size()) << r;
        // Drawn 1:1: the black corner pixel stays one pixel, its neighbour has the page colour.
        const QImage shot = t->grab().toImage();
        EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0)) << r;
        EXPECT_EQ(shot.pixel(1, 1), FakeHost::pageColour(r)) << r;
    }
    EXPECT_EQ(nav->findChild<QWidget*>(QStringLiteral("Shape0"))->geometry(), L.frames[0].rect);
    EXPECT_EQ(nav->findChild<QWidget*>(QStringLiteral("Shape1"))->geometry(), L.frames[4].rect);
    EXPECT_EQ(nav->findChild<QLabel*>(QStringLiteral("Label18"))->text(), QStringLiteral(" 8 "));
    EXPECT_EQ(host.finishedWith, 0);
    EXPECT_EQ(highlighted(), std::vector<int>{0});
    // The scroll box: vertical only, 76 pixels of client width, content as high as the range.
    QScrollArea* sb6 = nav->scrollBox();
    EXPECT_EQ(sb6->objectName(), QStringLiteral("SB6"));
    EXPECT_EQ(sb6->viewport()->width(), 76);
    EXPECT_EQ(sb6->widget()->height(), 878);
    EXPECT_FALSE(sb6->horizontalScrollBar()->isVisible());
}

TEST_F(NavigatorWidgetTest, HalvesOfASpreadOnTheDesignAndThePrintScreen) {
    struct Case {
        bool print;
        std::vector<std::pair<int, int>> changes;  // after left half, then right half
    };
    const Case cases[] = {
        {false, {{5, 1}}},         // the side alone moves only the highlight
        {true, {{5, 1}, {5, 2}}},  // the print screen shows one half: it reloads
    };
    for (const Case& c : cases) {
        host.print = c.print;
        nav->RebuildNavigator();
        host.pageChanges.clear();
        clickThumbnail(5, 10);
        EXPECT_EQ(host.page, 5);
        EXPECT_EQ(host.side, 1);
        EXPECT_EQ(highlighted(), std::vector<int>{8});
        clickThumbnail(5, nav->thumbnail(5)->width() - 10);
        EXPECT_EQ(host.side, 2);
        EXPECT_EQ(highlighted(), std::vector<int>{9});
        EXPECT_EQ(host.pageChanges, c.changes) << "print " << c.print;
        EXPECT_EQ(host.begun, host.ended);
    }
    EXPECT_EQ(nav->navClickX(), nav->thumbnail(5)->width() - 10);
    EXPECT_GT(host.pressed, 0);
}

TEST_F(NavigatorWidgetTest, EveryClickLeavesExactlyTheActiveHalfHighlighted) {
    struct Click {
        int page;
        bool rightHalf;
        int side, label;
    };
    const Click clicks[] = {
        {16, true, 1, 30},  // the last index has no right-hand page: label 30, never 31
        {1, false, 2, 1},   // page index 1 has no left-hand page
        {15, true, 2, 29}, {0, true, 0, 0},  // the cover has no side
        {2, false, 1, 2},
    };
    for (const Click& c : clicks) {
        clickThumbnail(c.page, c.rightHalf ? nav->thumbnail(c.page)->width() - 3 : 3);
        EXPECT_EQ(host.page, c.page);
        EXPECT_EQ(host.side, c.side) << c.page;
        EXPECT_EQ(highlighted(), std::vector<int>{c.label}) << c.page;
    }
}

TEST_F(NavigatorWidgetTest, ClickWhileAPageChangeRunsIsIgnored) {
    host.running = true;
    clickThumbnail(5, 10);
    EXPECT_TRUE(host.pageChanges.empty());
    EXPECT_EQ(host.begun, 0);
    EXPECT_EQ(host.page, 0);
    EXPECT_EQ(highlighted(), std::vector<int>{0});
}

TEST_F(NavigatorWidgetTest, FailedPageChangeStillRestoresTheEndState) {
    host.throwInPageChange = true;
    clickThumbnail(3, 10);
    EXPECT_EQ(host.pageChanges.size(), 1u);
    EXPECT_EQ(host.begun, 1);
    EXPECT_EQ(host.ended, 1);
}

TEST_F(NavigatorWidgetTest, PageThatCannotBeSavedStaysCurrentWithItsHighlight) {
    clickThumbnail(5, 10);
    host.saveFails = true;
    clickThumbnail(7, 50);
    EXPECT_EQ(host.pageChanges.back(), (std::pair{7, 2}));
    EXPECT_EQ(host.page, 5);
    EXPECT_EQ(host.side, 1);
    EXPECT_EQ(highlighted(), std::vector<int>{8});
    EXPECT_EQ(host.begun, host.ended);
}

TEST_F(NavigatorWidgetTest, PetitHasNoCoverRowAndStartsOnPageIndexOne) {
    nav->SelectPageRect(8, true);
    host.type = QStringLiteral("Petit");
    host.thumbnailsAsked.clear();
    nav->RebuildNavigator();
    EXPECT_EQ(host.finishedWith, 1);
    EXPECT_EQ(highlighted(), std::vector<int>{1});
    EXPECT_FALSE(nav->findChild<QWidget*>(QStringLiteral("Image1"))->isVisibleTo(nav.get()));
    EXPECT_FALSE(nav->findChild<QWidget*>(QStringLiteral("Label10"))->isVisibleTo(nav.get()));
    EXPECT_EQ(nav->findChild<QLabel*>(QStringLiteral("Label11"))->text(), QStringLiteral("表紙"));
    EXPECT_EQ(host.thumbnailsAsked.size(), 16u);  // the hidden cover is not drawn
    // A label highlighted before the rebuild is grey on cream again, not white on cream.
    const auto* eight = nav->findChild<CachedTextLabel*>(QStringLiteral("Label18"));
    EXPECT_EQ(eight->textColour(), kNavGrey);
    EXPECT_EQ(eight->backgroundColour(), kNavCream);
    const auto* one = nav->findChild<CachedTextLabel*>(QStringLiteral("Label11"));
    EXPECT_EQ(one->textColour(), QColor(Qt::white));
    EXPECT_EQ(one->backgroundColour(), kNavBlue);
    // As the labels are painted: the background at the edge, and the letters' strongest ink
    // in the text's colour (the rest of their edges is blended with the background).
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b));
    };
    for (const auto& [label, text, background] :
         {std::tuple{eight, kNavGrey, kNavCream}, std::tuple{one, QColor(Qt::white), kNavBlue}}) {
        const QImage shown = const_cast<CachedTextLabel*>(label)->grab().toImage();
        EXPECT_EQ(shown.pixelColor(0, 0), background);
        QRgb ink = background.rgb();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (distance(shown.pixel(x, y), background.rgb()) > distance(ink, background.rgb()))
                    ink = shown.pixel(x, y);
        EXPECT_LE(distance(ink, text.rgb()), 48)
            << label->text().toStdString() << " " << std::hex << ink;
    }
}

TEST_F(NavigatorWidgetTest, KeyboardActsLikeAClickOnTheChosenHalf) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page, side, label;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 5, 1, 8},
        {Qt::Key_Space, Qt::ShiftModifier, 5, 2, 9},
        {Qt::Key_Space, Qt::NoModifier, 1, 2, 1},  // page index 1 is only a right-hand page
        {Qt::Key_Return, Qt::NoModifier, 0, 0, 0},
    };
    for (const Case& c : cases) {
        NavigatorThumbnail* t = nav->thumbnail(c.page);
        t->setFocus();
        QTest::keyClick(t, c.key, c.modifiers);
        EXPECT_EQ(host.page, c.page);
        EXPECT_EQ(host.side, c.side) << c.page;
        EXPECT_EQ(highlighted(), std::vector<int>{c.label}) << c.page;
    }
    // Reached by Tab, but a click leaves the focus where it was (the canvas keeps its keys).
    EXPECT_EQ(nav->thumbnail(5)->focusPolicy(), Qt::TabFocus);
}

TEST_F(NavigatorWidgetTest, ThumbnailsAreButtonsWithUniquePageNames) {
    QStringList names;
    for (int r = 0; r < 17; ++r) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(nav->thumbnail(r));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button);
        names << a->text(QAccessible::Name);
    }
    EXPECT_EQ(names[0], QStringLiteral("表紙"));
    EXPECT_EQ(names[5], QStringLiteral("8-9ページ"));
    EXPECT_EQ(names[16], QStringLiteral("30ページ"));
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 17);
    QAccessibleInterface* label =
        QAccessible::queryAccessibleInterface(nav->findChild<QLabel*>(QStringLiteral("Label10")));
    EXPECT_EQ(label->text(QAccessible::Description), QStringLiteral("選択中のページ番号"));
}

}  // namespace
}  // namespace tav::test
