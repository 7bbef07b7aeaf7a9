#pragma once
// A document opened into a private temporary work folder (never the user's own), for the
// headless commands. Folders that killed runs left behind are removed first.

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "document/form2.h"
#include "feedback/userfeedback.h"

namespace tav {

class PrivateDocument {
  public:
    // Opens path. ok() tells whether the document was read through; messages() holds what the
    // open would have shown (the reason when it was not).
    explicit PrivateDocument(const QString& path);

    bool ok() const { return status_.readThrough(); }
    OpenStatus status() const { return status_; }
    QStringList messages() const { return fb.messages(); }
    TForm2& model() { return *f_; }

    RecordingFeedback fb;

  private:
    std::unique_ptr<QTemporaryDir> tmp_;  // marked with this process (see stalework.h)
    std::unique_ptr<TForm2> f_;
    OpenStatus status_;
};

}  // namespace tav
