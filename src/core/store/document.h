#pragma once
// DocumentFile: the document being edited as a file: its path, the version its header carried
// when it was read, the window caption that names it and whether it has unsaved changes.
// Saving and opening are TForm2's (saveData, SaveFile, openDocument), as they pack and unpack
// the whole work folder.

#include <QString>
#include <array>
#include <optional>

#include "tavdef.h"

namespace tav {

// How an open ended.
enum class OpenOutcome : int {
    kCancelled,     // no document was chosen; nothing changed
    kNotFound,      // the file is missing or a folder; reported, nothing changed
    kInsideWork,    // the file lies in the work folder; refused, nothing changed
    kRead,          // read completely
    kNotTav,        // shorter than the type code; reported, the current book stays
    kOtherVersion,  // not the current version; reported, the current book stays
    kReadFailed,    // any other failure; reported, the current book stays
};

struct OpenStatus {
    OpenOutcome outcome = OpenOutcome::kCancelled;
    bool readThrough() const { return outcome == OpenOutcome::kRead; }
    // The editor was rebuilt from the work folder: the document was read completely.
    bool shown() const { return outcome == OpenOutcome::kRead; }
    explicit operator bool() const { return shown(); }
};

class DocumentFile {
  public:
    QString documentPath;
    // Record layout version of the item files in the work folder: the version of the last
    // document header read, and 2.0.1.0 once its item files were converted.
    std::array<int, 4> documentVersion{0, 0, 0, 0};
    // The version numbers of the last document header read, exactly as read; empty when the
    // last document read had none.
    std::optional<std::array<int, 4>> headerVersion;
    QString windowCaption = kAppTitle;
    bool modified = false;  // the document has unsaved changes

    // True when item files must be read in the legacy layout (last header read was 2.0.0.0).
    bool legacyItemLayout() const { return documentVersion == std::array<int, 4>{2, 0, 0, 0}; }
};

}  // namespace tav
