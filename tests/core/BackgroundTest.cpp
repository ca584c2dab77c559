#include "platform/core/Background.h"
#include "platform/core/SharedInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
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

TEST_F(Background, WorkWithoutResultReportsToo) {
    std::atomic<int> ranOff{0};
    int reports = 0;
    for (int i = 0; i < 4; ++i)
        core::Background::run([&] { ranOff += std::this_thread::get_id() != mainThread; }, [&] { ++reports; });
    ASSERT_TRUE(loop.runUntil([&] { return reports == 4; }, 10));
    EXPECT_EQ(ranOff.load(), 4);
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
