// Book types: table lookups, page sizes per page index, code conversions and rescaling.
#include "book/booktype.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Each test starts from a fresh model with a book of its own, so changes to the page index or type
// name do not carry over.
class BookTest : public ModelTest {};

TEST_F(BookTest, PageSizeFollowsPageIndex) {
    // The page size is worked out by setTavType from the current page index, so it has to be
    // called again after each change of the index. Page 0 has a wide size of its own; page 5 has
    // the square one.
    f->book().currentPage = 0;
    f->book().setTavType();
    EXPECT_EQ(f->book().pageWidth, 2570);
    EXPECT_EQ(f->book().pageHeight, 1820);
    f->book().currentPage = 5;
    f->book().setTavType();
    EXPECT_EQ(f->book().pageWidth, 1480);
    EXPECT_EQ(f->book().pageHeight, 1480);
}

TEST_F(BookTest, SpreadPredicates) {
    for (int p = 0; p < 17; ++p) {
        f->book().currentPage = p;
        EXPECT_EQ(f->book().isDouble(), p >= 1) << p;
        // The loop covers the indices 0 to 16: index 0 is the only one that is not a double page,
        // and 16 the only one reported as the last.
        EXPECT_EQ(f->book().isDblPMax(), p == 16) << p;
    }
}

TEST_F(BookTest, CodesRoundTripAndUnknownCodeKeepsType) {
    for (const auto& t : kBookTypes) {
        // Codes are padded with spaces to a fixed 16 characters, so a comparison must include the
        // trailing blanks.
        EXPECT_EQ(QString::fromLatin1(t.code).size(), 16);
        f->book().bookCodeFromType(QString::fromUtf8(t.name));
        EXPECT_EQ(f->book().documentTypeCode, QLatin1String(t.code));
        // Puts a known name in place, so that the check below sees what bookTypeFromCode wrote and
        // not a leftover.
        f->book().bookTypeName = QStringLiteral("Basic");
        f->book().bookTypeFromCode(QLatin1String(t.code));
        EXPECT_EQ(f->book().bookTypeName, QString::fromUtf8(t.name));
    }
    f->book().bookTypeName = QStringLiteral("Extra");
    f->book().bookTypeFromCode(QStringLiteral("TavUnknown      "));
    EXPECT_EQ(f->book().bookTypeName, QStringLiteral("Extra"));
    f->book().bookCodeFromType(QStringLiteral("Extra"));
    // An unknown name leaves the code of the last known one, here that of Extra.
    f->book().bookCodeFromType(QStringLiteral("Nope"));
    EXPECT_EQ(f->book().documentTypeCode, QLatin1String("TavExtra        "));
}

TEST_F(BookTest, RescaleMultipliesGeometryByWidthRatio) {
    TItemStatus t = makeItem(kText, 100, -37, 301, 35);
    f->list().items.push_back(t);
    f->list().items[0].width = 74;  // the scratch slot is rescaled too
    ASSERT_TRUE(f->rescaleItems(QStringLiteral("Basic"), QStringLiteral("Grand")));
    // The ratio is 101/74, so a width of 74 becomes exactly 101, while -37 lands on the half
    // -50.5. The expected values therefore go through the same Round.
    const double r = 2020.0 / 1480.0;
    EXPECT_EQ(f->list().items[1].centerX, Round(100 * r));
    EXPECT_EQ(f->list().items[1].centerY, Round(-37 * r));
    EXPECT_EQ(f->list().items[1].width, Round(301 * r));
    EXPECT_EQ(f->list().items[1].fontSize, Round(35 * r));
    EXPECT_EQ(f->list().items[1].linePitch, Round(53 * r));
    EXPECT_EQ(f->list().items[0].width, Round(74 * r));

    const auto before = f->list().items;
    // Unchanged items mean a ratio of 1 between these two types; the call still reports success.
    ASSERT_TRUE(f->rescaleItems(QStringLiteral("Grand"), QStringLiteral("ピクノート L")));
    EXPECT_EQ(f->list().items, before);
}

TEST_F(BookTest, RescaleThatWouldOverflowChangesNothing) {
    // 2000000000 times 1.36 is about 2.73 billion, beyond a 32-bit int. The small fields would
    // fit, yet they must stay unscaled as well.
    f->list().items.push_back(makeItem(kRectangle, 10, 10, 2000000000, 5));
    const auto before = f->list().items;
    EXPECT_FALSE(f->rescaleItems(QStringLiteral("Basic"), QStringLiteral("Grand")));
    EXPECT_EQ(f->list().items, before);
}

TEST(Rounding, HalvesGoToEven) {
    EXPECT_EQ(Round(1.5), 2);
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(-1.5), -2);
    EXPECT_EQ(Round(-0.5), 0);
    EXPECT_EQ(pointsToUnits(10), 35);
    // With a point of 25.4/72 mm and a unit of 0.1 mm, 15 points are 52.9 units, hence 53.
    EXPECT_EQ(pointsToUnits(15), 53);
    EXPECT_EQ(unitsToPoints(35), 10);
    // 2.5 mm goes down to 2 and 3.5 mm up to 4, both to the even neighbour.
    EXPECT_EQ(unitsToMm(25), 2);
    EXPECT_EQ(unitsToMm(35), 4);
}

}  // namespace
}  // namespace tav::test

namespace tav::test {
namespace {

TEST(DiskFree, MissingFolderCountsItsVolumeAndEmptyPathIsZero) {
    QTemporaryDir tmp;
    EXPECT_EQ(diskFreeBytes(QString()), 0u);
    const std::uint64_t here = diskFreeBytes(tmp.path());
    EXPECT_GT(here, 0u);
    // Neither folder of this path exists, so the answer has to come from a parent that does. It is
    // not compared with the first value because free space can change between the calls.
    const std::uint64_t missing = diskFreeBytes(tmp.path() + QStringLiteral("/Desktop/none"));
    EXPECT_GT(missing, 0u);
}

}  // namespace
}  // namespace tav::test
