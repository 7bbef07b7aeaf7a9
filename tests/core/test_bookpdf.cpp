// The print screen's PDF export of the whole book: written only when complete, the page being
// edited included, and the page the user was on current again afterwards, also on failure.
#include <QDir>
#include <QFile>

#include "print/bookpdf.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

class BookPdfTest : public ModelTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(f->workFolder()));
        f->book().bookTypeName = QStringLiteral("Basic");
        f->switchToPage(3, 1, TForm2::kDiscardPage);  // never stored: empty
        // Edited but not yet stored: the export must store it first.
        f->list().items = itemList({makeItem(kRectangle, -700, 0, 400, 300)});
    }
};

TEST_F(BookPdfTest, WritesEveryBookPageWithTheEditedPageAndComesBack) {
    const QString out = tmp.path() + QStringLiteral("/book.pdf");
    ASSERT_TRUE(exportBookPdf(*f, out, 30, fb));
    QFile pdf(out);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll().count("/MediaBox"), 31);
    EXPECT_EQ(f->book().currentPage, 3);
    EXPECT_EQ(f->book().pageSide, 1);
    EXPECT_EQ(f->list().items.size(), 2u);  // the edited item, stored and read back
    EXPECT_TRUE(fb.messages().isEmpty());
    EXPECT_EQ(fb.count("progressStep"), 31);
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_EQ(fb.hourglassDepth, 0);
}

TEST_F(BookPdfTest, UnwritablePlaceLeavesNoFileAndSaysSo) {
    const QString out = tmp.path() + QStringLiteral("/missing/book.pdf");
    EXPECT_FALSE(exportBookPdf(*f, out, 30, fb));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(fb.messages(), QStringList{kPdfExportFailedText});
    EXPECT_EQ(f->book().currentPage, 3);
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_EQ(fb.hourglassDepth, 0);
}

TEST_F(BookPdfTest, FailedWriteKeepsTheOldFile) {
    const QString out = tmp.path() + QStringLiteral("/book.pdf");
    ASSERT_TRUE(writeFile(out, "old"));
    // No resolution to draw at: nothing is written, the file under the name stays.
    EXPECT_FALSE(exportBookPdf(*f, out, 0, fb));
    EXPECT_EQ(readFile(out), QByteArray("old"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.pdf"});
}

}  // namespace
}  // namespace tav::test
