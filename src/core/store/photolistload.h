#pragma once
// The rebuild of the photo list from the photo store (infosLoad) in three parts, so that a
// caller running from an event loop (the start-up restore) does not wait on the decoding:
//
//   made        the store scanned, the list emptied, the busy box "画像庫処理中.." with its
//               progress bar shown, and the previews of the photos already under their own
//               numbers decoding on worker threads (the decoding only reads their files)
//   decoded()   the workers are done (waitDecoded: waits a little for them)
//   finish()    waits for the workers when they are not done, then fills the list in store
//               order (photos after a gap added again as an import adds them) and hides the
//               busy box; finishSome() does it a few photos at a time
//
// infosLoad runs the three at once. The caller holds a notice scope of the model open around
// them (infosLoad and the restore do), so observers hear of the list once it is complete.

#include <memory>

namespace tav {

class TForm2;

class PhotoListLoad {
  public:
    // The model must outlive the load.
    explicit PhotoListLoad(TForm2& f);
    // Waits for the workers; a load not finished leaves the list as far as it got.
    ~PhotoListLoad();
    PhotoListLoad(const PhotoListLoad&) = delete;
    PhotoListLoad& operator=(const PhotoListLoad&) = delete;

    bool decoded() const;
    // Waits at most `ms` milliseconds for the workers; whether they are done.
    bool waitDecoded(int ms);
    // Waits for the workers, then takes the next at most maxPhotos photos into the list;
    // true when the list is complete (the busy box hidden then). Later calls do nothing.
    bool finishSome(int maxPhotos);
    // The same for all remaining photos.
    void finish();

  private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace tav
