/*
 * Submits 200 short jobs to a pool of three threads and checks that all finish, at most three at
 * once and none on the submitting thread.
 */
#include "platform/core/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using core::WorkerPool;

TEST(WorkerPool, RunsEverythingOnItsOwnFewThreads) {
    constexpr int kWork = 200;
    std::mutex mutex;
    std::condition_variable allDone;
    std::set<std::thread::id> threads;
    int done = 0, running = 0, mostAtOnce = 0;
    {
        // The inner scope destroys the pool before the captured locals, and before they are read
        // without the lock.
        WorkerPool pool(3);
        for (int i = 0; i < kWork; ++i)
            pool.submit([&] {
                {
                    std::lock_guard lock(mutex);
                    threads.insert(std::this_thread::get_id());
                    mostAtOnce = std::max(mostAtOnce, ++running);
                }
                // Yielding between the two locked sections lets jobs overlap, so mostAtOnce can
                // exceed one.
                std::this_thread::yield();
                std::lock_guard lock(mutex);
                --running;
                if (++done == kWork) allDone.notify_one();
            });
        std::unique_lock lock(mutex);
        ASSERT_TRUE(allDone.wait_for(lock, std::chrono::seconds(10), [&] { return done == kWork; }));
    }
    EXPECT_LE(threads.size(), 3u);
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
    EXPECT_LE(mostAtOnce, 3);
}
