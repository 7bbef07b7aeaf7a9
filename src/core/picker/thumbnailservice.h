#pragma once
// Thumbnails of the folder browser, made off the user-interface thread.
//
// The browser hands over the items of the folder it shows; a pool of worker threads makes the
// thumbnails of the photos among them (scaled decoding, EXIF orientation, 84 x 84), visible
// items first and then onwards from them (look-ahead), and hands each one back through a
// queued signal, so the receiving thread never decodes, reads or writes a file. Leaving the
// folder (another setFolder or cancel) stops the work: no thumbnail of the old folder arrives
// afterwards. Results reach the receiving thread in batches, at most one every
// kThumbDeliveryIntervalMs (the first at once), so a stream of thumbnails costs that thread one
// short turn per frame rather than one per thumbnail. Each folder's thumbnails are cached in one
// file of the cache folder (the work folder's "thumb"); the cache is read and written by the
// workers too. A file that cannot be decoded gets `failed` (and the placeholder is shown); it never
// stops the others.

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <vector>

#include "picker/pickerrules.h"

namespace tav {

struct ThumbJob;

// Shortest time between two hand-overs of results to the receiving thread: one frame at 60 Hz.
constexpr int kThumbDeliveryIntervalMs = 16;

// One thumbnail as handed over: item `index` of the folder, the picture, or failed = true and
// a null picture when none could be made.
struct ThumbnailResult {
    int index = 0;
    QImage image;
    bool failed = false;
};

class ThumbnailService : public QObject {
    Q_OBJECT
  public:
    // cacheFolder: where the per-folder cache files live; empty or missing means no cache.
    // threads: worker count (0: one per core; the workers run at a lower priority than the
    // receiving thread, which so always gets its core back at once).
    explicit ThumbnailService(QString cacheFolder, int threads = 0, QObject* parent = nullptr);
    ~ThumbnailService() override;

    // Starts on a folder's items (index = the browser's item index), the first visible one
    // being firstVisible. Only photo items get a thumbnail; the others are skipped. Cancels
    // the previous folder. Returns the generation that the results of this folder carry.
    quint64 setFolder(const QString& folder, const std::vector<PickerEntry>& items,
                      int firstVisible = 0);
    // The screen now starts at item `first`: the items from there on are made next, in order
    // (the ones before it after them, nearest first).
    void setVisibleRange(int first);
    // Stops the current folder's work (leaving it); what was made so far is still cached.
    void cancel();
    quint64 generation() const { return currentGeneration; }
    // Waits until every worker has ended (also the cache write); for tests and benchmarks.
    bool waitForIdle(int msecs = -1);

    QString cacheFolder() const { return cacheDir; }

  signals:
    // The thumbnails finished since the last hand-over, for folder `generation`, in the order
    // they were made; a view updates its items from them at once.
    void thumbnailsReady(quint64 generation, const QList<tav::ThumbnailResult>& results);
    // The same results one by one, right after thumbnailsReady, for receivers that take one
    // at a time.
    void thumbnailReady(quint64 generation, int index, const QImage& image, bool failed);
    // Every photo of folder `generation` has been delivered.
    void folderDone(quint64 generation);

  private:
    void drain(const std::shared_ptr<ThumbJob>& job);
    void post(const std::shared_ptr<ThumbJob>& job);
    void deliverSoon(const std::shared_ptr<ThumbJob>& job);
    friend struct ThumbWorker;

    QString cacheDir;
    QThreadPool pool;
    int threadCount;
    std::shared_ptr<ThumbJob> job;
    quint64 currentGeneration = 0;
    QTimer paceTimer;          // the next hand-over, while the last one is too recent
    QElapsedTimer sinceDrain;  // since the last hand-over
};

}  // namespace tav
