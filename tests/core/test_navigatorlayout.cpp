// Page navigator geometry per book type, label numbering, side choice and photo strip cells.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "navigator/navigatorlayout.h"

namespace tav::test {
namespace {

// A stand-in for the label font: 6 pixels per character, 12 pixels high.
QSize fixedLabel(const QString& s) {
    return QSize(6 * int(s.size()), 12);
}

struct FrameCase {
    const char* type;
    int spreadWidth, firstWidth, lastWidth;
};

TEST(NavigatorLayoutTest, FrameWidthsPerBookType) {
    const FrameCase cases[] = {
        {"Basic", 62, 31, 32},        {"ピクノート M", 62, 31, 32}, {"Grand", 70, 35, 36},
        {"ピクノート L", 70, 35, 36}, {"ピクノート S", 42, 21, 21}, {"Petit", 62, 31, 32},
    };
    for (const auto& c : cases) {
        const NavigatorLayout L = layoutNavigator(QString::fromUtf8(c.type), fixedLabel);
        EXPECT_EQ(L.frames[5].rect.width(), c.spreadWidth) << c.type;
        EXPECT_EQ(L.frames[1].rect.width(), c.firstWidth) << c.type;
        EXPECT_EQ(L.frames[1].rect.left(), 37) << c.type;
        EXPECT_EQ(L.frames[16].rect.width(), c.lastWidth) << c.type;
        // The last frame keeps the left edge of a full spread frame.
        EXPECT_EQ(L.frames[16].rect.left(), 37 - c.spreadWidth / 2) << c.type;
        // Thumbnails of the half pages keep the full spread width.
        EXPECT_EQ(L.thumbnails[1].rect.width(), c.spreadWidth - 2) << c.type;
        EXPECT_EQ(L.pageCount, 17);
    }
}

TEST(NavigatorLayoutTest, BasicCoverRowAndScrollRange) {
    const NavigatorLayout L = layoutNavigator(QStringLiteral("Basic"), fixedLabel);
    EXPECT_EQ(L.frames[0].rect, QRect(37 - 61 / 2, 3, 61, 44));
    EXPECT_EQ(L.thumbnails[0].rect, QRect(37 - 59 / 2, 4, 59, 42));
    EXPECT_EQ(L.frames[2].rect.height(), 36);
    // (h + 17) * r + (ch - h) + 3 with h = 34, ch = 42.
    EXPECT_EQ(L.frames[2].rect.top(), 51 * 2 + 8 + 3);
    EXPECT_EQ(L.thumbnails[2].rect.top(), 51 * 2 + 8 + 4);
    EXPECT_EQ(L.scrollRange, 878);
    EXPECT_TRUE(L.frames[0].shown);
    EXPECT_EQ(L.firstPage, 0);
    EXPECT_EQ(L.firstLabel, 0);
    EXPECT_DOUBLE_EQ(L.navScale, 0.023);
}

TEST(NavigatorLayoutTest, LabelsSitUnderTheirPageIndex) {
    const NavigatorLayout L = layoutNavigator(QStringLiteral("Basic"), fixedLabel);
    EXPECT_EQ(L.labels[0].text, QStringLiteral(" 表紙 "));
    EXPECT_EQ(L.labels[8].text, QStringLiteral(" 8 "));
    EXPECT_EQ(L.labels[30].text, QStringLiteral(" 30 "));
    // Cover label centred; even labels on the left half (22), odd on the right (52).
    EXPECT_EQ(L.labels[0].rect.left(), 37 - 24 / 2);
    EXPECT_EQ(L.labels[8].rect.left(), 22 - 18 / 2);
    EXPECT_EQ(L.labels[9].rect.left(), 52 - 18 / 2);
    // Labels 8 and 9 share the row of page index 5, just under its frame.
    EXPECT_EQ(L.labels[8].rect.top(), 51 * 6 + 8 - 6 - 5);
    EXPECT_EQ(L.labels[9].rect.top(), L.labels[8].rect.top());
    EXPECT_GT(L.labels[8].rect.top(), L.frames[5].rect.bottom() - 12);
    for (const auto& lab : L.labels) EXPECT_TRUE(lab.shown);
}

TEST(NavigatorLayoutTest, PetitHasNoCoverRowAndShiftedNumbers) {
    const NavigatorLayout L = layoutNavigator(QStringLiteral("Petit"), fixedLabel);
    EXPECT_FALSE(L.frames[0].shown);
    EXPECT_FALSE(L.thumbnails[0].shown);
    EXPECT_FALSE(L.labels[0].shown);
    EXPECT_EQ(L.labels[1].text, QStringLiteral("表紙"));
    EXPECT_EQ(L.labels[2].text, QStringLiteral(" 1 "));
    EXPECT_EQ(L.labels[30].text, QStringLiteral(" 29 "));
    // Everything moves up by the cover height (ch = h = 31): page index 1 becomes the first row.
    EXPECT_EQ(L.frames[1].rect.top(), (31 + 17) * 1 + 0 - 31 + 3);
    EXPECT_EQ(L.firstPage, 1);
    EXPECT_EQ(L.firstLabel, 1);
}

TEST(NavigatorLayoutTest, UnknownTypeShowsNothing) {
    const NavigatorLayout L = layoutNavigator(QStringLiteral("Nope"), fixedLabel);
    for (const auto& f : L.frames) EXPECT_FALSE(f.shown);
    for (const auto& lab : L.labels) EXPECT_FALSE(lab.shown);
}

TEST(NavigatorLayoutTest, PieceNamesInCreationOrder) {
    const char* frames[] = {"Shape0", "Shape2", "Shape4", "Shape5", "Shape1", "Shape3", "Shape6"};
    for (int r = 0; r < 7; ++r) EXPECT_EQ(navigatorFrameName(r), QLatin1String(frames[r]));
    EXPECT_EQ(navigatorFrameName(16), QStringLiteral("Shape16"));
    EXPECT_EQ(navigatorThumbnailName(0), QStringLiteral("Image1"));
    EXPECT_EQ(navigatorThumbnailName(16), QStringLiteral("Image17"));
    EXPECT_EQ(navigatorLabelName(0), QStringLiteral("Label10"));
    EXPECT_EQ(navigatorLabelName(30), QStringLiteral("Label40"));
}

TEST(NavigatorLayoutTest, ActiveLabelAndClickedSide) {
    struct Case {
        int page, x, width, side, label;
    };
    const Case cases[] = {
        {0, 50, 59, 0, 0},    // cover: no side
        {1, 0, 60, 2, 1},     // page index 1 is always the right-hand page 1
        {5, 10, 60, 1, 8},    // left half of index 5: page 8
        {5, 30, 60, 2, 9},    // right half: page 9
        {16, 55, 60, 1, 30},  // the last index is always the left-hand page 30
    };
    for (const auto& c : cases) {
        const int side = sideFromNavigatorClick(c.page, c.x, c.width);
        EXPECT_EQ(side, c.side) << c.page << "," << c.x;
        EXPECT_EQ(whatPageNo(c.page, side), c.label) << c.page << "," << c.x;
    }
    EXPECT_EQ(sideFromNavigatorClick(5, 10, 60, 17, false), 0);
    EXPECT_EQ(whatPageNo(5, 2, false), 5);
}

TEST(NavigatorLayoutTest, ClickLoadsPageOnlyWhenNeeded) {
    EXPECT_TRUE(navigatorClickLoadsPage(5, 1, 6, 1, false));
    EXPECT_FALSE(navigatorClickLoadsPage(5, 1, 5, 2, false));  // side alone: highlight only
    EXPECT_TRUE(navigatorClickLoadsPage(5, 1, 5, 2, true));    // print screen reloads
    EXPECT_FALSE(navigatorClickLoadsPage(5, 2, 5, 2, true));
}

TEST(NavigatorLayoutTest, PhotoCellPictureAndDragRow) {
    const CellRect cell{0, 0, 89, 98};
    EXPECT_EQ(photoCellPictureRect(cell, 400, 300), (CellRect{5, 19, 84, 79}));
    // Portrait: the height less 5 above and 15 below, centred on x = 44.5.
    const CellRect p = photoCellPictureRect(cell, 300, 400);
    EXPECT_EQ(p.y0, 5);
    EXPECT_EQ(p.y1, 83);
    EXPECT_EQ(p.x0 + p.x1, 89);
    EXPECT_EQ(photoCellPictureRect(cell, 0, 300), CellRect{});
    // y = 300 with the strip scrolled to row 2 lands on row 5.
    EXPECT_EQ(photoStripRowAt(300, 2, 10), 5);
    EXPECT_EQ(photoStripRowAt(300, 2, 5), -1);
    EXPECT_EQ(photoStripRowAt(0, 2, 10), -1);
}

TEST(NavigatorLayoutTest, PageCaptionsFromTheLabelsOfEachRow) {
    struct Case {
        const char* type;
        int page;
        const char* caption;
    };
    const Case cases[] = {
        {"Basic", 0, "表紙"},      {"Basic", 1, "1ページ"},   {"Basic", 5, "8-9ページ"},
        {"Basic", 16, "30ページ"}, {"Petit", 0, ""},          {"Petit", 1, "表紙"},
        {"Petit", 2, "1-2ページ"}, {"Petit", 16, "29ページ"},
    };
    for (const auto& c : cases) {
        const NavigatorLayout L = layoutNavigator(QString::fromUtf8(c.type), fixedLabel);
        EXPECT_EQ(navigatorPageCaption(L, c.page), QString::fromUtf8(c.caption))
            << c.type << " " << c.page;
    }
    EXPECT_EQ(navigatorPageCaption(layoutNavigator(QStringLiteral("Nope"), fixedLabel), 3),
              QString());
}

TEST(NavigatorLayoutTest, ThumbnailFileUnderscoreVariantWins) {
    struct Case {
        bool plain, underscore;
        const char* expected;  // file name, or "" for none
    };
    const Case cases[] = {
        {false, false, ""},
        {true, false, "t3.bmp"},
        {false, true, "t3_.bmp"},
        {true, true, "t3_.bmp"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (auto [want, name] :
             {std::pair{c.plain, "t3.bmp"}, std::pair{c.underscore, "t3_.bmp"}}) {
            QFile file(dir.filePath(QLatin1String(name)));
            if (want) {
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
        const QString expected = *c.expected ? dir.filePath(QLatin1String(c.expected)) : QString();
        EXPECT_EQ(photoThumbnailPath(dir.path(), 3), expected) << c.plain << c.underscore;
        EXPECT_EQ(photoThumbnailPath(dir.path(), 4), QString());
    }
}

}  // namespace
}  // namespace tav::test
