// Work split over the cores: every task runs exactly once whatever the thread limit, the limit
// is kept, and the number of threads worth waking follows the amount of work.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QThread>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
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

// Calls made at the same time from several threads, and calls made from inside a task, share
// the workers; each finishes with all of its own tasks done once, also when the workers were
// asleep between the rounds.
TEST(ForEachIndex, CallsAtOnceAndNestedCallsAllFinish) {
    for (int round = 0; round < 3; ++round) {
        if (round == 2) QThread::msleep(20);  // the workers fall asleep
        std::vector<std::atomic<int>> runs(6 * 20 * 8);
        std::vector<std::thread> callers;
        for (int c = 0; c < 6; ++c)
            callers.emplace_back([&, c] {
                forEachIndex(20, [&](int i) {
                    forEachIndex(8, [&](int j) { runs[(c * 20 + i) * 8 + j].fetch_add(1); });
                });
            });
        for (std::thread& t : callers) t.join();
        int wrong = 0;
        for (const std::atomic<int>& r : runs) wrong += r.load() != 1;
        EXPECT_EQ(wrong, 0) << "round " << round;
    }
}

// A child process forked from a program whose workers are running has none of them: its calls
// run on its own thread and still finish.
TEST(ForEachIndex, RunsInAForkedChild) {
    std::atomic<int> warm{0};
    forEachIndex(64, [&](int) { warm.fetch_add(1); });
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        std::atomic<int> sum{0};
        forEachIndex(100, [&](int i) { sum.fetch_add(i); });
        ::_exit(sum.load() == 4950 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
