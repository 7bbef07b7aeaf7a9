#include "imaging/parallel.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tav {

int threadsForWork(qint64 work, qint64 unitsPerThread) {
    const qint64 n = unitsPerThread > 0 ? work / unitsPerThread : 1;
    return static_cast<int>(std::clamp<qint64>(n, 1, std::max(1, QThread::idealThreadCount())));
}

void forEachIndex(int count, const std::function<void(int)>& task, int maxThreads) {
    struct Shared {
        std::function<void(int)> task;
        int count = 0;
        std::atomic<int> next{0};
        int done = 0;
        std::mutex m;
        std::condition_variable cv;
        void work() {
            for (int i; (i = next.fetch_add(1)) < count;) {
                task(i);
                std::lock_guard lock(m);
                if (++done == count) cv.notify_all();
            }
        }
    };
    int threads = std::min(count, QThread::idealThreadCount());
    if (maxThreads > 0) threads = std::min(threads, maxThreads);
    const int helpers = threads - 1;
    if (helpers <= 0) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    auto shared = std::make_shared<Shared>();
    shared->task = task;
    shared->count = count;
    for (int h = 0; h < helpers; ++h)
        QThreadPool::globalInstance()->start([shared] { shared->work(); });
    shared->work();
    std::unique_lock lock(shared->m);
    shared->cv.wait(lock, [&] { return shared->done == count; });
}

void forEachRowBand(int top, int bottom, int width, const std::function<void(int, int)>& rows) {
    constexpr int kRows = 64;
    constexpr qint64 kPixelsPerThread = 256 << 10;
    if (bottom <= top) return;
    forEachIndex((bottom - top + kRows - 1) / kRows,
                 [&](int band) {
                     const int y0 = top + band * kRows;
                     rows(y0, std::min(bottom, y0 + kRows));
                 },
                 threadsForWork(qint64(width) * (bottom - top), kPixelsPerThread));
}

}  // namespace tav
