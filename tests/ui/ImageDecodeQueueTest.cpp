#include "platform/core/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageDecodeQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr core::TimeInterval kBound = 20;
using ImagePtr = std::shared_ptr<const ui::Image>;

// Decodes that start, then hold their thread until released, counting how many run at once.
struct HeldDecodes {
    std::atomic<int> running{0}, most{0};
    std::atomic<bool> released{false};
    std::mutex lock;
    std::vector<int> started;

    ui::ImageDecodeQueue::Decode decode(int number) {
        return [this, number] {
            {
                std::lock_guard guard(lock);
                started.push_back(number);
            }
            int now = ++running;
            most = std::max(most.load(), now);
            while (!released) std::this_thread::yield();
            --running;
            return ImagePtr();
        };
    }
};

}  // namespace

// However many are asked for, no more run at once than the queue allows, and they start in the order asked.
TEST(ImageDecodeQueue, RunsAFewAtOnceInTheOrderAsked) {
    core::RunLoop& loop = core::RunLoop::main();
    HeldDecodes decodes;
    ui::ImageDecodeQueue queue(2);
    std::vector<int> done;
    for (int i = 0; i < 6; ++i) queue.add(decodes.decode(i), [&done, i](ImagePtr) { done.push_back(i); });
    ASSERT_TRUE(loop.runUntil([&] { return decodes.running == 2; }, kBound));
    EXPECT_EQ(queue.count(), 6u);
    decodes.released = true;
    ASSERT_TRUE(loop.runUntil([&] { return done.size() == 6; }, kBound));
    EXPECT_EQ(decodes.most, 2);
    EXPECT_EQ(queue.count(), 0u);
    std::sort(decodes.started.begin(), decodes.started.end());
    EXPECT_EQ(decodes.started, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // One at a time, they start strictly in turn.
    HeldDecodes inTurn;
    inTurn.released = true;
    ui::ImageDecodeQueue single(1);
    int reports = 0;
    for (int i = 0; i < 4; ++i) single.add(inTurn.decode(i), [&reports](ImagePtr) { ++reports; });
    ASSERT_TRUE(loop.runUntil([&] { return reports == 4; }, kBound));
    EXPECT_EQ(inTurn.started, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(inTurn.most, 1);
}

// A queue that goes drops what waits, and a decode under way reports to nobody.
TEST(ImageDecodeQueue, WhatIsLeftWhenItGoesIsDropped) {
    core::RunLoop& loop = core::RunLoop::main();
    HeldDecodes decodes;
    int reports = 0;
    {
        ui::ImageDecodeQueue queue(1);
        for (int i = 0; i < 3; ++i) queue.add(decodes.decode(i), [&reports](ImagePtr) { ++reports; });
        ASSERT_TRUE(loop.runUntil([&] { return decodes.running == 1; }, kBound));
    }
    decodes.released = true;
    ASSERT_TRUE(loop.runUntil([&] { return decodes.running == 0; }, kBound));
    loop.runPending();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(decodes.started, (std::vector<int>{0}));
}

// A result dropped from the main loop before it ran (the loop cleared between test cases) frees its place:
// later decodes still run.
TEST(ImageDecodeQueue, AResultDroppedUnrunFreesItsPlace) {
    core::RunLoop& loop = core::RunLoop::main();
    HeldDecodes decodes;
    ui::ImageDecodeQueue queue(1);
    int reports = 0;
    queue.add(decodes.decode(0), [&reports](ImagePtr) { ++reports; });
    ASSERT_TRUE(loop.runUntil([&] { return decodes.running == 1; }, kBound));
    decodes.released = true;
    ASSERT_TRUE(loop.runUntil([&] { return decodes.running == 0; }, kBound));
    loop.cancelAll();  // the result may not have been posted yet: then it comes and is taken
    ASSERT_TRUE(loop.runUntil([&] { return queue.count() == 0; }, kBound));

    queue.add(decodes.decode(1), [&reports](ImagePtr) { ++reports; });
    ASSERT_TRUE(loop.runUntil([&] { return queue.count() == 0; }, kBound));
    EXPECT_EQ(decodes.started, (std::vector<int>{0, 1}));
    EXPECT_GE(reports, 1);
}
