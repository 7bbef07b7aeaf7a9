#pragma once
// DocumentFile: the document being edited as a file: its path, the version its header carried
// when it was read, the window caption that names it and whether it has unsaved changes.
// Saving and opening are TForm2's (saveData, SaveFile, openDocument), as they pack and unpack
// the whole work folder.

#include <QString>
#include <array>

#include "tavdef.h"

namespace tav {

class DocumentFile {
  public:
    QString documentPath;
    // Version of the last document header read, kept exactly as read.
    std::array<int, 4> documentVersion{0, 0, 0, 0};
    QString windowCaption = kAppTitle;
    bool modified = false;  // the document has unsaved changes

    // True when item files must be read in the legacy layout (last header read was 2.0.0.0).
    bool legacyItemLayout() const { return documentVersion == std::array<int, 4>{2, 0, 0, 0}; }
};

}  // namespace tav
