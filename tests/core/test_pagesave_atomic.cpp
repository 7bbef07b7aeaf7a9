// Page saves that an interruption never leaves half done: for each kind of edit the save is
// stopped at every one of its steps (as a kill would stop it, a write left half done) and made
// to fail at every step (as a full disk would), and the page folder must load, in a new model
// as after a restart, as exactly the page before the edit or exactly the page after it. A
// second test kills a real process saving in a loop at random moments.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "imaging/bmp.h"
#include "store/itemfile.h"
#include "store/pagejournal.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

constexpr int kPage = 5;

QImage picture(int n) {
    return solidImage(30 + n, 20, qRgb(25 * n, 200 - 10 * n, 7 * n));
}
QImage thumb(int n) {
    return solidImage(6, 4 + n, qRgb(200 - 10 * n, 25 * n, 3 * n));
}

// A page as a load gives it: the items (unselected) and the pictures of its slots as RGB32.
struct PageState {
    std::vector<TItemStatus> items;
    std::vector<QImage> pictures, thumbs;
    bool operator==(const PageState&) const = default;
};

PageState stateOf(const TForm2& f) {
    PageState s;
    for (int i = 1; i <= f.list().High(); ++i) {
        TItemStatus it = f.list().items[i];
        it.selected = false;
        s.items.push_back(it);
    }
    for (int n = 1; n <= kCacheSlots; ++n) {
        if (!f.pages().cache.picture(n).isNull())
            s.pictures.push_back(f.pages().cache.picture(n).convertToFormat(QImage::Format_RGB32));
        if (!f.pages().cache.thumbnail(n).isNull())
            s.thumbs.push_back(f.pages().cache.thumbnail(n).convertToFormat(QImage::Format_RGB32));
    }
    return s;
}

std::string describe(const PageState& s) {
    return std::to_string(s.items.size()) + " items, " + std::to_string(s.pictures.size()) +
           " pictures, " + std::to_string(s.thumbs.size()) + " thumbnails";
}

// The page as a new model (a program started again) loads it from the work folder.
PageState loadFresh(const QString& work) {
    RecordingFeedback fb;
    TForm2 g(fb, work);
    g.book().currentPage = kPage;
    g.PbfLoad(kPageFolder);
    return stateOf(g);
}

void addPhoto(TForm2& f, int n, int picNo) {
    TItemStatus it = makeItem(kPhoto, 100 * n, 10 * picNo, 300, 200);
    it.imageNo = n;
    it.photoNo = picNo;
    f.list().items.push_back(it);
    f.pages().cache.setPicture(n, picture(picNo));
    f.pages().cache.setThumbnail(n, thumb(picNo));
}

// Every plain file of a folder with its bytes, and "/" for each sub-folder.
QMap<QString, QByteArray> filesIn(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir d(folder);
    for (const QString& name :
         d.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        files.insert(name, QFileInfo(d.filePath(name)).isDir() ? QByteArray("/")
                                                               : readFile(d.filePath(name)));
    return files;
}

bool journalComplete(const QString& folder) {
    return readFile(folder + QLatin1Char('/') + QLatin1String(kPageJournal)).endsWith("end\n");
}
bool journalThere(const QString& folder) {
    return QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(kPageJournal));
}
// Whether anything of a save is left in the folder: its journal or a staged file.
bool saveLeftOver(const QString& folder) {
    return journalThere(folder) ||
           !QDir(folder)
                .entryList({QStringLiteral("*") + QLatin1String(kStagedSuffix)}, QDir::Files)
                .isEmpty();
}

// Runs op with the save's steps answered by fault.
template <typename Op>
void withFaults(std::function<SaveStepFault(int)> fault, Op op) {
    setPageSaveFaultHook(std::move(fault));
    op();
    setPageSaveFaultHook({});
}

// The pages before the edits: three or five photos and a text, saved and loaded again, so the
// store knows which files hold which pictures (what a page switch leaves).
void fivePhotos(TForm2& f) {
    for (int n = 1; n <= 5; ++n) addPhoto(f, n, n);
    f.list().items.push_back(makeItem(kText, -200, 50, 120, 35));
}
void threePhotos(TForm2& f) {
    for (int n = 1; n <= 3; ++n) addPhoto(f, n, n);
    f.list().items.push_back(makeItem(kRectangle, -300, -40, 80, 60));
}

struct EditCase {
    const char* name;
    void (*before)(TForm2&);
    void (*edit)(TForm2&);
};
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

const EditCase kEdits[] = {
    {"photo deleted from the middle", fivePhotos,
     [](TForm2& f) {
         f.list().items[3].selected = true;  // slots 4 and 5 move down
         f.deleteItem();
     }},
    {"photo replaced", fivePhotos,
     [](TForm2& f) {
         f.pages().cache.setPicture(2, picture(9));
         f.pages().cache.setThumbnail(2, thumb(9));
     }},
    {"items only", threePhotos,
     [](TForm2& f) {
         f.list().items[1].centerX += 40;
         f.list().items[4].centerY -= 20;
     }},
    {"photos added", threePhotos,
     [](TForm2& f) {
         addPhoto(f, 4, 7);
         addPhoto(f, 5, 8);
     }},
    {"all photos removed", fivePhotos,
     [](TForm2& f) {
         for (int i = f.list().High(); i >= 1; --i)
             if (f.list().items[i].kind == kPhoto) f.list().items.erase(f.list().items.begin() + i);
         f.pages().cache.clear();
     }},
};

// One run of an edit in a work folder of its own: the page before it saved and loaded, the
// edit made in memory; the save is left to the caller.
struct EditRun {
    QTemporaryDir tmp;
    RecordingFeedback fb;
    std::unique_ptr<TForm2> f;
    QString work, folder;

    bool ok = false;

    explicit EditRun(const EditCase& c) {
        work = tmp.path() + QStringLiteral("/tav_backup_editor");
        folder = work + QStringLiteral("/") + QString::number(kPage);
        QDir().mkpath(work);
        f = std::make_unique<TForm2>(fb, work);
        f->book().currentPage = kPage;
        c.before(*f);
        ok = f->PbfSave(kPageFolder);
        f->pages().cache.clear();
        ok = f->PbfLoad(kPageFolder) && ok;
        c.edit(*f);
    }
};

class PageSaveAtomic : public ::testing::TestWithParam<EditCase> {};

// The page before and after the edit as loaded after a save that ran through, and the number
// of steps that save took.
struct Reference {
    PageState before, after;
    int steps = 0;
};

Reference reference(const EditCase& c) {
    Reference r;
    EditRun run(c);
    EXPECT_TRUE(run.ok);
    r.before = loadFresh(run.work);
    withFaults(
        [&](int step) {
            r.steps = step + 1;
            return SaveStepFault::proceed;
        },
        [&] { EXPECT_TRUE(run.f->PbfSave(kPageFolder)); });
    r.after = loadFresh(run.work);
    EXPECT_FALSE(saveLeftOver(run.folder));
    return r;
}

TEST_P(PageSaveAtomic, AKillAtAnyStepLeavesThePageBeforeOrAfterTheEdit) {
    const EditCase& c = GetParam();
    const Reference ref = reference(c);
    ASSERT_NE(ref.before, ref.after);
    ASSERT_GT(ref.steps, 2);
    int old = 0, edited = 0;
    for (int stopAt = 0; stopAt < ref.steps; ++stopAt) {
        EditRun run(c);
        ASSERT_TRUE(run.ok);
        withFaults(
            [&](int step) { return step == stopAt ? SaveStepFault::stop : SaveStepFault::proceed; },
            [&] { EXPECT_FALSE(run.f->PbfSave(kPageFolder)) << stopAt; });
        const bool committed = journalComplete(run.folder);
        const PageState loaded = loadFresh(run.work);
        if (committed) {
            EXPECT_EQ(loaded, ref.after)
                << "stopped at step " << stopAt << ": " << describe(loaded);
        } else {
            EXPECT_TRUE(loaded == ref.before || loaded == ref.after)
                << "stopped at step " << stopAt << ": " << describe(loaded);
        }
        (loaded == ref.after ? edited : old) += 1;
        EXPECT_FALSE(saveLeftOver(run.folder)) << stopAt;
    }
    EXPECT_GT(old, 0);
    EXPECT_GT(edited, 0);
}

TEST_P(PageSaveAtomic, AFailingStepLeavesTheFolderAsItWasOrCompletesLater) {
    const EditCase& c = GetParam();
    const Reference ref = reference(c);
    int refused = 0;
    for (int failAt = 0; failAt < ref.steps; ++failAt) {
        EditRun run(c);
        ASSERT_TRUE(run.ok);
        const QMap<QString, QByteArray> before = filesIn(run.folder);
        bool saved = true;
        withFaults(
            [&](int step) { return step == failAt ? SaveStepFault::fail : SaveStepFault::proceed; },
            [&] { saved = run.f->PbfSave(kPageFolder); });
        if (!saved && !journalThere(run.folder)) {
            ++refused;
            EXPECT_EQ(filesIn(run.folder), before) << "failed at step " << failAt;
            EXPECT_EQ(loadFresh(run.work), ref.before) << "failed at step " << failAt;
        } else {
            EXPECT_EQ(loadFresh(run.work), ref.after) << "failed at step " << failAt;
        }
        // The model saves the edit once the disk lets it.
        EXPECT_TRUE(run.f->PbfSave(kPageFolder)) << failAt;
        EXPECT_EQ(loadFresh(run.work), ref.after) << "saved again after step " << failAt;
        EXPECT_FALSE(saveLeftOver(run.folder)) << failAt;
    }
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Edits, PageSaveAtomic, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (*p != ' ') name += *p;
                             return name;
                         });

class PageSaveJournal : public ModelTest {
  protected:
    PageSaveJournal() { f->book().currentPage = kPage; }
    QString folder() const { return workPath(QString::number(kPage)); }
};

TEST_F(PageSaveJournal, ASaveThatChangesNothingTakesNoStep) {
    fivePhotos(*f);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    int steps = 0;
    const auto count = [&](int) {
        ++steps;
        return SaveStepFault::proceed;
    };
    // Right after a save: the files put in place are known by their new stamps.
    withFaults(count, [&] { EXPECT_TRUE(f->PbfSave(kPageFolder)); });
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    withFaults(count, [&] {
        EXPECT_TRUE(f->PbfSave(kPageFolder));
        EXPECT_TRUE(f->PbfSave(kUndoAll));  // the load's snapshot holds all of it already
    });
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(saveLeftOver(folder()));
}

TEST_F(PageSaveJournal, AJournalLeftByAKillIsFinishedByTheStartUpRestore) {
    fivePhotos(*f);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    f->list().items[2].selected = true;  // the photo of slot 2
    f->deleteItem();
    const PageState edited = stateOf(*f);
    // Killed at the first step after the commit: nothing is in place yet.
    withFaults(
        [&](int) {
            return journalComplete(folder()) ? SaveStepFault::stop : SaveStepFault::proceed;
        },
        [&] { EXPECT_FALSE(f->PbfSave(kPageFolder)); });
    ASSERT_TRUE(journalComplete(folder()));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/5.bmp")));
    EXPECT_EQ(readBmpFile(folder() + QStringLiteral("/2.bmp")), picture(2));

    RecordingFeedback fb2;
    TForm2 g(fb2, f->workFolder());
    ASSERT_TRUE(g.rebuildFromWorkFolder());
    EXPECT_FALSE(saveLeftOver(folder()));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/5.bmp")));
    EXPECT_EQ(loadFresh(f->workFolder()), edited);
}

TEST_F(PageSaveJournal, TheDocumentPacksAPageWhoseSaveWasCutShortAsSaved) {
    threePhotos(*f);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    f->list().items[1].centerX = 777;
    withFaults(
        [&](int) {
            return journalComplete(folder()) ? SaveStepFault::stop : SaveStepFault::proceed;
        },
        [&] { EXPECT_FALSE(f->PbfSave(kPageFolder)); });
    const QString doc = tmp.filePath(QStringLiteral("book.tvx"));
    ASSERT_EQ(f->writeDocument(doc), 0);
    EXPECT_FALSE(saveLeftOver(folder()));
    const QByteArray packed = readFile(doc);
    EXPECT_TRUE(packed.contains(encodeItemFile(f->list().items, f->list().High())));
    EXPECT_FALSE(packed.contains("tav page save"));
}

TEST_F(PageSaveJournal, AJournalThatIsIncompleteOrNamesForeignFilesCommitsNothing) {
    threePhotos(*f);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    const QMap<QString, QByteArray> before = filesIn(folder());
    const QByteArray bogus = "BM not the picture";
    const QByteArray journals[] = {
        "tav page save 1\nmove 1.bmp\n",                     // cut short: no closing line
        "tav page save 1\nmove 1.bmp\nen",                   // cut short in the closing line
        "tav page save 1\nmove ../1.bmp\nend\n",             // a name leaving the folder
        "tav page save 1\nmove photo.jpg\nend\n",            // not a page folder file
        "tav page save 1\nmove 1.bmp\nremove 1.bmp\nend\n",  // moved and removed
        "tav page save 9\nmove 1.bmp\nend\n",                // a layout we do not know
    };
    for (const QByteArray& journal : journals) {
        ASSERT_TRUE(writeFile(folder() + QStringLiteral("/1.bmp.new"), bogus));
        ASSERT_TRUE(writeFile(folder() + QStringLiteral("/tav.journal"), journal));
        EXPECT_TRUE(settlePageFolder(folder()));
        EXPECT_EQ(filesIn(folder()), before) << journal.constData();
    }
    EXPECT_FALSE(settlePageFolder(folder()));  // nothing left to settle
}

TEST_F(PageSaveJournal, ACommittedJournalThatCannotBeFinishedIsKeptUntilItCan) {
    threePhotos(*f);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    // Committed: 1.bmp takes the staged picture. But something made 1.bmp a folder.
    ASSERT_TRUE(writeBmpFile(folder() + QStringLiteral("/1.bmp.new"), picture(9)));
    ASSERT_TRUE(
        writeFile(folder() + QStringLiteral("/tav.journal"), "tav page save 1\nmove 1.bmp\nend\n"));
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("/1.bmp")));
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/1.bmp/inside")));
    EXPECT_TRUE(settlePageFolder(folder()));
    EXPECT_TRUE(journalComplete(folder()));
    // A save there refuses and leaves the journal and what it stages alone.
    f->list().items[1].centerX += 5;
    EXPECT_FALSE(f->PbfSave(kPageFolder));
    EXPECT_TRUE(journalComplete(folder()));
    EXPECT_EQ(readBmpFile(folder() + QStringLiteral("/1.bmp.new")), picture(9));
    // Once the folder is out of the way, the next load finishes the save.
    ASSERT_TRUE(QDir(folder() + QStringLiteral("/1.bmp")).removeRecursively());
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    EXPECT_FALSE(saveLeftOver(folder()));
    EXPECT_EQ(f->pages().cache.picture(1).convertToFormat(QImage::Format_RGB32), picture(9));
}

TEST_F(PageSaveJournal, FolderFileNamesAreTheFixedSet) {
    for (const char* name : {"tav.dat", "1.bmp", "t1.bmp", "16.bmp", "t16.bmp", "0.bmp"})
        EXPECT_TRUE(isPageFolderFileName(name)) << name;
    for (const char* name : {"17.bmp", "t17.bmp", "01.bmp", "tt1.bmp", ".bmp", "t.bmp", "1.BMP",
                             "../1.bmp", "1.bmp/", "journal", "-1.bmp", "100.bmp", ""})
        EXPECT_FALSE(isPageFolderFileName(name)) << name;
}

// The real thing: a process saving the page in a loop, now one way, now the other, is killed
// at random moments; whatever it was doing, the page loads as one of the two.
TEST_F(PageSaveJournal, APageSavedInALoopSurvivesSigkillAtRandomMoments) {
    // Large enough that a kill often lands in the middle of writing a picture.
    auto big = [](int n) { return solidImage(300 + n, 200, qRgb(20 * n, 255 - 20 * n, 90)); };
    std::vector<TItemStatus> itemsA(1), itemsB(1);
    std::vector<QImage> picsA, picsB, thumbsA, thumbsB;
    for (int n = 1; n <= 5; ++n) {
        TItemStatus it = makeItem(kPhoto, 100 * n, 0, 300, 200);
        it.imageNo = static_cast<int>(picsA.size()) + 1;
        itemsA.push_back(it);
        picsA.push_back(big(n));
        thumbsA.push_back(thumb(n));
        if (n == 3) continue;  // B: the photo of slot 3 deleted, slots 4 and 5 moved down
        it.imageNo = static_cast<int>(picsB.size()) + 1;
        it.centerY = 50;
        itemsB.push_back(it);
        picsB.push_back(big(n));
        thumbsB.push_back(thumb(n));
    }
    itemsB.push_back(makeItem(kText, 0, 0, 100, 35));
    auto show = [&](TForm2& g, bool b) {
        g.list().items = b ? itemsB : itemsA;
        g.pages().cache.clear();
        const std::vector<QImage>& pics = b ? picsB : picsA;
        const std::vector<QImage>& thumbs = b ? thumbsB : thumbsA;
        for (std::size_t i = 0; i < pics.size(); ++i) {
            g.pages().cache.setPicture(static_cast<int>(i) + 1, pics[i]);
            g.pages().cache.setThumbnail(static_cast<int>(i) + 1, thumbs[i]);
        }
    };
    PageState a, b;
    {
        show(*f, true);
        ASSERT_TRUE(f->PbfSave(kPageFolder));
        b = loadFresh(f->workFolder());
        show(*f, false);
        ASSERT_TRUE(f->PbfSave(kPageFolder));
        a = loadFresh(f->workFolder());
    }
    ASSERT_NE(a, b);
    std::mt19937 random(20261221);
    int seenA = 0, seenB = 0, interrupted = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The saver: no test machinery here, only saves until it is killed. It starts with
            // an empty ledger, then hard-links and moves what its own saves wrote.
            RecordingFeedback cfb;
            TForm2 g(cfb, f->workFolder());
            g.book().currentPage = kPage;
            for (int i = 0; i < 100000; ++i) {
                show(g, i % 2 == 0);
                g.PbfSave(kPageFolder);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(500, 20000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended before it was killed";
        if (journalThere(workPath(QStringLiteral("5")))) ++interrupted;
        const PageState loaded = loadFresh(f->workFolder());
        ASSERT_TRUE(loaded == a || loaded == b) << "round " << round << ": " << describe(loaded);
        (loaded == a ? seenA : seenB) += 1;
    }
    EXPECT_GT(interrupted, 0) << "no kill landed in the middle of a save";
    EXPECT_GT(seenA, 0);
    EXPECT_GT(seenB, 0);
}

}  // namespace
}  // namespace tav::test
