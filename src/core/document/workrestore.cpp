#include "document/workrestore.h"

#include <QFileInfo>

#include "document/form2.h"
#include "store/itemfile.h"
#include "store/photolistload.h"
#include "tavdef.h"

namespace tav {

namespace {

// Step numbers: begin, the first pass over every page index, the cover again, photos, end.
constexpr int kStepBegin = 0;
constexpr int kStepFirstPage = 1;
constexpr int kStepCover = kStepFirstPage + kPageIndexCount;
constexpr int kStepPhotos = kStepCover + 1;
constexpr int kStepPhotoList = kStepPhotos + 1;  // repeated until the previews are decoded
constexpr int kStepEnd = kStepPhotoList + 1;
constexpr int kSteps = kStepEnd + 1;
// The photos a step takes into the list (each moves the busy box's progress bar, which is
// painted at once).
constexpr int kPhotosPerStep = 20;

// Whether page index `page`, whose load failed, holds what cannot be read: an item file that
// is there but too short to hold its count. An absent page is empty, and so is a page saved
// without items (its file declares none), which the page load reports as not loaded too.
bool pageUnreadable(const TForm2& f, int page) {
    const QString path = f.layout().itemFile(page);
    if (!QFileInfo::exists(path)) return false;
    ItemFileReader reader;
    return reader.openItemFile(path) != 0 || reader.itemCount() >= 1;
}

}  // namespace

// The outermost notice scope of the model, open from the first step to the last.
struct WorkFolderRestore::HeldNotices {
    explicit HeldNotices(TForm2& f) : scope(f) {}
    TForm2::Notices scope;
};

WorkFolderRestore::WorkFolderRestore(TForm2& model) : f_(model) {}

// photos_ goes before notices_ (the members' order).
WorkFolderRestore::~WorkFolderRestore() = default;

bool WorkFolderRestore::finished() const {
    return next_ >= kSteps;
}

bool WorkFolderRestore::step() {
    if (finished()) return false;
    const int s = next_++;
    waited_ = false;
    UserFeedback& fb = f_.feedback();
    if (s == kStepBegin) {
        notices_ = std::make_unique<HeldNotices>(f_);
        fb.setBusyText(QStringLiteral("処理中.."));
        fb.busyOn();
        f_.book().setTavType();
        if (!ensureFolder(f_.workFolder())) ok_ = false;
    } else if (s < kStepPhotos) {
        // The cover step loads page 0 again. A page that cannot be read fails the rebuild.
        const int page = s < kStepCover ? s - kStepFirstPage : 0;
        if (s < kStepCover && pageReady && !pageReady(page)) {
            next_ = s;  // again at the next turn
            waited_ = true;
            return true;
        }
        if (!f_.switchToPage(page, kSideKeep, TForm2::kDiscardPage) && pageUnreadable(f_, page))
            ok_ = false;
        if (s < kStepCover && pageLoaded && f_.book().currentPage == page) pageLoaded(page);
    } else if (s == kStepPhotos) {
        fb.setBusyText(QStringLiteral("ページ処理中.."));
        photos_ = std::make_unique<PhotoListLoad>(f_);
    } else if (s == kStepPhotoList) {
        if (!photos_->waitDecoded(photoWaitMs)) {
            next_ = s;  // again at the next turn
            waited_ = true;
            return true;
        }
        if (!photos_->finishSome(kPhotosPerStep)) {
            next_ = s;
            return true;
        }
        photos_.reset();
    } else {
        f_.editor().toolmask();
        fb.busyOff();
        notices_.reset();
    }
    return !finished();
}

void WorkFolderRestore::runAll() {
    while (step()) {
    }
}

// Rebuilds the editor from the work folder in one go: the steps of WorkFolderRestore (page
// geometry, every page loaded in turn, page 0 left loaded, the photo list from the photo store).
// False when the work folder cannot be made or a stored page cannot be read; the start-up
// restore then keeps the folder aside instead of working on in it.
bool TForm2::rebuildFromWorkFolder() {
    WorkFolderRestore restore(*this);
    restore.runAll();
    return restore.ok();
}

}  // namespace tav
