#pragma once
// All-or-nothing saves of a page folder ("0".."16" of the work folder, or a snapshot below
// "undo"): its item file "tav.dat" and the bitmap pairs n.bmp / tn.bmp belong together, so a
// save that changes several of them must never be seen half done, even by the next start after
// a kill.
//
// A save writes every file that changes as a new file beside it, "<name>.new" (never written in
// place; a picture another file already holds is hard-linked there). Before the first of them
// it creates the folder's journal "tav.journal"; once everything is staged, one write lists
// every move and removal and closes the journal, and that closing line is the commit point. Only
// then are the staged files moved onto their names and the files no longer needed removed, and
// the journal removed last. A journal found later is settled first: a closed one is finished
// (roll forward), an open one is undone (its staged files removed), which leaves the folder as
// the save before had left it. The document writer packs only the folder's own file names, so
// nothing staged is ever packed.
//
// Every name in a journal is checked against the folder's fixed set of file names before it is
// used; a journal that is not closed and valid commits nothing.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "io/rawfile.h"

namespace tav {

inline constexpr char kPageJournal[] = "tav.journal";
inline constexpr char kStagedSuffix[] = ".new";

// What a test makes of one step of a page save (see setPageSaveFaultHook).
enum class SaveStepFault {
    proceed,  // the step runs
    fail,     // the step fails as a write on a full disk does
    stop,     // the save ends here as if the process had been killed (a write half done)
};
// Called before every step that touches the disk in a save that changes something (creating
// the journal, staging each file, closing the journal, each move, each removal, removing the
// journal), with the number of the step from 0. Tests use it to interrupt a save at
// every step; no hook (the default) costs one test per step.
using PageSaveFaultHook = std::function<SaveStepFault(int step)>;
void setPageSaveFaultHook(PageSaveFaultHook hook);

// Whether name is one of the files a page folder holds: "tav.dat", "n.bmp" or "tn.bmp" with
// n in 0..16 (0 is the first slot of folders written by older versions).
bool isPageFolderFileName(const QByteArray& name);

// Finishes or undoes an interrupted save of the page folder at `folder` (see above). True
// when there was something to settle (the caller's record of what the folder's files hold is
// then stale). Cheap when there is nothing: one status call.
bool settlePageFolder(const QString& folder);

// One save of a page folder in progress: files are staged, then committed together.
class PageFolderSave {
  public:
    explicit PageFolderSave(QString folder);
    ~PageFolderSave();  // undoes what is staged unless committed (or stopped by the hook)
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
    // Closes the journal (the commit point), then moves and removes. False when the journal
    // could not be closed (nothing changed, everything staged discarded) or a move or removal
    // failed after it (the journal stays, the next settle finishes it); committed() tells which.
    bool commit();
    bool committed() const { return committed_; }
    // Whether the fault hook stopped the save (a simulated kill): nothing more is done.
    bool stopped() const { return stopped_; }

  private:
    bool openJournal();
    bool step();  // false: the hook stopped or failed this step
    void discard();

    QString folder_;
    raw::Fd dir_, journal_;
    std::vector<QByteArray> moves_, removals_;
    bool journalMade_ = false;
    bool committed_ = false;
    bool stopped_ = false;
    int steps_ = 0;
};

}  // namespace tav
