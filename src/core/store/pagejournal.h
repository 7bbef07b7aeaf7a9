#pragma once
// All-or-nothing saves of a page folder ("0".."16" of the work folder, or a snapshot below
// "undo"): its item file "tav.dat" and the bitmap pairs n.bmp / tn.bmp belong together, so a
// save that changes several of them must never be seen half done, even by the next start after
// a kill.
//
// A save stages every file that changes inside the folder's sub-folder ".pending", under its
// final name (each a new file, never written in place; a picture another file already holds is
// hard-linked there). Then it writes ".pending/journal", listing the staged files to move into
// the folder and the files to remove, in one write ending in a closing line: the journal's last
// line is the commit point. Only then are the moves and removals done, and the journal and the
// staging folder removed. A staging folder found later is settled first: with a complete
// journal its moves and removals are finished (roll forward), without one it is discarded,
// which leaves the folder as the save before had left it. The document writer packs only the
// folder's own plain files, so nothing staged is ever packed.
//
// Every name in a journal is checked against the folder's fixed set of file names before it is
// used; a journal that is not complete and valid commits nothing.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "io/rawfile.h"

namespace tav {

inline constexpr char kPendingSaveFolder[] = ".pending";
inline constexpr char kPendingJournal[] = "journal";

// What a test makes of one step of a page save (see setPageSaveFaultHook).
enum class SaveStepFault {
    proceed,  // the step runs
    fail,     // the step fails as a write on a full disk does
    stop,     // the save ends here as if the process had been killed (a write half done)
};
// Called before every step that touches the disk in a save that changes something (staging
// each file, writing the journal, each move, each removal, removing the journal and the
// staging folder), with the number of the step from 0. Tests use it to interrupt a save at
// every step; no hook (the default) costs one test per step.
using PageSaveFaultHook = std::function<SaveStepFault(int step)>;
void setPageSaveFaultHook(PageSaveFaultHook hook);

// Whether name is one of the files a page folder holds: "tav.dat", "n.bmp" or "tn.bmp" with
// n in 0..16 (0 is the first slot of folders written by older versions).
bool isPageFolderFileName(const QByteArray& name);

// Finishes or discards an interrupted save of the page folder at `folder` (see above). True
// when there was something to settle (the caller's record of what the folder's files hold is
// then stale). Cheap when there is nothing: one status call.
bool settlePageFolder(const QString& folder);

// One save of a page folder in progress: files are staged, then committed together.
class PageFolderSave {
  public:
    explicit PageFolderSave(QString folder);
    ~PageFolderSave();  // discards what is staged unless committed (or stopped by the hook)
    PageFolderSave(const PageFolderSave&) = delete;
    PageFolderSave& operator=(const PageFolderSave&) = delete;

    // Stages size bytes as the new content of the folder's file `name`; *written receives the
    // staged file's status (what the file will be once committed).
    bool stageBytes(const QByteArray& name, const char* data, std::int64_t size,
                    struct stat* written);
    // Stages the existing file at `source` (a native path) as the new `name`, by a hard link;
    // false when it cannot be linked (the caller writes the bytes instead).
    bool stageLink(const QByteArray& name, const QByteArray& source);
    // Marks the folder's file `name` for removal at the commit.
    void stageRemoval(const QByteArray& name);
    // Whether anything was staged.
    bool empty() const { return moves_.empty() && removals_.empty(); }
    // Writes the journal (the commit point), then moves and removes. False when the journal
    // could not be written (nothing changed, everything staged discarded) or a move or removal
    // failed after it (the journal stays, the next settle finishes it); committed() tells which.
    bool commit();
    bool committed() const { return committed_; }
    // Whether the fault hook stopped the save (a simulated kill): nothing more is done.
    bool stopped() const { return stopped_; }

  private:
    bool openStaging();
    bool step();  // false: the hook stopped or failed this step
    void discard();

    QString folder_;
    raw::Fd dir_, staging_;
    std::vector<QByteArray> moves_, removals_;
    bool committed_ = false;
    bool stopped_ = false;
    int steps_ = 0;
};

}  // namespace tav
