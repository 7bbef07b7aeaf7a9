// Work split over the cores: every task runs exactly once whatever the thread limit, the limit
// is kept, and the number of threads worth waking follows the amount of work.
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "imaging/parallel.h"

namespace tav {
namespace {

TEST(ForEachIndex, EveryTaskRunsOnceAndTheThreadLimitHolds) {
    for (int limit : {0, 1, 2, 3}) {
        std::vector<std::atomic<int>> runs(40);
        std::mutex m;
        std::set<Qt::HANDLE> threads;
        forEachIndex(
            40,
            [&](int i) {
                runs[i].fetch_add(1);
                std::lock_guard lock(m);
                threads.insert(QThread::currentThreadId());
                QThread::usleep(200);  // long enough for helpers to take part
            },
            limit);
        for (int i = 0; i < 40; ++i) EXPECT_EQ(runs[i].load(), 1) << "limit " << limit;
        if (limit > 0) {
            EXPECT_LE(int(threads.size()), limit);
        }
    }
    forEachIndex(
        0, [](int) { ADD_FAILURE() << "no task to run"; }, 2);
}

TEST(ThreadsForWork, OneThreadPerShareUpToTheCores) {
    const int cores = std::max(1, QThread::idealThreadCount());
    EXPECT_EQ(threadsForWork(0, 100), 1);
    EXPECT_EQ(threadsForWork(99, 100), 1);
    EXPECT_EQ(threadsForWork(250, 100), std::min(2, cores));
    EXPECT_EQ(threadsForWork(1ll << 40, 100), cores);
    EXPECT_EQ(threadsForWork(1000, 0), 1);
}

}  // namespace
}  // namespace tav
