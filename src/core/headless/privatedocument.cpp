/*
 * Opens a document inside a fresh temporary folder, recording a folder failure as a message.
 */
#include "headless/privatedocument.h"

#include "headless/stalework.h"

namespace tav {

PrivateDocument::PrivateDocument(const QString& path) {
    removeStaleHeadlessFolders();
    tmp_ = makeHeadlessWorkFolder();
    const QString work = WorkLayout::workFolderIn(tmp_->path());
    // Created before the folder check, so model() has an object even after failure.
    f_ = std::make_unique<TForm2>(fb, work);
    if (!tmp_->isValid() || !ensureFolder(work)) {
        fb.errorBox(QStringLiteral("cannot create a temporary work folder"));
        return;
    }
    status_ = f_->openDocument(path);
}

}  // namespace tav
