#pragma once
// Thumbnails of the folder browser, made off the user-interface thread.
//
// The browser hands over the items of the folder it shows; a pool of worker threads makes the
// thumbnails of the photos among them (scaled decoding, EXIF orientation, 84 x 84), visible
// items first and then onwards from them (look-ahead), and hands each one back through a
// queued signal, so the receiving thread never decodes, reads or writes a file. Leaving the
// folder (another setFolder or cancel) stops the work: no thumbnail of the old folder arrives
// afterwards. Each folder's thumbnails are cached in one file of the cache folder (the work
// folder's "thumb"); the cache is read and written by the workers too. A file that cannot be
// decoded gets `failed` (and the placeholder is shown); it never stops the others.

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <vector>

#include "picker/pickerrules.h"

namespace tav {

struct ThumbJob;

class ThumbnailService : public QObject {
    Q_OBJECT
  public:
    // cacheFolder: where the per-folder cache files live; empty or missing means no cache.
    // threads: worker count (0: one per core but one, which stays free for the window).
    explicit ThumbnailService(QString cacheFolder, int threads = 0, QObject* parent = nullptr);
    ~ThumbnailService() override;

    // Starts on a folder's items (index = the browser's item index), the first visible one
    // being firstVisible. Only photo items get a thumbnail; the others are skipped. Cancels
    // the previous folder. Returns the generation that the results of this folder carry.
    quint64 setFolder(const QString& folder, const std::vector<PickerEntry>& items,
                      int firstVisible = 0);
    // The items first..last are on screen: they are made next, then the ones after them.
    void setVisibleRange(int first, int last);
    // Stops the current folder's work (leaving it); what was made so far is still cached.
    void cancel();
    quint64 generation() const { return currentGeneration; }
    // Waits until every worker has ended (also the cache write); for tests and benchmarks.
    bool waitForIdle(int msecs = -1);

    QString cacheFolder() const { return cacheDir; }

  signals:
    // A thumbnail (or failed = true and a null image) for item `index` of folder `generation`.
    void thumbnailReady(quint64 generation, int index, const QImage& image, bool failed);
    // Every photo of folder `generation` has been delivered.
    void folderDone(quint64 generation);

  private:
    void drain(const std::shared_ptr<ThumbJob>& job);
    void post(const std::shared_ptr<ThumbJob>& job);
    friend struct ThumbWorker;

    QString cacheDir;
    QThreadPool pool;
    int threadCount;
    std::shared_ptr<ThumbJob> job;
    quint64 currentGeneration = 0;
};

}  // namespace tav
