#include "picker/thumbnailservice.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "imaging/jpeg.h"
#include "picker/thumbcache.h"
#include "picker/thumbdecode.h"

namespace tav {

namespace {

// Largest number of results handed over in one turn of the receiving thread's event loop, so
// that a burst of cache hits never holds that thread for long; the rest follow in the next
// turn, after the view has painted.
constexpr qsizetype kResultsPerTurn = 256;

enum : quint8 { kPending = 0, kTaken = 1, kDone = 2 };

using ThumbResult = ThumbnailResult;

}  // namespace

// One visit of one folder, shared by the service and its workers.
struct ThumbJob {
    quint64 generation = 0;
    QString cacheFile;  // empty: no cache
    std::vector<PickerEntry> items;
    std::atomic<bool> cancelled{false};

    std::once_flag cacheLoaded;
    ThumbCacheMap oldCache;  // read once by the first worker, then only read

    // The first item on screen, set by the receiving thread without taking the lock.
    std::atomic<int> visFirst{0};

    // Guards everything below. The receiving thread only ever tries it (a worker holding it
    // may have been put aside by the scheduler), so it never waits for a worker.
    std::mutex m;
    std::vector<quint8> state;
    int remaining = 0;  // photos not delivered yet
    int activeWorkers = 0;
    ThumbCacheMap fresh;  // thumbnails made during this visit
    QList<ThumbResult> outbox;
    bool drainPosted = false;
    bool doneSignalled = false;

    // Next item to make: the visible ones, then onwards from them, then back towards the
    // start. -1 when nothing is left or the visit was cancelled.
    int take() {
        std::lock_guard lock(m);
        if (cancelled.load()) return -1;
        const int n = static_cast<int>(state.size());
        const int from = std::clamp(visFirst.load(), 0, n);
        auto claim = [this](int i) {
            if (state[static_cast<size_t>(i)] != kPending) return false;
            state[static_cast<size_t>(i)] = kTaken;
            return true;
        };
        for (int i = from; i < n; ++i)
            if (claim(i)) return i;
        for (int i = from - 1; i >= 0; --i)
            if (claim(i)) return i;
        return -1;
    }

    // The cache file's content for the items of this visit: what was made now, else the old
    // entry while it still matches the file as listed.
    ThumbCacheMap mergedCache() const {
        ThumbCacheMap out;
        for (const PickerEntry& e : items) {
            if (!isImageKind(e.kind)) continue;
            auto f = fresh.constFind(e.name);
            if (f != fresh.cend()) {
                out.insert(e.name, *f);
                continue;
            }
            auto o = oldCache.constFind(e.name);
            if (o != oldCache.cend() && o->size == e.size && o->mtimeMs == e.mtimeMs)
                out.insert(e.name, *o);
        }
        return out;
    }
};

// Pool threads yield to the user-interface thread: on Linux the nice value is per thread, so
// the workers run a few steps nicer than the rest of the program and a busy pool never keeps
// the window from its next frame. (Qt's own thread priorities do not change the normal
// scheduling class on Linux.) Raising the nice value needs no privilege.
void lowerThreadPriority() {
#ifdef __linux__
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    const int tid = static_cast<int>(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), std::min(now + 5, 19));
#endif
}

// The work of one pool thread on one visit.
struct ThumbWorker {
    ThumbnailService* service;
    std::shared_ptr<ThumbJob> job;

    void operator()() {
        lowerThreadPriority();
        ThumbJob& j = *job;
        std::call_once(j.cacheLoaded, [&j] {
            if (!j.cacheFile.isEmpty() && !j.cancelled.load())
                readThumbCache(j.cacheFile, &j.oldCache);
        });
        for (int i; (i = j.take()) >= 0;) {
            const PickerEntry& e = j.items[static_cast<size_t>(i)];
            ThumbResult r;
            r.index = i;
            bool fromCache = false;
            auto hit = j.oldCache.constFind(e.name);
            if (hit != j.oldCache.cend() && hit->size == e.size && hit->mtimeMs == e.mtimeMs) {
                if (hit->failed) {
                    r.failed = fromCache = true;
                } else {
                    r.image = decodeJpeg(hit->jpeg, 1, false);
                    fromCache = !r.image.isNull();
                }
            }
            CachedThumb made;
            if (!fromCache) {
                r.image = makeThumbnail(e.path, e.kind);
                r.failed = r.image.isNull();
                made.size = e.size;
                made.mtimeMs = e.mtimeMs;
                made.failed = r.failed;
                if (!r.failed) made.jpeg = encodeJpeg(r.image, kThumbCacheQuality);
            }
            bool postNow = false;
            {
                std::lock_guard lock(j.m);
                if (!fromCache) j.fresh.insert(e.name, std::move(made));
                j.state[static_cast<size_t>(i)] = kDone;
                --j.remaining;
                j.outbox.push_back(std::move(r));
                if (!j.drainPosted) postNow = j.drainPosted = true;
            }
            if (postNow) service->post(job);
        }
        bool last = false;
        {
            std::lock_guard lock(j.m);
            last = --j.activeWorkers == 0;
        }
        // The last worker alone still touches `fresh`, so the merge needs no lock.
        if (last && !j.fresh.isEmpty() && !j.cacheFile.isEmpty()) {
            const ThumbCacheMap toWrite = j.mergedCache();
            if (!toWrite.isEmpty()) writeThumbCache(j.cacheFile, toWrite);
        }
    }
};

ThumbnailService::ThumbnailService(QString cacheFolder, int threads, QObject* parent)
    : QObject(parent), cacheDir(std::move(cacheFolder)) {
    threadCount = threads > 0 ? threads : std::max(1, QThread::idealThreadCount());
    pool.setMaxThreadCount(threadCount);
    paceTimer.setSingleShot(true);
    connect(&paceTimer, &QTimer::timeout, this, [this] {
        if (job) drain(job);
    });
}

ThumbnailService::~ThumbnailService() {
    cancel();
    pool.waitForDone();
}

quint64 ThumbnailService::setFolder(const QString& folder, const std::vector<PickerEntry>& items,
                                    int firstVisible) {
    cancel();
    auto j = std::make_shared<ThumbJob>();
    j->generation = ++currentGeneration;
    if (!cacheDir.isEmpty() && QFileInfo(cacheDir).isDir())
        j->cacheFile = cacheDir + QLatin1Char('/') + thumbCacheFileName(folder);
    j->items = items;
    j->visFirst = firstVisible;
    j->state.assign(items.size(), kDone);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!isImageKind(items[i].kind)) continue;
        j->state[i] = kPending;
        ++j->remaining;
    }
    job = j;
    const int workers = std::min(threadCount, j->remaining);
    j->activeWorkers = workers;
    for (int w = 0; w < workers; ++w) pool.start(ThumbWorker{this, j});
    if (workers == 0) {
        j->drainPosted = true;
        post(j);
    }
    return j->generation;
}

void ThumbnailService::setVisibleRange(int first) {
    if (job) job->visFirst.store(first);
}

void ThumbnailService::cancel() {
    if (job) job->cancelled.store(true);
    job.reset();
    paceTimer.stop();
}

bool ThumbnailService::waitForIdle(int msecs) {
    return pool.waitForDone(msecs);
}

void ThumbnailService::post(const std::shared_ptr<ThumbJob>& j) {
    QMetaObject::invokeMethod(
        this, [this, j] { deliverSoon(j); }, Qt::QueuedConnection);
}

// Hands the results over now, or when kThumbDeliveryIntervalMs have passed since the last
// hand-over; results that arrive meanwhile join that batch.
void ThumbnailService::deliverSoon(const std::shared_ptr<ThumbJob>& j) {
    if (j != job || paceTimer.isActive()) return;
    const qint64 since = sinceDrain.isValid() ? sinceDrain.elapsed() : kThumbDeliveryIntervalMs;
    if (since >= kThumbDeliveryIntervalMs)
        drain(j);
    else
        paceTimer.start(int(kThumbDeliveryIntervalMs - since));
}

void ThumbnailService::drain(const std::shared_ptr<ThumbJob>& j) {
    QList<ThumbResult> batch;
    bool again = false, done = false;
    {
        std::unique_lock lock(j->m, std::try_to_lock);
        if (!lock.owns_lock()) {  // a worker holds it: try again in a millisecond
            if (j == job) paceTimer.start(1);
            return;
        }
        if (j->outbox.size() <= kResultsPerTurn) {
            batch.swap(j->outbox);
        } else {
            batch = j->outbox.first(kResultsPerTurn);
            j->outbox.remove(0, kResultsPerTurn);
        }
        again = !j->outbox.empty();
        j->drainPosted = again;
        if (!again && j->remaining == 0 && !j->doneSignalled) done = j->doneSignalled = true;
    }
    sinceDrain.start();
    // What did not fit comes in the next turn, once the view has painted this batch.
    if (again)
        QMetaObject::invokeMethod(
            this,
            [this, j] {
                if (j == job) drain(j);
            },
            Qt::QueuedConnection);
    if (j != job) return;  // a folder the browser has left
    if (!batch.isEmpty()) {
        emit thumbnailsReady(j->generation, batch);
        if (j != job) return;  // a receiver moved on to another folder
    }
    for (const ThumbResult& r : batch) {
        emit thumbnailReady(j->generation, r.index, r.image, r.failed);
        if (j != job) return;
    }
    if (done) emit folderDone(j->generation);
}

}  // namespace tav
