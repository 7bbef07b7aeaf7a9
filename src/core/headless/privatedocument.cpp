#include "headless/privatedocument.h"

#include "headless/stalework.h"

namespace tav {

PrivateDocument::PrivateDocument(const QString& path) {
    removeStaleHeadlessFolders();
    tmp_ = makeHeadlessWorkFolder();
    const QString work = tmp_->path() + QLatin1Char('/') + QLatin1String(kWorkFolderName);
    f_ = std::make_unique<TForm2>(fb, work);
    if (!tmp_->isValid() || !ensureFolder(work)) {
        fb.errorBox(QStringLiteral("cannot create a temporary work folder"));
        return;
    }
    // openDocument reports a failed read by its message and rebuilds the editor anyway; only a
    // read that went through sets the window caption to the document's path.
    ok_ = f_->openDocument(path) &&
          f_->document().windowCaption == kAppTitle + QLatin1Char(' ') + path;
}

}  // namespace tav
