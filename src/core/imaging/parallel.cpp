#include "imaging/parallel.h"

#include <pthread.h>
#include <unistd.h>

#include <QRegion>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tav {

namespace {

using Clock = std::chrono::steady_clock;

// The processor's threads, asked once (Qt asks the system at every call).
int processorThreads() {
    static const int n = std::max(1, QThread::idealThreadCount());
    return n;
}

// Set in a child process forked from this one: it has only the thread that forked.
std::atomic<bool> inForkedChild{false};

// How long a worker keeps looking for new work after its last task before it goes to sleep,
// and how long a caller looks at its last running tasks before it sleeps on them. A page change
// runs several short parallel steps a fraction of a millisecond apart (the bitmaps decoded, the
// photo renderings, the screen filled, the screen copied to the window); a worker still awake
// from the step before takes the next one without the wake-up through the kernel, which costs
// more than many of those steps take. After a click's last step the workers sleep again.
constexpr auto kWorkerSpin = std::chrono::microseconds(1000);
// Only this many workers stay awake that way, enough for the small steps that follow a page
// load (the fill and the copy of the screen); the others sleep at once and leave their cores
// to the rest of the program.
constexpr int kMaxSpinning = 3;
constexpr auto kCallerSpin = std::chrono::microseconds(200);

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// One call of forEachIndex: its tasks are taken one at a time by whoever runs work().
struct Job {
    const std::function<void(int)>* task = nullptr;
    int count = 0;
    int seats = 0;  // workers that may still join; guarded by the pool's mutex
    std::atomic<int> next{0};
    std::atomic<int> done{0};

    void work() {
        for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            (*task)(i);
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done.notify_all();
        }
    }
    bool allTaken() const { return next.load(std::memory_order_relaxed) >= count; }
};

// A fixed set of worker threads, one fewer than the processor's threads, made on first use and
// kept for the life of the process (never destroyed: a call during the exit must still find
// it). They are not in QThreadPool's global pool, whose threads also run long picture decodes.
class Workers {
  public:
    static Workers& instance() {
        static Workers* const workers = new Workers;
        return *workers;
    }

    // The workers to count on: none in a child process forked from this one, which has only
    // the thread that forked (and possibly a copy of m_ locked by a thread it does not have).
    int size() const {
        return inForkedChild.load(std::memory_order_relaxed) ? 0 : static_cast<int>(threads_);
    }

    // Offers `job` to up to job->seats workers. Workers awake take it by themselves; sleeping
    // ones are woken two at a time by the poster and by each worker that joins, so the caller
    // pays for at most two wake-ups however many workers take part.
    void post(const std::shared_ptr<Job>& job) {
        int wake = 0;
        {
            std::lock_guard lock(m_);
            jobs_.push_back(job);
            epoch_.fetch_add(1, std::memory_order_release);
            wake = wantedWakeUps(*job);
        }
        wakeSleepers(wake);
    }

    // Wakes sleepers until as many workers are awake as look for work between calls (more
    // would only go back to sleep at once).
    void rouse() {
        int wake = 0;
        {
            std::lock_guard lock(m_);
            wake = std::clamp(kMaxSpinning - spinning_, 0, sleeping_);
            if (wake == 0) return;
            epoch_.fetch_add(1, std::memory_order_release);
        }
        wakeSleepers(wake);
    }

    // The job takes no more workers (all its tasks are taken).
    void withdraw(const std::shared_ptr<Job>& job) {
        std::lock_guard lock(m_);
        jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
    }

  private:
    Workers() : threads_(static_cast<unsigned>(processorThreads() - 1)) {
        ::pthread_atfork(nullptr, nullptr, [] { inForkedChild.store(true); });
        for (unsigned t = 0; t < threads_; ++t) {
            std::thread worker([this] { run(); });
            pthread_setname_np(worker.native_handle(), "tav-worker");
            worker.detach();
        }
    }

    // Sleepers worth waking for a job with the given seats left: those the workers spinning now
    // will not fill, at most two (the ones woken pass the call on). Called under m_.
    int wantedWakeUps(const Job& job) const {
        const int short_ = job.seats - spinning_;
        return std::clamp(std::min(short_, sleeping_), 0, 2);
    }

    void wakeSleepers(int n) {
        for (int i = 0; i < n; ++i) wake_.notify_one();
    }

    // Takes a seat at the first job that has one for a worker counted as spinning, and says how
    // many sleepers that worker should wake for the seats left; empty when no job has a seat.
    // Called under m_.
    std::shared_ptr<Job> takeSeat(int* wake) {
        for (const std::shared_ptr<Job>& job : jobs_) {
            if (job->seats <= 0 || job->allTaken()) continue;
            --job->seats;
            --spinning_;
            *wake = wantedWakeUps(*job);
            return job;
        }
        return {};
    }

    void run() {
        std::unique_lock lock(m_);
        ++spinning_;
        for (;;) {
            int wake = 0;
            if (std::shared_ptr<Job> job = takeSeat(&wake)) {
                lock.unlock();
                wakeSleepers(wake);
                job->work();
                job.reset();
                lock.lock();
                ++spinning_;
                continue;
            }
            // Nothing to take: look for a new job without the lock for a while, then sleep.
            const unsigned seen = epoch_.load(std::memory_order_acquire);
            if (looking_ >= kMaxSpinning) {
                sleep(lock, seen);
                continue;
            }
            ++looking_;
            lock.unlock();
            const Clock::time_point until = Clock::now() + kWorkerSpin;
            bool changed = false;
            for (int n = 0; !changed; ++n) {
                changed = epoch_.load(std::memory_order_acquire) != seen;
                if (!changed && (n & 63) == 63 && Clock::now() >= until) break;
                cpuRelax();
            }
            lock.lock();
            --looking_;
            if (!changed) sleep(lock, seen);
        }
    }

    // Sleeps until a job is posted after epoch `seen`. Called under m_ by a worker counted as
    // spinning; returns with it counted so again.
    void sleep(std::unique_lock<std::mutex>& lock, unsigned seen) {
        --spinning_;
        ++sleeping_;
        wake_.wait(lock, [&] { return epoch_.load(std::memory_order_relaxed) != seen; });
        --sleeping_;
        ++spinning_;
    }

    const unsigned threads_;
    std::mutex m_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Job>> jobs_;  // guarded by m_
    std::atomic<unsigned> epoch_{0};          // bumped (under m_) by every post
    int spinning_ = 0;                        // workers awake, not in a task; guarded by m_
    int looking_ = 0;                         // of those, in the loop without the lock; m_
    int sleeping_ = 0;                        // guarded by m_
};

// Waits until every task of `job` has finished; the caller has taken its own share already,
// so it only waits for tasks that other threads are running.
void waitForTasks(Job& job) {
    const Clock::time_point until = Clock::now() + kCallerSpin;
    for (int n = 0; job.done.load(std::memory_order_acquire) != job.count; ++n) {
        if ((n & 63) == 63 && Clock::now() >= until) {
            for (int d; (d = job.done.load(std::memory_order_acquire)) != job.count;)
                job.done.wait(d, std::memory_order_acquire);
            return;
        }
        cpuRelax();
    }
}

}  // namespace

void startWorkers() {
    Workers::instance();
}

void rouseWorkers() {
    Workers& workers = Workers::instance();
    if (workers.size() > 0) workers.rouse();
}

int threadsForWork(qint64 work, qint64 unitsPerThread) {
    const qint64 n = unitsPerThread > 0 ? work / unitsPerThread : 1;
    return static_cast<int>(std::clamp<qint64>(n, 1, processorThreads()));
}

void forEachIndex(int count, const std::function<void(int)>& task, int maxThreads) {
    int threads = std::min(count, processorThreads());
    if (maxThreads > 0) threads = std::min(threads, maxThreads);
    Workers& workers = Workers::instance();
    const int helpers = std::min(threads - 1, workers.size());
    if (helpers <= 0) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    auto job = std::make_shared<Job>();
    job->task = &task;
    job->count = count;
    job->seats = helpers;
    workers.post(job);
    job->work();
    workers.withdraw(job);
    waitForTasks(*job);
}

namespace {

// Rows per band, and pixels worth a thread of their own: a copy of this many pixels takes
// some ten microseconds, far more than an awake worker needs to join. The rows of a page's
// photos are short, and the window's picture they go into is seldom in the cache after a page
// load: each row waits on memory more than it copies, so more threads each waiting for their
// own rows finish sooner (measured: 2 threads 74 us, 4 threads 66 us for 170,000 pixels).
constexpr int kBandRows = 32;
constexpr qint64 kBandPixelsPerThread = 32 << 10;

}  // namespace

void forEachRowBand(int top, int bottom, qint64 pixels, const std::function<void(int, int)>& rows) {
    if (bottom <= top) return;
    forEachIndex((bottom - top + kBandRows - 1) / kBandRows,
                 [&](int band) {
                     const int y0 = top + band * kBandRows;
                     rows(y0, std::min(bottom, y0 + kBandRows));
                 },
                 threadsForWork(pixels, kBandPixelsPerThread));
}

void forEachRegionBand(const QRegion& region, const std::function<void(const QRect&)>& part) {
    std::vector<QRect> bands;
    qint64 pixels = 0;
    for (const QRect& r : region) {
        pixels += qint64(r.width()) * r.height();
        for (int y = r.top(); y <= r.bottom(); y += kBandRows)
            bands.emplace_back(r.left(), y, r.width(), std::min(kBandRows, r.bottom() + 1 - y));
    }
    if (bands.empty()) return;
    forEachIndex(
        static_cast<int>(bands.size()), [&](int i) { part(bands[size_t(i)]); },
        threadsForWork(pixels, kBandPixelsPerThread));
}

}  // namespace tav
