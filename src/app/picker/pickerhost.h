#pragma once
// What the photo selection frame needs from the rest of the editor, and no more: the photo
// list to show, adding a file to it, deleting a photo, the design check and the user
// feedback. The frame never reaches the model itself, so the model can change behind this
// interface and a test can drive the frame over a fake.

#include <QString>

#include "feedback/userfeedback.h"
#include "store/photolist.h"

namespace tav {

class TForm2;

class PhotoPickerHost {
  public:
    virtual ~PhotoPickerHost() = default;

    virtual UserFeedback& feedback() = 0;
    // gaCount and the entries of the photo list.
    virtual int photoCount() const = 0;
    virtual TThumbnailInfo photo(int index) const = 0;
    // The photo store folder ("img" of the work folder), where the grid finds the thumbnails.
    virtual QString photoStorePath() const = 0;
    // The browser's thumbnail cache folder ("thumb" of the work folder); empty for none.
    virtual QString thumbCacheFolder() const = 0;
    // Marks the document modified and adds the file (FileExtSub(path, 0)): true when the
    // photo was added. Failures are reported by the photo store itself.
    virtual bool addPhoto(const QString& path) = 0;
    // DesignInProgress: saves the current page, then true when any page holds a picture.
    virtual bool designInProgress() = 0;
    // Marks the document modified, deletes photo `index` (gaDelete, renumbering the later
    // ones) and refreshes the photo strip.
    virtual void deletePhoto(int index) = 0;
};

// The host over the editor's model.
class Form2PickerHost : public PhotoPickerHost {
  public:
    explicit Form2PickerHost(TForm2& model);
    UserFeedback& feedback() override;
    int photoCount() const override;
    TThumbnailInfo photo(int index) const override;
    QString photoStorePath() const override;
    QString thumbCacheFolder() const override;
    bool addPhoto(const QString& path) override;
    bool designInProgress() override;
    void deletePhoto(int index) override;

  private:
    TForm2& f;
};

}  // namespace tav
