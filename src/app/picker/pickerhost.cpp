/*
 * Forwards what the picker frame asks for to the editor model behind `f`, and marks the document
 * modified before each change to the photo list.
 */
#include "picker/pickerhost.h"

#include <QDir>
#include <QFileInfo>

#include "document/form2.h"
#include "picker/pickerrules.h"

namespace tav {

Form2PickerHost::Form2PickerHost(TForm2& model) : f(model) {}

UserFeedback& Form2PickerHost::feedback() {
    return f.feedback();
}

int Form2PickerHost::photoCount() const {
    return f.photos().gaCount();
}

TThumbnailInfo Form2PickerHost::photo(int index) const {
    // An index outside the list gives an empty record, so callers may ask for cells without a
    // photo.
    if (index < 0 || index >= f.photos().gaCount()) return {};
    return f.photos().photoList[static_cast<size_t>(index)];
}

QString Form2PickerHost::photoStorePath() const {
    return f.photoStorePath();
}

QString Form2PickerHost::thumbCacheFolder() const {
    // Made when missing; without it thumbnails are still made, only not kept.
    const QString folder = f.workFolder() + QLatin1Char('/') + QLatin1String(kThumbCacheFolder);
    return QDir().mkpath(folder) ? folder : QString();
}

bool Form2PickerHost::addPhoto(const QString& path) {
    f.document().modified = true;
    const bool added = f.FileExtSub(path, 0);
    // Counted after the add, so that the row count includes the new photo.
    f.photos().pickerRowCount = pickerGridRows(f.photos().gaCount());
    return added;
}

bool Form2PickerHost::designInProgress() {
    // The check looks in the work folder, so the current page has to be written there first.
    f.PbfSave(kPageFolder);
    return pagesHoldPictures(f.workFolder());
}

void Form2PickerHost::deletePhoto(int index) {
    f.document().modified = true;
    // The fallback keeps the divisor above zero. gaDelete takes no index, so the cell must be set
    // before it: with 4 columns, index 6 is column 2, row 1.
    const int cols = f.photos().pickerColumns > 0 ? f.photos().pickerColumns : kPickerGridColumns;
    f.photos().pickerCol = index % cols;
    f.photos().pickerRow = index / cols;
    f.gaDelete();
    f.refreshPhotoStrip();
}

}  // namespace tav
