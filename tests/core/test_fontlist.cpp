// Font lists: Japanese faces first, no "@" names, repeats once, names CP932 cannot hold left
// out, the vertical-capable faces from their "@" twins, and the desktop's own list with the
// Windows names of stored documents.
#include <QFontDatabase>

#include "edit/fontlist.h"
#include "render/fontmap.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Checks the ordering and filtering of font names on made-up lists, where the caller supplies the
// names and the test for Japanese faces, and then the lists built from the fonts of the running
// desktop. The made-up lists pin exact results; the desktop test can only check rules that hold
// for any set of fonts, and needs one known font to be installed.
TEST(FontListTest, JapaneseFirstSortedWithoutVerticalNamesOrRepeats) {
    const QStringList faces = {QStringLiteral("@IPAMincho"), QStringLiteral("zeta Sans"),
                               QStringLiteral("IPAMincho"),  QStringLiteral("Alpha"),
                               QStringLiteral("ＭＳ 明朝"),  QStringLiteral("@ＭＳ 明朝"),
                               QStringLiteral("ipamincho"),  QStringLiteral("Beta"),
                               QStringLiteral("나눔고딕"),   QStringLiteral("")};
    // The lower-case spelling counts as Japanese too, so its absence from the result comes from
    // dropping repeats regardless of case, with the first spelling kept. Ten names lose two with
    // "@", one repeat, the Hangul name and the empty one, leaving five.
    const QSet<QString> japanese = {QStringLiteral("IPAMincho"), QStringLiteral("ＭＳ 明朝"),
                                    QStringLiteral("ipamincho")};
    const QStringList list =
        orderFaceList(faces, [&](const QString& f) { return japanese.contains(f); });
    EXPECT_EQ(list, (QStringList{QStringLiteral("IPAMincho"), QStringLiteral("ＭＳ 明朝"),
                                 QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                 QStringLiteral("zeta Sans")}));
}

TEST(FontListTest, VerticalCapableFacesAreThoseWithATwin) {
    const QStringList faces = {QStringLiteral("IPAGothic"), QStringLiteral("@IPAGothic"),
                               QStringLiteral("DejaVu Sans"), QStringLiteral("@Orphan")};
    // The result holds plain names: DejaVu Sans lacks an "@" partner, and @Orphan has no plain
    // face to report.
    EXPECT_EQ(facesWithVerticalTwin(faces), QStringList{QStringLiteral("IPAGothic")});
}

TEST(FontListTest, DesktopListShowsMappedWindowsNamesAndNoVerticalFaces) {
    // The Windows name expected below is listed because this font stands in for it, so without the
    // font the test could not hold.
    if (!QFontDatabase::hasFamily(QStringLiteral("IPAPGothic")))
        GTEST_SKIP() << "needs fonts-ipafont";
    const QStringList list = FillFontList();
    EXPECT_TRUE(list.contains(QStringLiteral("ＭＳ Ｐゴシック")));
    EXPECT_TRUE(list.contains(QStringLiteral("IPAPGothic")));
    for (const QString& f : list) EXPECT_FALSE(f.startsWith(QLatin1Char('@'))) << f.toStdString();
    // Japanese faces come first: once a non-Japanese face appears, none follows.
    const QStringList japanese = japaneseFontFamilies(false);
    bool othersBegun = false;
    for (const QString& f : list) {
        const bool jp = japanese.contains(f);
        // The flag, once set, stays set. For Japanese, other, Japanese, the third face fails
        // because the second has set it.
        EXPECT_FALSE(othersBegun && jp) << f.toStdString();
        othersBegun = othersBegun || !jp;
    }
    const QStringList vertical = mojiFontList(false);
    EXPECT_TRUE(vertical.contains(QStringLiteral("ＭＳ Ｐゴシック")));
    for (const QString& f : vertical) EXPECT_TRUE(japanese.contains(f)) << f.toStdString();
    // With true the restriction to Japanese faces is lifted, and the result must equal the full
    // list in order as well as content.
    EXPECT_EQ(mojiFontList(true), list);
}

}  // namespace
}  // namespace tav::test
