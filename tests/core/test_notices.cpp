// Change notices: which operation tells the observers what, once, after it is complete.
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "edit/rotatetool.h"
#include "imaging/applyscale.h"
#include "imaging/bmp.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

using Lines = std::vector<std::string>;

// The fixture replaces the base class's model with one working in its own folder. The recorder
// belongs to this class but is subscribed by raw pointer to a model the base owns, so the two
// lifetimes must be kept apart by hand.
class NoticeTest : public ModelTest {
  protected:
    NoticeTest() { prepare(); }
    // Members of this class are destroyed before the base's f, so without this the model would
    // outlive the recorder it still points to.
    ~NoticeTest() override { f->removeObserver(&seen); }
    // A fresh model on a fresh work folder: page 5, right-hand side, one selected rectangle
    // with the selection buttons enabled, an unmodified document; the recorder subscribes last.
    void prepare() {
        // On the first call f can be the base's model, to which the recorder was never added, so
        // removal has to accept an observer that is not subscribed.
        if (f) f->removeObserver(&seen);
        work = std::make_unique<QTemporaryDir>();
        const QString folder = work->path() + QStringLiteral("/tav_backup_editor");
        QDir().mkpath(folder);
        f = std::make_unique<TForm2>(fb, folder);
        f->switchToPage(5, kSideRight, TForm2::kDiscardPage);
        TItemStatus rect = makeItem(kRectangle, 100, 100, 200, 100);
        rect.selected = true;
        f->list().items.push_back(rect);
        f->list().anySelected = true;
        // Brings the buttons in line with the selection now. That is why allSelect is later
        // expected to send no "toolbar" line, while notSelect sends one.
        f->editor().toolshow();
        f->document().modified = false;
        f->addObserver(&seen);
        // Empties the recorder, so lines left from an earlier case do not count for the next.
        seen.take();
    }
    // Owns the folder f works in; assigning a new one deletes the previous folder with its
    // contents.
    std::unique_ptr<QTemporaryDir> work;
    RecordingObserver seen;
};

TEST_F(NoticeTest, EachOperationSendsItsNoticesOnce) {
    const struct {
        const char* name;
        std::function<void(TForm2&)> op;
        // Exact lines in the order they arrive; an empty list means the operation must stay
        // silent, as when the tool chosen is already active or page 17 is asked for.
        Lines want;
    } cases[] = {
        {"addText",
         [](TForm2& m) { m.addText(0, 0, QStringLiteral("a")); },
         {"page 5 items selection", "toolbar", "document"}},
        {"addRect",
         [](TForm2& m) { m.addRect(0, 0, 40, 30, true); },
         {"page 5 items selection", "toolbar", "document"}},
        {"copyItems",
         [](TForm2& m) {
             // Both calls are recorded together, so the pair may produce only one set of notices.
             m.setCopyItems();
             m.copyItems();
         },
         {"page 5 items selection", "toolbar", "document"}},
        {"deleteItem",
         [](TForm2& m) { m.deleteItem(); },
         {"page 5 items pictures selection", "toolbar", "document"}},
        {"LFItem", [](TForm2& m) { m.LFItem(); }, {"page 5 items", "document"}},
        {"LBItem", [](TForm2& m) { m.LBItem(); }, {"page 5 items", "document"}},
        {"allSelect", [](TForm2& m) { m.allSelect(); }, {"page 5 selection"}},
        {"notSelect", [](TForm2& m) { m.notSelect(); }, {"page 5 selection", "toolbar"}},
        {"FontTateYoko", [](TForm2& m) { m.FontTateYoko(); }, {"page 5 items"}},
        {"rotate tool", [](TForm2& m) { m.setToolMode(kToolRotate); }, {"tool 6"}},
        {"same tool", [](TForm2& m) { m.setToolMode(kToolSelect); }, {}},
        {"back to select",
         [](TForm2& m) { m.backToSelectTool(); },
         {"page 5 selection", "toolbar"}},
        {"zoom in", [](TForm2& m) { m.ToolButton11Click(); }, {"page 5 look selection", "toolbar"}},
        {"ApplyScale", [](TForm2& m) { ApplyScale(m, 2.0, 2.0); }, {"page 5 items", "document"}},
        {"ApplyScale refused", [](TForm2& m) { ApplyScale(m, 1000.0, 1000.0); }, {"document"}},
        {"CommitRotation", [](TForm2& m) { CommitRotation(m); }, {"page 5 items"}},
        {"switch",
         [](TForm2& m) { m.switchToPage(6, kSideAuto); },
         {"current 5->6", "page 6 items pictures selection"}},
        {"switch outside", [](TForm2& m) { m.switchToPage(17, kSideAuto); }, {}},
        {"undo",
         [](TForm2& m) {
             m.mement(kUndoItems);  // an operation of its own: "document"
             // Adds the page and toolbar lines but no second "document" line.
             m.undo(kUndoItems);
         },
         {"document", "page 5 items pictures selection", "toolbar"}},
    };
    for (const auto& c : cases) {
        // Operations alter the model, deleteItem even removes the only rectangle, so each case
        // starts from a new one and the table order does not matter.
        prepare();
        c.op(*f);
        // Compares the whole list, so a repeated, additional or reordered notice fails as well as
        // a lacking one.
        EXPECT_EQ(seen.take(), c.want) << c.name;
    }
}

TEST_F(NoticeTest, PhotoListChangesAreToldOnce) {
    const QString bmp = tmp.path() + QStringLiteral("/p.bmp");
    ASSERT_TRUE(writeBmpFile(bmp, solidImage(32, 24, 0xFF336699)));
    ASSERT_TRUE(f->FileExtSub(bmp, 0));
    EXPECT_EQ(seen.take(), Lines{"photos"});
    f->infosLoad();
    // The previous take() emptied the recorder, so this line comes from infosLoad alone.
    EXPECT_EQ(seen.take(), Lines{"photos"});
    f->gaDelete();
    EXPECT_EQ(seen.take(), Lines{"photos"});
}

TEST_F(NoticeTest, OpeningADocumentTellsEveryPageOnceAndTheCaption) {
    // Kept outside the model's work folder, because opening a document from inside it is refused.
    const QString doc = tmp.path() + QStringLiteral("/d.tvx");
    ASSERT_EQ(f->writeDocument(doc), 0);
    ASSERT_TRUE(f->openDocument(doc).readThrough());
    const Lines got = seen.take();
    // The model was on page 5 and opening goes to page 0; the page change must be told before
    // anything else.
    EXPECT_EQ(got.front(), "current 5->0");
    for (int p = 0; p < kPageIndexCount; ++p)
        EXPECT_EQ(std::count(got.begin(), got.end(),
                             "page " + std::to_string(p) + " items pictures selection"),
                  1)
            << p;
    for (const char* once : {"document", "photos", "toolbar"})
        EXPECT_EQ(std::count(got.begin(), got.end(), once), 1) << once;
    // One page change, one line per page and the three single notices add up to the whole list, so
    // no other notice, including one from writeDocument, can slip in.
    EXPECT_EQ(got.size(), 1u + kPageIndexCount + 3u);
}

TEST_F(NoticeTest, AnObserverRemovedIsToldNothing) {
    f->removeObserver(&seen);
    // With the recorder subscribed this sends "page 5 selection", so an empty result shows the
    // removal worked.
    f->allSelect();
    EXPECT_TRUE(seen.take().empty());
}

}  // namespace
}  // namespace tav::test
