#include "platform/core/Background.h"
#include "platform/core/SharedInstance.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <latch>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

class Background : public ::testing::Test {
protected:
    core::RunLoop& loop = core::RunLoop::main();
    const std::thread::id mainThread = std::this_thread::get_id();
};

// Notes on which thread it was destroyed.
struct NotesItsEnd {
    std::atomic<std::thread::id>* endedOn;
    ~NotesItsEnd() { endedOn->store(std::this_thread::get_id()); }
};

TEST_F(Background, ResultComesBackOnTheMainThreadAndEverythingIsReleasedThere) {
    std::atomic<std::thread::id> workedOn, workEndedOn, doneEndedOn;
    std::thread::id deliveredOn;
    std::unique_ptr<int> result;  // a result that can only be moved
    auto workGuard = std::make_shared<NotesItsEnd>(NotesItsEnd{&workEndedOn});
    auto doneGuard = std::make_shared<NotesItsEnd>(NotesItsEnd{&doneEndedOn});
    core::Background::run(
        [&, workGuard] {
            workedOn = std::this_thread::get_id();
            return std::make_unique<int>(42);
        },
        [&, doneGuard](std::unique_ptr<int> value) {
            deliveredOn = std::this_thread::get_id();
            result = std::move(value);
        });
    workGuard.reset();
    doneGuard.reset();
    ASSERT_TRUE(loop.runUntil([&] { return result != nullptr; }, 10));
    EXPECT_EQ(*result, 42);
    EXPECT_NE(workedOn.load(), mainThread);
    EXPECT_EQ(deliveredOn, mainThread);
    // The posted call holds the last references; it has run, so they went on the main thread.
    ASSERT_TRUE(loop.runUntil([&] { return doneEndedOn.load() != std::thread::id(); }, 10));
    EXPECT_EQ(workEndedOn.load(), mainThread);
    EXPECT_EQ(doneEndedOn.load(), mainThread);
}

// Every piece of work waits until as many run at once as the pool has threads, which proves it has them
// all; then the rest go through. Far more calls than threads all complete, on the pool's threads only.
TEST_F(Background, ManyMoreCallsThanThreadsAllCompleteNeverMoreThanTheThreadCountAtOnce) {
    const unsigned threads = core::Background::threadCount();
    ASSERT_GE(threads, 2u);
    const int calls = static_cast<int>(threads) * 20;
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        unsigned running = 0, mostAtOnce = 0;
        bool allThreadsSeen = false;
        std::set<std::thread::id> ranOn;
    };
    // Shared, so that work still queued when an assertion ends the case finds it alive.
    auto shared = std::make_shared<Shared>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int reports = 0;
    for (int i = 0; i < calls; ++i)
        core::Background::run(
            [shared, threads, deadline] {
                std::unique_lock lock(shared->mutex);
                shared->ranOn.insert(std::this_thread::get_id());
                shared->mostAtOnce = std::max(shared->mostAtOnce, ++shared->running);
                if (shared->running == threads) shared->allThreadsSeen = true;
                shared->changed.notify_all();
                shared->changed.wait_until(lock, deadline, [&] { return shared->allThreadsSeen; });
                --shared->running;
            },
            [&reports] { ++reports; });
    ASSERT_TRUE(loop.runUntil([&] { return reports == calls; }, 30));
    std::lock_guard lock(shared->mutex);
    EXPECT_TRUE(shared->allThreadsSeen) << "fewer threads than threadCount() ran at once";
    EXPECT_EQ(shared->mostAtOnce, threads);
    EXPECT_EQ(shared->ranOn.size(), threads);
    EXPECT_FALSE(shared->ranOn.contains(mainThread));
}

// The process ends while every thread of the pool is busy with work that never returns and more waits
// behind it: it must exit at once and cleanly, neither waiting for that work nor crashing in static
// destruction while the queued work (which posts to the main loop) runs or is dropped.
TEST_F(Background, TheProcessEndsWithWorkUnderWayAndQueued) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(20);  // a process that waits for its work dies of the alarm instead of exiting
            struct Stuck {
                std::mutex mutex;
                std::condition_variable changed;
                unsigned running = 0;
            };
            auto* stuck = new Stuck;  // never released: the stuck work outlives every static
            for (unsigned i = 0; i < core::Background::threadCount(); ++i)
                core::Background::run([stuck] {
                    std::unique_lock lock(stuck->mutex);
                    ++stuck->running;
                    stuck->changed.notify_all();
                    stuck->changed.wait(lock, [] { return false; });
                });
            for (int i = 0; i < 1000; ++i)
                core::Background::run([i] { return std::to_string(i); }, [](std::string) {});
            std::unique_lock lock(stuck->mutex);
            const bool allBusy = stuck->changed.wait_for(lock, std::chrono::seconds(10), [&] {
                return stuck->running == core::Background::threadCount();
            });
            std::exit(allBusy ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// --- run-once single instances

struct Counted {
    static inline std::atomic<int> made{0};
    Counted() {
        ++made;
        for (int i = 0; i < 1000; ++i) std::this_thread::yield();  // widen the window for a second creation
    }
};

TEST(SharedInstance, ConcurrentFirstCallsCreateExactlyOne) {
    core::SharedInstance<Counted>::resetForTesting();
    Counted::made = 0;
    constexpr int kThreads = 16;
    std::latch start(kThreads);
    std::vector<Counted*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = core::SharedInstance<Counted>::get().get();
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(Counted::made.load(), 1);
    for (Counted* p : seen) EXPECT_EQ(p, seen[0]);

    core::SharedInstance<Counted>::resetForTesting();
    EXPECT_NE(core::SharedInstance<Counted>::get().get(), nullptr);
    EXPECT_EQ(Counted::made.load(), 2);
}

}  // namespace
