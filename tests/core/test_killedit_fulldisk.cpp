// A full disk while the page being edited is saved: the page change refuses and says so, the
// edits stay in memory, and the page store keeps the page as it was last saved, so a kill
// right after still finds it whole. The disk is made full for this process through its file
// size limit (RLIMIT_FSIZE): a write past the limit fails as one on a full disk does.
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>

#include "store/pagejournal.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

class FullDiskTest : public ModelTest {
  protected:
    // Runs op with every write past `limit` bytes of a file failing (EFBIG, no signal).
    template <typename Op>
    static void withFullDisk(rlim_t limit, Op op) {
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit full = old;
        full.rlim_cur = limit;
        void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        op();
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, previous);
    }
};

TEST_F(FullDiskTest, PageChangeOnAFullDiskKeepsTheLastSavedPage) {
    f->switchToPage(2, kSideKeep, TForm2::kDiscardPage);
    TItemStatus photo = makeItem(kPhoto, 0, 0, 300, 200);
    photo.imageNo = 1;
    f->list().items.push_back(makeItem(kText, -400, 0, 100, 35));
    f->list().items.push_back(photo);
    f->pages().cache.setPicture(1, solidImage(64, 48, qRgb(200, 0, 0)));
    f->pages().cache.setThumbnail(1, solidImage(16, 12, qRgb(200, 0, 0)));
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    const QByteArray items = readFile(workPath(QStringLiteral("2/tav.dat")));
    const QByteArray picture = readFile(workPath(QStringLiteral("2/1.bmp")));
    ASSERT_FALSE(items.isEmpty());
    ASSERT_FALSE(picture.isEmpty());

    // Edits: one item more, another picture for the photo.
    f->list().items.push_back(makeItem(kRectangle, 300, 0, 50, 50));
    f->pages().cache.setPicture(1, solidImage(80, 60, qRgb(0, 0, 200)));
    withFullDisk(16, [&] { EXPECT_FALSE(f->switchToPage(3, kSideKeep)); });
    EXPECT_TRUE(fb.shown(kMsgPageNotSaved));
    EXPECT_EQ(f->book().currentPage, 2);
    EXPECT_EQ(f->list().High(), 3) << "the edits are still there";
    EXPECT_EQ(readFile(workPath(QStringLiteral("2/tav.dat"))), items);
    EXPECT_EQ(readFile(workPath(QStringLiteral("2/1.bmp"))), picture);
    EXPECT_EQ(QDir(workPath(QStringLiteral("2")))
                  .entryList(
                      {QStringLiteral("*.part"), QStringLiteral("*") + QLatin1String(kStagedSuffix),
                       QLatin1String(kPageJournal)},
                      QDir::Files),
              QStringList());

    // With room again the same page change saves the edits and moves on.
    f->switchToPage(3, kSideKeep);  // false: page 3 was never saved, it is empty
    EXPECT_EQ(f->book().currentPage, 3);
    EXPECT_NE(readFile(workPath(QStringLiteral("2/tav.dat"))), items);
    ASSERT_TRUE(f->switchToPage(2, kSideKeep, TForm2::kDiscardPage));
    EXPECT_EQ(f->list().High(), 3);
    EXPECT_EQ(f->pages().cache.picture(1).size(), QSize(80, 60));
}

}  // namespace
}  // namespace tav::test
