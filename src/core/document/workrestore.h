#pragma once
// The rebuild of the editor from the work folder, cut into short steps so that a window can run
// it from its event loop, one step per turn, and stay responsive (the busy box painted) while a
// whole book is read back. The steps, in order:
//
//   begin     busy box "処理中..", page geometry of the book type in force, the work folder made
//   page p    page index p (0..16) loaded from its page folder; pageLoaded(p) follows, while p
//             is the current page (the navigator draws its thumbnail from it)
//   cover     page index 0 loaded again, so the cover is current at the end
//   photos    busy box "ページ処理中..", the photo list rebuilt from the photo store as
//             infosLoad does: the store scanned and the previews set decoding on worker
//             threads; the next steps wait for them (at most photoWaitMs each, so a window's
//             event loop turns meanwhile), then fill the list twenty photos at a time
//   end       the selection-dependent tool buttons disabled (toolmask), the busy box hidden
//
// The model's change notices are held for the whole rebuild and sent once, after the last
// step: no observer sees a half-restored book.

#include <functional>
#include <memory>

namespace tav {

class PhotoListLoad;
class TForm2;

class WorkFolderRestore {
  public:
    // The model must outlive the restore.
    explicit WorkFolderRestore(TForm2& model);
    ~WorkFolderRestore();
    WorkFolderRestore(const WorkFolderRestore&) = delete;
    WorkFolderRestore& operator=(const WorkFolderRestore&) = delete;

    // Before page index `page` of the first pass is loaded: whether its files are at hand.
    // False makes the step end without loading it; the next step tries again.
    std::function<bool(int page)> pageReady;
    // The longest a step waits for the decoding of the photo previews (milliseconds). A
    // window sets 0 and lets its event loop wait between the steps instead.
    int photoWaitMs = 10;
    // After page index `page` of the first pass was loaded; it is the current page then.
    std::function<void(int page)> pageLoaded;

    // Runs the next step; true while steps remain after it.
    bool step();
    // Runs every remaining step.
    void runAll();
    bool finished() const;
    // Whether the last step only found that what it needs is not ready yet (a page's files,
    // the decoded previews) and did nothing else: a caller may wait a little before the next.
    bool lastStepWaited() const { return waited_; }
    // False once the work folder could not be made or a stored page could not be read (an
    // absent page is simply empty). The remaining steps still run.
    bool ok() const { return ok_; }

  private:
    TForm2& f_;
    int next_ = 0;
    bool ok_ = true;
    bool waited_ = false;
    struct HeldNotices;
    std::unique_ptr<HeldNotices> notices_;
    std::unique_ptr<PhotoListLoad> photos_;
};

}  // namespace tav
