// Text layout: line cutting, full-width conversion, the turning helpers, box sizing and the
// pixels of horizontal and vertical Japanese writing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "document/itemstatus.h"
#include "render/fontmap.h"
#include "render/textlayout.h"
#include "render/verticalshaper.h"

namespace tav::test {
namespace {

constexpr double kPi = std::numbers::pi;

// Bounding box of the dark pixels of img within `area` (whole image when empty).
QRect inkBox(const QImage& img, QRect area = QRect()) {
    if (area.isNull()) area = img.rect();
    area &= img.rect();
    QRect r;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < 160) r |= QRect(x, y, 1, 1);
    return r;
}

QImage whiteImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// One line drawn straight through the shaper.
QImage drawOneLine(const QString& font, bool vertical, const QString& text, double cell,
                   QPointF ref, double angle = 0, QSize size = QSize(300, 400)) {
    QImage img = whiteImage(size.width(), size.height());
    QPainter p(&img);
    TextShaper::instance().drawLine(p, font, vertical, text, cell, ref, angle, Qt::black);
    return img;
}

TItemStatus textItem(const QString& font, const QString& text) {
    TItemStatus it;
    it.kind = kText;
    it.fontName = font;
    it.text = text;
    it.fontSize = 35;
    it.linePitch = 53;
    it.height = 35;
    it.lineCount = 1;
    it.color = 0;
    return it;
}

// ---- line cutting ------------------------------------------------------------------------

TEST(GetWriteText, CutsAtTheDelimiter) {
    struct Case {
        const char* rest;
        const char* line;
        const char* after;
    } cases[] = {
        {"ab\r\ncd", "ab", "cd"}, {"\r\nx", "", "x"},         {"abc", "abc", ""},
        {"a\r\n", "a", ""},       {"a\rb\nc", "a\rb\nc", ""},
    };
    const QString crlf = QStringLiteral("\r\n");
    for (const Case& c : cases) {
        QString rest = QString::fromUtf8(c.rest);
        QString line = QStringLiteral("junk");
        GetWriteText(rest, crlf, line);
        EXPECT_EQ(line, QString::fromUtf8(c.line)) << c.rest;
        EXPECT_EQ(rest, QString::fromUtf8(c.after)) << c.rest;
    }
}

TEST(SplitTextLines, BreaksBetweenAndAtTheEnd) {
    EXPECT_EQ(splitTextLines(QStringLiteral("春\r\n\r\n夏")),
              QStringList({QStringLiteral("春"), QString(), QStringLiteral("夏")}));
    EXPECT_EQ(splitTextLines(QStringLiteral("春\r\n")), QStringList({QStringLiteral("春")}));
    EXPECT_TRUE(splitTextLines(QString()).isEmpty());
    EXPECT_EQ(splitTextLines(QStringLiteral("\r\n")), QStringList({QString()}));
}

TEST(ENumToJNum, ReplacesTheSixtyTwoAlphanumerics) {
    EXPECT_EQ(ENumToJNum(QStringLiteral("2024年 Spring-z")),
              QStringLiteral("２０２４年 Ｓｐｒｉｎｇ-ｚ"));
    const QString half =
        QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString full = ENumToJNum(half);
    ASSERT_EQ(full.size(), 62);
    for (int i = 0; i < 62; ++i) EXPECT_EQ(full.at(i).unicode(), half.at(i).unicode() + 0xFEE0);
    // Everything else passes: space, punctuation, accented and full-width letters, kana.
    const QString others = QStringLiteral(" !-.~éÅＡ１あ\r\n");
    EXPECT_EQ(ENumToJNum(others), others);
}

// ---- turning helpers ---------------------------------------------------------------------

TEST(RotatePoint, RoundsHalvesToEven) {
    struct Case {
        double x, y, cx, cy, a;
        QPoint expected;
    } cases[] = {
        {2.5, 0.5, 0, 0, 0, {2, 0}},      {3.5, -0.5, 0, 0, 0, {4, 0}},
        {10, 0, 0, 0, kPi / 2, {0, -10}},  // counter-clockwise on a y-down screen
        {10, 0, 0, 0, -kPi / 2, {0, 10}}, {15, 20, 10, 20, kPi, {5, 20}},
        {0, 0, 10, 10, kPi / 2, {0, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotatePoint(c.x, c.y, c.cx, c.cy, c.a), c.expected)
            << c.x << "," << c.y << " a=" << c.a;
}

TEST(BoxCorners, OrderScaleOriginAndRounding) {
    // 3 × 3 about (0, 0): ±1.5 rounds to ±2.
    auto q = BoxCorners(3, 3, 0, 0, 0, 1.0, 0, 0);
    EXPECT_EQ(q[0], QPoint(-2, -2));
    EXPECT_EQ(q[1], QPoint(2, -2));
    EXPECT_EQ(q[2], QPoint(-2, 2));
    EXPECT_EQ(q[3], QPoint(2, 2));
    // Scale and origin: centre (20 × 0.5 + 100, −10 × 0.5 + 50) = (110, 45), half sizes 2.5, 1.
    q = BoxCorners(10, 4, 20, -10, 0, 0.5, 100, 50);
    EXPECT_EQ(q[0], QPoint(108, 44));  // 107.5 → 108
    EXPECT_EQ(q[1], QPoint(112, 44));  // 112.5 → 112
    EXPECT_EQ(q[2], QPoint(108, 46));
    EXPECT_EQ(q[3], QPoint(112, 46));
    // A quarter turn: the top-left corner of a 40 × 20 box goes to the bottom-left.
    q = BoxCorners(40, 20, 0, 0, kPi / 2, 1.0, 100, 100);
    EXPECT_EQ(q[0], QPoint(90, 120));
    EXPECT_EQ(q[1], QPoint(90, 80));
    EXPECT_EQ(q[2], QPoint(110, 120));
    EXPECT_EQ(q[3], QPoint(110, 80));
}

// ---- box sizing --------------------------------------------------------------------------

TEST(TextLayout, ThreeLinesGetTheirAcrossExtent) {
    // A new text item (size 35, spacing 53) given three lines: 35 + 2 × 53 = 141 units.
    for (const QString& font :
         {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("@ＭＳ Ｐゴシック")}) {
        TItemStatus it = textItem(font, QStringLiteral("一行目\r\n二行目です\r\n三"));
        if (it.isVertical()) std::swap(it.width, it.height);
        QImage img = whiteImage(400, 300);
        QPainter p(&img);
        TextTargetGeometry screen{10.0 / 46, 10.0 / 46, 200, 150};
        EXPECT_EQ(LayoutAndDrawText(p, screen, it), TextDrawing::Letters);
        p.end();
        const int widest = Round(TextShaper::instance().lineExtent(
            font, it.isVertical(), QStringLiteral("二行目です"), 35));
        EXPECT_EQ(it.lineCount, 3);
        EXPECT_EQ(it.isVertical() ? it.width : it.height, 141) << font.toStdString();
        EXPECT_EQ(it.isVertical() ? it.height : it.width, widest) << font.toStdString();
        EXPECT_GT(widest, 4 * 30);
        EXPECT_EQ(it.centerX, 0);
        EXPECT_EQ(it.centerY, 0);
        EXPECT_TRUE(inkBox(img).isValid());
    }
}

TEST(TextLayout, EmptyLinesCountAndTrailingBreakDoesNot) {
    TItemStatus it =
        textItem(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("春\r\n\r\n夏\r\n"));
    QImage img = whiteImage(200, 200);
    QPainter p(&img);
    LayoutAndDrawText(p, TextTargetGeometry{1, 1, 100, 100}, it);
    EXPECT_EQ(it.lineCount, 3);
    EXPECT_EQ(it.height, 35 + 2 * 53);
}

TEST(TextLayout, FirstDrawingUsesTheOldLineCount) {
    // Scale 1: units are pixels. Three lines, stored count 1: the block starts at the centre
    // line; once the count is 3 it is centred on the item.
    TItemStatus it = textItem(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("国\r\n国\r\n国"));
    it.fontSize = 40;
    it.linePitch = 50;
    it.centerY = 0;
    TextTargetGeometry t{1, 1, 150, 200};
    QImage first = whiteImage(300, 400);
    {
        QPainter p(&first);
        LayoutAndDrawText(p, t, it);
    }
    ASSERT_EQ(it.lineCount, 3);
    QImage second = whiteImage(300, 400);
    {
        QPainter p(&second);
        LayoutAndDrawText(p, t, it);
    }
    const QRect a = inkBox(first), b = inkBox(second);
    // First: top line's cell at 200 − 20; second: shifted up by 2 × (20 + 5) = 50.
    EXPECT_NEAR(a.top() - b.top(), 50, 1);
    EXPECT_NEAR((b.top() + b.bottom()) / 2.0, 200, 4);
    EXPECT_EQ(it.height, 40 + 2 * 50);
}

TEST(TextLayout, AlignmentWithinTheWidestLine) {
    // Horizontal: head 0 (left), centre 4, tail 1 (right); the short line moves.
    const QString text = QStringLiteral("国国国国\r\n国");
    int lefts[3];
    const int aligns[3] = {0, 4, 1};
    for (int k = 0; k < 3; ++k) {
        TItemStatus it = textItem(QStringLiteral("ＭＳ ゴシック"), text);
        it.fontSize = 40;
        it.linePitch = 40;
        it.lineCount = 2;
        it.align = aligns[k];
        QImage img = whiteImage(400, 300);
        QPainter p(&img);
        LayoutAndDrawText(p, TextTargetGeometry{1, 1, 200, 150}, it);
        p.end();
        lefts[k] = inkBox(img, QRect(0, 150, 400, 40)).left();  // second line only
    }
    const double em = TextShaper::instance().lineExtent(QStringLiteral("ＭＳ ゴシック"), false,
                                                        QStringLiteral("国"), 40);
    EXPECT_NEAR(lefts[1] - lefts[0], 1.5 * em, 2);
    EXPECT_NEAR(lefts[2] - lefts[0], 3 * em, 2);
}

// ---- thumbnails --------------------------------------------------------------------------

TEST(TextLayout, BelowTwoPixelsDrawsGreyBarsAndKeepsTheItem) {
    // Navigator-like scale: a 35-unit cell is 0.7 → 1 pixel.
    TItemStatus it = textItem(QStringLiteral("ＭＳ Ｐゴシック"),
                              QStringLiteral("新しい文字新しい文字\r\n二行目"));
    it.width = 1234;
    it.lineCount = 2;
    it.centerX = 30;
    it.centerY = -40;
    const TItemStatus before = it;
    const double s = 0.02;
    TextTargetGeometry nav{s, s, 100, 100};
    QImage img = whiteImage(200, 200);
    QPainter p(&img);
    EXPECT_EQ(LayoutAndDrawText(p, nav, it), TextDrawing::Bars);
    p.end();
    EXPECT_EQ(it, before);

    // The bars: first line's box made even, one bar per line, cell-high, stacked downwards.
    const int widest = Round(TextShaper::instance().lineExtent(
        it.fontName, false, QStringLiteral("新しい文字新しい文字"), 35));
    const int shift = 1 * (17 + 9);
    const int W = nav.ToPxX(widest), H = nav.ToPxY(35);
    const double top = 100 + nav.ToPxY(-40 - shift) - H / 2.0;
    const double left = 100 + nav.ToPxX(30) - W / 2.0;
    auto even = [](double v) {
        int r = Round(v);
        return r % 2 ? r + 1 : r;
    };
    const int A = even(left), T = even(top), We = even(W), He = even(H);
    ASSERT_EQ(He, 2);
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    EXPECT_EQ(img.pixel(A, T), grey);
    EXPECT_EQ(img.pixel(A + We - 1, T + 2 * He - 1), grey);
    EXPECT_EQ(img.pixel(A - 1, T), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(A, T - 1), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(A + We, T), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(A, T + 2 * He), qRgb(255, 255, 255));
    EXPECT_EQ(inkBox(img), QRect(A, T, We, 2 * He));
}

TEST(TextLayout, VerticalBarsRunLeftwardsInsideTheBox) {
    TItemStatus it =
        textItem(QStringLiteral("@ＭＳ Ｐゴシック"),
                 QStringLiteral("新しい文字新しい文字新しい文字新しい文字\r\n二行目\r\n三"));
    it.lineCount = 3;
    const TItemStatus before = it;
    TextTargetGeometry nav{0.02, 0.02, 100, 100};
    QImage img = whiteImage(200, 200);
    QPainter p(&img);
    EXPECT_EQ(LayoutAndDrawText(p, nav, it), TextDrawing::Bars);
    p.end();
    EXPECT_EQ(it, before);
    const QRect ink = inkBox(img);
    ASSERT_TRUE(ink.isValid());
    EXPECT_EQ(ink.width(), 3 * 2);  // three columns of 2 pixels
    EXPECT_GT(ink.height(), ink.width());
    EXPECT_NEAR(ink.center().x(), 100, 2);
}

// ---- horizontal writing ------------------------------------------------------------------

TEST(HorizontalText, CellHeightIsAscentPlusDescent) {
    // IPAMincho: ascent 1802 + descent 455 font units per 2048 em, so a 100-pixel cell
    // draws a 90.7-pixel em; the kanji sits inside the cell below its top.
    const QString font = QStringLiteral("ＭＳ 明朝");
    EXPECT_NEAR(TextShaper::instance().pixelSizeForCell(font, 100), 100.0 * 2048 / 2257, 0.01);
    QImage img = drawOneLine(font, false, QStringLiteral("国"), 100, QPointF(50, 50));
    const QRect ink = inkBox(img);
    EXPECT_GE(ink.top(), 50);
    EXPECT_LE(ink.bottom(), 150);
    EXPECT_NEAR(ink.height(), 80, 10);
    EXPECT_NEAR(TextShaper::instance().lineExtent(font, false, QStringLiteral("国国"), 100),
                2 * 100.0 * 2048 / 2257, 0.01);
}

TEST(HorizontalText, TurnedCounterClockwise) {
    const QString font = QStringLiteral("ＭＳ ゴシック");
    QImage img = drawOneLine(font, false, QStringLiteral("国国国国"), 40, QPointF(100, 300), 90);
    const QRect ink = inkBox(img);
    // The line runs upwards from the reference point, its cell to the right of it.
    EXPECT_GT(ink.height(), 3 * ink.width());
    EXPECT_LE(ink.bottom(), 300);
    EXPECT_GE(ink.left(), 100);
}

TEST(HorizontalText, MissingCharactersComeFromAJapaneseFace) {
    const auto pieces = TextShaper::instance().inspectLine(QStringLiteral("DejaVu Sans"), false,
                                                           QStringLiteral("Abcあい"));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].family, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(pieces[0].charCount, 3);
    EXPECT_TRUE(isJapaneseFamily(pieces[1].family)) << pieces[1].family.toStdString();
    for (unsigned g : pieces[1].glyphs) EXPECT_NE(g, 0u);
}

// Large glyphs are drawn in pieces that lie apart; every pixel must be what drawing each run
// whole gives: glyphs that touch or overlap (combining marks, overlay strokes through their
// base, kerned pairs, dashes, a column's turned Latin), turned lines, and lines that run off
// the image.
TEST(LargeText, PiecesDrawTheSamePixelsAsWholeRuns) {
    struct Case {
        const char* font;
        bool vertical;
        const char* text;
        double cell, angle;
        QPointF ref;
    };
    const Case cases[] = {
        {"ＭＳ 明朝", false, "春の旅行、京都へ。", 80, 0, {5, 20}},
        {"ＭＳ Ｐゴシック", false, "AVAWATo e\u0301\u0308 fi", 150, 0, {-60, 40}},
        {"ＭＳ Ｐゴシック", false, "a\u0336b\u0338o\u0335x\u0332", 150, 0, {10, 40}},
        {"ＭＳ 明朝", false, "a\u0336b\u0338o\u0335x\u0332", 150, 0, {10, 40}},
        {"ＭＳ Ｐゴシック", false, "――……〜ー国国", 120, 12, {10, 300}},
        {"@ＭＳ 明朝", true, "縦書き「ちょっと」、Abc。", 90, 0, {250, -40}},
        {"@ＭＳ ゴシック", true, "キャンプ――…ＡＢ", 110, 7, {200, 10}},
        {"ＭＳ 明朝", false, "大きな字", 420, -5, {-100, -50}},
    };
    TextShaper& shaper = TextShaper::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString font = QString::fromUtf8(c.font), text = QString::fromUtf8(c.text);
        shaper.setDrawInPieces(false);
        const QImage whole = drawOneLine(font, c.vertical, text, c.cell, c.ref, c.angle);
        shaper.setDrawInPieces(true);
        const QImage pieces = drawOneLine(font, c.vertical, text, c.cell, c.ref, c.angle);
        ASSERT_FALSE(inkBox(whole).isEmpty());
        EXPECT_TRUE(pieces == whole);
    }
}

// ---- vertical writing --------------------------------------------------------------------

class VerticalText : public ::testing::TestWithParam<const char*> {
  protected:
    QString font() const { return QLatin1Char('@') + QString::fromUtf8(GetParam()); }
    // The em of the face for a cell of `cell` pixels (the advance of a full-width kana).
    double em(double cell) const {
        return TextShaper::instance().lineExtent(font(), true, QStringLiteral("国"), cell);
    }
};

TEST_P(VerticalText, ColumnRunsDownFromTheTopRight) {
    QImage img = drawOneLine(font(), true, QStringLiteral("国国国"), 60, QPointF(200, 20));
    const QRect ink = inkBox(img);
    EXPECT_LE(ink.right(), 200);
    EXPECT_GE(ink.left(), 140);
    EXPECT_GE(ink.top(), 20);
    EXPECT_GT(ink.height(), 2 * em(60));
    EXPECT_LT(ink.width(), em(60));
}

TEST_P(VerticalText, FullStopSitsInTheUpperRightOfItsCell) {
    for (const QString& stop : {QStringLiteral("。"), QStringLiteral("、")}) {
        const double cell = 80, e = em(cell);
        QImage img = drawOneLine(font(), true, QStringLiteral("国") + stop, cell, QPointF(200, 20));
        const double axis = 200 - cell / 2;
        const QRect ink = inkBox(img, QRect(100, int(20 + e + 1), 150, 200));
        ASSERT_TRUE(ink.isValid()) << stop.toStdString();
        EXPECT_GE(ink.left(), axis - 1) << stop.toStdString();
        EXPECT_LE(ink.bottom(), 20 + e + e / 2 + 1) << stop.toStdString();
        // Horizontal writing puts it low and left: the vertical form really moved it.
        QImage h = drawOneLine(font().mid(1), false, stop, cell, QPointF(20, 20));
        const QRect hi = inkBox(h);
        EXPECT_LT(hi.left(), 20 + e / 2);
        EXPECT_GT(hi.top(), 20 + e / 3);
    }
}

TEST_P(VerticalText, LongVowelMarkStandsAlongTheColumn) {
    for (const QString& mark :
         {QStringLiteral("ー"), QStringLiteral("〜"), QStringLiteral("―"), QStringLiteral("…")}) {
        QImage v = drawOneLine(font(), true, mark, 80, QPointF(200, 20));
        QImage h = drawOneLine(font().mid(1), false, mark, 80, QPointF(20, 20));
        const QRect vi = inkBox(v), hi = inkBox(h);
        ASSERT_TRUE(vi.isValid() && hi.isValid()) << mark.toStdString();
        EXPECT_GT(vi.height(), 2 * vi.width()) << mark.toStdString();
        EXPECT_GT(hi.width(), 2 * hi.height()) << mark.toStdString();
        // Centred on the column.
        EXPECT_NEAR(vi.center().x(), 200 - 40, 8) << mark.toStdString();
    }
}

TEST_P(VerticalText, BracketsTurnToOpenDownwards) {
    // 「 in horizontal writing: stroke down on the left; in vertical writing: across the top
    // and down on the right.
    QImage v = drawOneLine(font(), true, QStringLiteral("「"), 80, QPointF(200, 20));
    const QRect vi = inkBox(v);
    ASSERT_TRUE(vi.isValid());
    const QRect topRow = inkBox(v, QRect(vi.left(), vi.top(), vi.width(), 3));
    EXPECT_GT(topRow.width(), vi.width() * 3 / 4);
    const QRect bottomRow = inkBox(v, QRect(vi.left(), vi.bottom() - 2, vi.width(), 3));
    EXPECT_GT(bottomRow.left(), vi.left() + vi.width() / 2);
    // （ turns too: wider than tall in a column.
    const QRect paren =
        inkBox(drawOneLine(font(), true, QStringLiteral("（"), 80, QPointF(200, 20)));
    EXPECT_GT(paren.width(), paren.height());
}

TEST_P(VerticalText, SmallKanaMoveUpAndRight) {
    const double cell = 80, e = em(cell);
    for (const auto& pair : {std::pair{QStringLiteral("っ"), QStringLiteral("つ")},
                             std::pair{QStringLiteral("ャ"), QStringLiteral("ヤ")}}) {
        const QRect small = inkBox(drawOneLine(font(), true, pair.first, cell, QPointF(200, 20)));
        const QRect h = inkBox(drawOneLine(font().mid(1), false, pair.first, cell,
                                           QPointF(200 - cell / 2 - e / 2, 20)));
        ASSERT_TRUE(small.isValid() && h.isValid());
        // Vertical setting puts the small kana nearer the top-right than horizontal does.
        EXPECT_GT(small.center().x(), h.center().x()) << pair.first.toStdString();
        EXPECT_LT(small.center().y(), h.center().y()) << pair.first.toStdString();
    }
}

TEST_P(VerticalText, HalfWidthLetterIsTurnedClockwise) {
    // "L" upright is taller than wide with its foot at the bottom right; turned a quarter
    // clockwise it lies across the column with the foot hanging down at the left.
    const QRect v = inkBox(drawOneLine(font(), true, QStringLiteral("L"), 80, QPointF(200, 20)));
    const QRect h =
        inkBox(drawOneLine(font().mid(1), false, QStringLiteral("L"), 80, QPointF(20, 20)));
    ASSERT_TRUE(v.isValid() && h.isValid());
    EXPECT_GT(h.height(), h.width());
    EXPECT_NEAR(v.width(), h.height(), 2);
    EXPECT_NEAR(v.height(), h.width(), 2);
    const auto pieces = TextShaper::instance().inspectLine(font(), true, QStringLiteral("国L-"));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].setting, GlyphSetting::Rotated);
    EXPECT_EQ(pieces[1].charCount, 2);
}

TEST_P(VerticalText, VertFormsComeFromTheFace) {
    // Brackets, the long vowel mark, commas and small kana take the face's vertical glyphs.
    const QString text = QStringLiteral("「ー、。っ」");
    const auto pieces = TextShaper::instance().inspectLine(font(), true, text);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].setting, GlyphSetting::Upright);
    ASSERT_EQ(pieces[0].glyphs.size(), size_t(text.size()));
    for (size_t k = 0; k < pieces[0].glyphs.size(); ++k)
        EXPECT_NE(pieces[0].glyphs[k], pieces[0].nominal[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Faces, VerticalText,
                         ::testing::Values("ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック",
                                           "Noto Sans CJK JP"));

TEST(VerticalText, ColonTurnsWhenTheFaceHasNoVerticalForm) {
    // IPA faces have no vertical colon: it is turned, Japanese style.
    const auto pieces = TextShaper::instance().inspectLine(QStringLiteral("@ＭＳ 明朝"), true,
                                                           QStringLiteral("国：国"));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1].setting, GlyphSetting::Rotated);
}

TEST(VerticalText, ItemColumnsRunRightToLeft) {
    // Two lines: the first (three characters) on the right, the second (one) on its left.
    TItemStatus it = textItem(QStringLiteral("@ＭＳ ゴシック"), QStringLiteral("国国国\r\n国"));
    it.fontSize = 40;
    it.linePitch = 60;
    it.lineCount = 2;
    QImage img = whiteImage(400, 400);
    QPainter p(&img);
    LayoutAndDrawText(p, TextTargetGeometry{1, 1, 200, 200}, it);
    p.end();
    EXPECT_EQ(it.width, 40 + 60);
    const QRect right = inkBox(img, QRect(200, 0, 200, 400));
    const QRect left = inkBox(img, QRect(0, 0, 200, 400));
    ASSERT_TRUE(right.isValid() && left.isValid());
    // Right column: centre at 200 + 30; left column 60 further left.
    EXPECT_NEAR(right.center().x(), 230, 3);
    EXPECT_NEAR(left.center().x(), 170, 3);
    EXPECT_GT(right.height(), 2 * left.height());
    EXPECT_NEAR(right.top(), left.top(), 2);  // head alignment: both start at the top
}

TEST(VerticalText, HalfWidthDigitsComeOutFullWidth) {
    // A year in half-width digits is drawn exactly as the full-width one.
    auto render = [](const QString& text, TItemStatus* out = nullptr) {
        TItemStatus it = textItem(QStringLiteral("@ＭＳ 明朝"), text);
        it.fontSize = 40;
        QImage img = whiteImage(200, 300);
        QPainter p(&img);
        LayoutAndDrawText(p, TextTargetGeometry{1, 1, 100, 150}, it);
        p.end();
        if (out) *out = it;
        return img;
    };
    TItemStatus half, full;
    const QImage a = render(QStringLiteral("2024年"), &half);
    const QImage b = render(QStringLiteral("２０２４年"), &full);
    EXPECT_EQ(a, b);
    EXPECT_EQ(half.height, full.height);
    // Full-width digits stand upright, one em each.
    const double e = TextShaper::instance().lineExtent(QStringLiteral("@ＭＳ 明朝"), true,
                                                       QStringLiteral("国"), 40);
    EXPECT_EQ(half.height, Round(5 * e));
    // A half-width space stays half-width (turned, its own advance).
    TItemStatus spaced;
    render(QStringLiteral("年 年"), &spaced);
    EXPECT_LT(spaced.height, Round(3 * e));
    EXPECT_GT(spaced.height, Round(2 * e));
}

TEST(VerticalText, TurnedColumnFollowsTheAngle) {
    // A column turned 90° counter-clockwise runs from left to right, its width below the
    // reference point (what was its right edge is now its top).
    QImage img = drawOneLine(QStringLiteral("@ＭＳ ゴシック"), true, QStringLiteral("国国国国"), 40,
                             QPointF(50, 100), 90);
    const QRect ink = inkBox(img);
    EXPECT_GT(ink.width(), 3 * ink.height());
    EXPECT_GE(ink.left(), 50);
    EXPECT_GE(ink.top(), 100);
    EXPECT_LE(ink.bottom(), 140);
}

TEST(FixedBox, PrintUsesTheStoredBox) {
    // The stored box of a three-line vertical item: width 141, so the cell is 141 − 2 × 53.
    TItemStatus it = textItem(QStringLiteral("@ＭＳ ゴシック"), QStringLiteral("国\r\n国\r\n国"));
    it.width = 141;
    it.height = 300;
    it.lineCount = 3;
    const TItemStatus before = it;
    QImage img = whiteImage(400, 400);
    QPainter p(&img);
    DrawTextFixedBox(p, TextTargetGeometry{1, 1, 200, 200}, it);
    p.end();
    EXPECT_EQ(it, before);
    const QRect ink = inkBox(img);
    ASSERT_TRUE(ink.isValid());
    // Columns from the right edge 200 + 70.5 − 0... leftwards over 141 pixels.
    EXPECT_LE(ink.right(), 200 + 71);
    EXPECT_GE(ink.left(), 200 - 71);
    EXPECT_GT(ink.width(), 141 - 20);
    EXPECT_GE(ink.top(), 200 - 150);
}

}  // namespace
}  // namespace tav::test
