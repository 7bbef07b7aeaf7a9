// Windows face names mapped to installed Japanese faces, and the font enumeration with its
// vertical-writing twins.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>

#include "render/fontmap.h"
#include "render/textlayout.h"

namespace tav::test {
namespace {

// Each name is checked bare and with a leading '@', because the prefix must not change which
// family is found. The last check needs a substitution entry for the '@' name itself.
TEST(FontMap, WindowsNamesResolveToJapaneseFaces) {
    installFontSubstitutions();
    struct Case {
        const char* name;
        const char* family;
    } cases[] = {
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
        {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},
        {"ＭＳ 明朝", "IPAMincho"},        {"MS Mincho", "IPAMincho"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS PMincho", "IPAPMincho"},
        {"MS UI Gothic", "IPAPGothic"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString family = QString::fromUtf8(c.family);
        EXPECT_EQ(resolvedFamily(name), family) << c.name;
        EXPECT_EQ(resolvedFamily(QLatin1Char('@') + name), family) << c.name;
        // Qt itself draws the name in that face (not in a Latin default).
        EXPECT_EQ(QFontInfo(QFont(name)).family().toLower(), family.toLower()) << c.name;
        // value(0) gives an empty string when the name has no substitutes, so a missing entry
        // fails the comparison instead of indexing past the end. Case is ignored on both sides.
        EXPECT_EQ(QFont::substitutes(QLatin1Char('@') + name).value(0).toLower(), family.toLower())
            << c.name;
    }
}

TEST(FontMap, InstallingTwiceAddsNothing) {
    installFontSubstitutions();
    // Qt keeps substitutions for the whole process, so an earlier test may already have filled
    // this table; the comparison holds either way.
    const QStringList once = QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック"));
    installFontSubstitutions();
    EXPECT_EQ(QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック")), once);
    QStringList copy = once;
    // removeDuplicates returns how many entries it dropped, so 0 means no face is listed twice.
    EXPECT_EQ(copy.removeDuplicates(), 0);
    EXPECT_EQ(once.value(0).toLower(), QStringLiteral("ipapgothic"));
}

TEST(FontMap, FontNameKeepsItsDirectionMark) {
    // The leading '@' is dropped from the returned face, and a name without one comes back
    // unchanged.
    EXPECT_EQ(faceOfFontName(QStringLiteral("@ＭＳ 明朝")), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(faceOfFontName(QStringLiteral("ＭＳ 明朝")), QStringLiteral("ＭＳ 明朝"));
}

TEST(FontMap, JapaneseFamiliesComeWithTheirVerticalTwins) {
    const QStringList list = japaneseFontFamilies(true);
    for (const char* f : {"IPAGothic", "IPAMincho", "Noto Sans CJK JP", "ＭＳ Ｐゴシック"}) {
        const QString name = QString::fromUtf8(f);
        const int at = list.indexOf(name);
        // Stops here on a missing name: indexOf would give -1, and at + 1 would then test entry 0.
        ASSERT_GE(at, 0) << f;
        EXPECT_EQ(list.value(at + 1), QLatin1Char('@') + name) << f;
    }
    EXPECT_FALSE(list.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(QSet<QString>(list.begin(), list.end()).size(), list.size());
    const QStringList plain = japaneseFontFamilies(false);
    for (const QString& f : plain) EXPECT_FALSE(f.startsWith(QLatin1Char('@')));
    // Each plain name gains exactly one twin, so 6 plain names would make a list of 12.
    EXPECT_EQ(plain.size() * 2, list.size());
}

TEST(GetTrueType, SortedListPutsVerticalTwinsFirstWithoutRepeats) {
    QStringList list;
    GetTrueType(list, true, true);
    ASSERT_FALSE(list.isEmpty());
    // Ends up as the count of leading '@' names: for "@A", "@B", "A", "B", "C" it is 2.
    int firstPlain = 0;
    while (firstPlain < list.size() && list[firstPlain].startsWith(QLatin1Char('@'))) ++firstPlain;
    EXPECT_GT(firstPlain, 0);
    for (int i = firstPlain; i < list.size(); ++i)
        EXPECT_FALSE(list[i].startsWith(QLatin1Char('@')));
    for (int i = 1; i < list.size(); ++i) {
        // The two groups are sorted separately, so the pair across their boundary has no required
        // order.
        if (i == firstPlain) continue;
        // Strictly less also rules out repeats, even names that differ only in case.
        EXPECT_LT(list[i - 1].compare(list[i], Qt::CaseInsensitive), 0) << i;
    }
    // size() counts UTF-16 units, so "ＭＳ Ｐゴシック" counts as 8.
    for (const QString& f : list) EXPECT_LE(f.size(), 32);
    EXPECT_TRUE(list.contains(QStringLiteral("@IPAMincho")));
    EXPECT_TRUE(list.contains(QStringLiteral("ＭＳ Ｐゴシック")));
    EXPECT_TRUE(list.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_FALSE(list.contains(QStringLiteral("@DejaVu Sans")));
}

TEST(GetTrueType, OutlineFacesWithoutTwins) {
    QStringList all, outline, unsorted;
    GetTrueType(all, true, true);
    GetTrueType(outline, true, false);
    GetTrueType(unsorted, false, true);
    for (const QString& f : outline) EXPECT_FALSE(f.startsWith(QLatin1Char('@')));
    EXPECT_TRUE(outline.contains(QStringLiteral("IPAGothic")));
    // Strictly shorter, since dropping the twins must remove at least one name.
    EXPECT_LT(outline.size(), all.size());
    // The unsorted list keeps the enumeration order: each Japanese face before its twin.
    const int g = unsorted.indexOf(QStringLiteral("IPAGothic"));
    ASSERT_GE(g, 0);
    EXPECT_EQ(unsorted.value(g + 1), QStringLiteral("@IPAGothic"));
}

}  // namespace
}  // namespace tav::test
