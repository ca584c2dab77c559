/*
 * Drives core::RunLoop through its posted work, delayed calls, timers and asio handlers, and
 * checks what runs, in which order and on which thread. Most tests use the Loop fixture, whose
 * manual clock moves only when a test advances it, so due times are exact; callbacks append to a
 * shared log that is then compared as a whole. ReentersWhenDestroyed is captured in callbacks to
 * make the loop cope with calls arriving while it lets go of them. Tests on the real clock, or
 * with several threads, wait through runUntil() with a generous bound.
 */
#include "platform/core/RunLoop.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A loop of its own on a manual clock, and a log of what ran.
class Loop : public ::testing::Test {
protected:
    // Starts at 1000 rather than 0, so tests subtract 1000 to get the time elapsed.
    core::RunLoop loop{std::make_shared<core::ManualClock>(1000.0)};
    std::vector<std::string> log;

    // Makes a callback that appends `what` to the log. It holds a copy of the text but only a
    // pointer to the fixture, so it must not run after the fixture has gone.
    std::function<void()> noting(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    using Log = std::vector<std::string>;
};

// Calls back into the loop when it goes, as an object whose destructor cancels its own calls does.
struct ReentersWhenDestroyed {
    // Held by reference, so the loop must still be usable while the destructor runs, even when the
    // loop's own destructor is what releases the last owner.
    core::RunLoop& loop;
    ~ReentersWhenDestroyed() {
        // The guard is captured but never passed as a target, so this finds nothing to cancel; the
        // point is that the loop is entered again. The 100 new calls then change its pending calls
        // in the middle of whatever let the guard go. Their delay of 1000 s keeps them from coming
        // due within the 10 s the tests advance.
        loop.cancelPerforms(this);
        for (int i = 0; i < 100; ++i) loop.performAfter(1000, [] {});
    }
};

// --- delayed calls

TEST_F(Loop, CancelPerformsCancelsEveryPendingCallOfThatTargetOnly) {
    auto target = std::make_shared<int>(1);
    auto other = std::make_shared<int>(2);
    loop.performAfter(1, target, noting("target 1"));
    loop.performAfter(1, other, noting("other"));
    auto guard = std::make_shared<ReentersWhenDestroyed>(loop);
    loop.performAfter(2, target, [this, guard] { log.push_back("target 2"); });
    // From here the pending "target 2" callback is the guard's only owner, so cancelling that
    // target destroys the guard inside cancelPerforms().
    guard.reset();
    loop.performAfter(3, noting("untargeted"));
    loop.cancelPerforms(target.get());
    // A null target must not match calls that were scheduled without one: "untargeted" still has
    // to run.
    loop.cancelPerforms(nullptr);
    // Cancelling affects only the calls pending at that moment; the same target can be scheduled
    // again.
    loop.performAfter(4, target, noting("target after cancel"));
    loop.advance(10);
    EXPECT_EQ(log, (Log{"other", "untargeted", "target after cancel"}));
}

TEST_F(Loop, DelayedCallIsDroppedWhenItsTargetDied) {
    auto target = std::make_shared<int>(1);
    auto captured = std::make_shared<int>(2);
    std::weak_ptr<int> watch = captured;
    loop.performAfter(1, target, [this, captured] { log.push_back("ran"); });
    // With the test's own reference gone, only the pending callback holds the captured object. If
    // `watch` has expired at the end, the loop has destroyed the callback as well as skipped it.
    captured.reset();
    target.reset();
    loop.advance(10);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(watch.expired());

    // Already dead when scheduled: nothing is kept for it.
    loop.performAfter(0, std::weak_ptr<int>(), noting("never"));
    loop.runPending();
    EXPECT_TRUE(log.empty());
}

TEST_F(Loop, DelayedCallKeepsItsTargetAliveWhileItRuns) {
    auto target = std::make_shared<int>(1);
    std::weak_ptr<int> watch = target;
    // The lambda holds the target by reference, so resetting it inside the call drops the test's
    // only owner. The object can survive that line only if the loop itself holds on to it while
    // the call runs.
    loop.performAfter(1, target, [&] {
        target.reset();  // the caller lets go during the call
        EXPECT_FALSE(watch.expired());
        log.push_back("ran");
    });
    // Scheduled through the weak pointer and due at the same time. Once the first call returns,
    // nothing owns the target any more, so this one is dropped.
    loop.performAfter(1, watch, noting("second"));
    loop.advance(1);
    EXPECT_EQ(log, (Log{"ran"}));
    EXPECT_TRUE(watch.expired());
}

TEST_F(Loop, DelayedCallCancelsTheNextOneOfItsTargetDueAtTheSameTime) {
    auto target = std::make_shared<int>(1);
    // Both calls are due at the same moment, so when the first runs the second is already due. The
    // loop must still look at cancellations before each call instead of committing to all that are
    // due.
    loop.performAfter(1, target, [&] {
        log.push_back("first");
        loop.cancelPerforms(target.get());
    });
    loop.performAfter(1, target, noting("second"));
    loop.advance(1);
    EXPECT_EQ(log, (Log{"first"}));
}

// --- advance

TEST_F(Loop, AdvanceRunsPostedWorkBetweenFiringsAndEndsAtItsTime) {
    loop.performAfter(10, [&] {
        // During the callback now() must be the time the call was due, 1010, and not the end of
        // the advance, 1025.
        log.push_back("a at " + std::to_string(int(loop.now() - 1000)));
        loop.post([&] {
            log.push_back("posted by a");
            // Due at 1010, like "b", but scheduled later, so it runs after "b". The posted work
            // that schedules it runs before "b", because posted work is handled between two
            // firings.
            loop.performAfter(0, noting("due at once"));
        });
    });
    loop.performAfter(10, noting("b"));
    loop.post(noting("posted before"));
    loop.advance(25);
    EXPECT_EQ(log, (Log{"posted before", "a at 10", "posted by a", "b", "due at once"}));
    // The clock goes on to the requested end, although the last call ran at 1010.
    EXPECT_EQ(loop.now(), 1025.0);
}

TEST(RunLoop, AdvanceNeedsTheManualClock) {
    core::RunLoop loop;
    EXPECT_THROW(loop.advance(1), std::logic_error);
    core::ManualClock& clock = loop.useManualClock();
    // Asking again must return the clock already in use; a fresh one would lose the time advanced
    // so far.
    EXPECT_EQ(&clock, &loop.useManualClock());
    // Read after the switch, since the test assumes nothing about the time at which the manual
    // clock starts.
    const core::TimeInterval start = loop.now();
    loop.advance(1);
    EXPECT_EQ(loop.now(), start + 1);
}

// --- posting

TEST_F(Loop, PostFromManyThreadsDeliversEverythingInOrderPerThreadOnTheLoopThread) {
    constexpr int kThreads = 8, kEach = 2000;
    // Sized before the threads start and written only by the posted callbacks. As those run on the
    // loop's thread, neither this nor `delivered` needs a lock.
    std::vector<std::vector<int>> seen(kThreads);
    int delivered = 0;
    bool onLoopThread = true;
    const auto loopThread = std::this_thread::get_id();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                loop.post([&, t, i] {
                    onLoopThread = onLoopThread && std::this_thread::get_id() == loopThread;
                    seen[t].push_back(i);
                    ++delivered;
                });
        });
    // Runs the loop while the threads are still posting, until all 8 * 2000 = 16,000 callbacks
    // have arrived. It is an EXPECT so that a timeout still reaches the joins; destroying a thread
    // that has not been joined ends the program.
    EXPECT_TRUE(loop.runUntil([&] { return delivered == kThreads * kEach; }, 20));
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(onLoopThread);
    std::vector<int> expected(kEach);
    for (int i = 0; i < kEach; ++i) expected[i] = i;
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], expected) << "thread " << t;
}

TEST_F(Loop, PostFromAnotherThreadWakesRun) {
    // The post may arrive before run() starts or while it is waiting, and both must work. stop()
    // is called inside the callback, so it takes effect on a run in progress.
    std::thread poster([&] { loop.post([&] { log.push_back("woken"); loop.stop(); }); });
    loop.run();
    poster.join();
    EXPECT_EQ(log, (Log{"woken"}));
}

// --- run, stop, runUntil

TEST_F(Loop, StopEndsRunAfterTheCurrentCallback) {
    loop.post(noting("a"));
    loop.post([&] { log.push_back("stop"); loop.stop(); });
    loop.post(noting("c"));
    loop.performAfter(0, [&] { log.push_back("timer stops"); loop.stop(); });
    loop.performAfter(0, noting("timer after"));
    loop.run();
    EXPECT_EQ(log, (Log{"a", "stop"}));
    // The first stop ended only the first run. This one picks up the "c" left in the queue and
    // goes on to the timers, until the second stop leaves "timer after" pending for runPending().
    loop.run();
    EXPECT_EQ(log, (Log{"a", "stop", "c", "timer stops"}));
    loop.runPending();
    EXPECT_EQ(log, (Log{"a", "stop", "c", "timer stops", "timer after"}));
}

TEST_F(Loop, RunUntilAnswersTheConditionWithinARealTimeBound) {
    // Timers ahead of the manual clock never fire by waiting, however long the bound.
    bool fired = false;
    loop.performAfter(1, [&] { fired = true; });
    const core::TimeInterval before = loop.now();
    // The bound of 0.02 s is real time, while the call waits for the manual clock, which waiting
    // does not move.
    EXPECT_FALSE(loop.runUntil([&] { return fired; }, 0.02));
    EXPECT_EQ(loop.now(), before);

    bool posted = false;
    loop.post([&] { posted = true; });
    EXPECT_TRUE(loop.runUntil([&] { return posted; }, 5));
    // Even with a bound of zero the condition is tested, so one that already holds gives true.
    EXPECT_TRUE(loop.runUntil([] { return true; }, 0));
}

TEST_F(Loop, RunUntilNestsInsideACallback) {
    // The nested runs go on with the same queue and heap, in their order.
    bool innerRan = false, timerPostRan = false;
    loop.post([&] {
        log.push_back("outer");
        loop.post([&] { log.push_back("inner"); innerRan = true; });
        // "inner" is queued behind "next", and the timer is due as well, so this nested run
        // handles both before "inner". The timer's callback nests once more and runs "inner" and
        // then its own post. "outer again" therefore comes last, when both nested runs have
        // returned.
        EXPECT_TRUE(loop.runUntil([&] { return innerRan; }, 5));
        log.push_back("outer again");
    });
    loop.post(noting("next"));
    loop.performAfter(0, [&] {
        log.push_back("timer");
        loop.post([&] { log.push_back("posted by timer"); timerPostRan = true; });
        EXPECT_TRUE(loop.runUntil([&] { return timerPostRan; }, 5));
    });
    EXPECT_TRUE(loop.runUntil([&] { return log.size() == 6; }, 5));
    EXPECT_EQ(log, (Log{"outer", "next", "timer", "inner", "posted by timer", "outer again"}));
}

TEST(RunLoop, RealClockTimersFireByWaiting) {
    core::RunLoop loop;
    std::vector<int> fired;
    // The later call is scheduled first, so the order 1, 2 shows that due time decides and not the
    // order of scheduling.
    loop.performAfter(0.002, [&] { fired.push_back(2); });
    loop.scheduleTimer(0.001, false, [&](core::Timer&) { fired.push_back(1); });
    EXPECT_TRUE(loop.runUntil([&] { return fired.size() == 2; }, 5));
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

TEST_F(Loop, IoHandlersRunOnTheLoop) {
    // An asio timer runs on real time, so it fires although the fixture's clock stands still. It
    // is armed before the post below, yet its handler comes second because its millisecond has to
    // pass first.
    boost::asio::steady_timer ioTimer(loop.io(), std::chrono::milliseconds(1));
    ioTimer.async_wait([&](boost::system::error_code) { log.push_back("io timer"); });
    boost::asio::post(loop.io(), noting("io post"));
    EXPECT_TRUE(loop.runUntil([&] { return log.size() == 2; }, 5));
    EXPECT_EQ(log, (Log{"io post", "io timer"}));
}

// A socket that always has more (a transfer at full speed) must not keep the loop from its timers: I/O
// that schedules more I/O without end gets a share of each pass, not all of it.
TEST(RunLoop, TimersFireWhileIoKeepsSchedulingMore) {
    core::RunLoop loop;
    constexpr int kEnough = 1'000'000;
    // -1 means that the delayed call has not fired yet; 0 is a valid count, if it fires before the
    // first handler.
    int handled = 0, handledWhenFired = -1;
    // Posts a copy of itself from inside its own handler, so there is always one more ready. The
    // chain ends at kEnough, so a loop that starved its timers would fail the last check instead
    // of running on for ever.
    std::function<void()> more = [&] {
        if (++handled < kEnough) boost::asio::post(loop.io(), more);
    };
    boost::asio::post(loop.io(), more);
    loop.performAfter(0, [&] { handledWhenFired = handled; });
    EXPECT_TRUE(loop.runUntil([&] { return handledWhenFired >= 0; }, 30));
    EXPECT_LT(handledWhenFired, kEnough);
}

// --- lifetimes

TEST(RunLoop, DestroyingTheLoopLetsGoOfEverythingItHolds) {
    // Declared outside the block so that it outlives the loop: the test can then check the timer
    // the loop left behind.
    std::shared_ptr<core::Timer> timer;
    std::weak_ptr<ReentersWhenDestroyed> watch;
    {
        core::RunLoop loop{std::make_shared<core::ManualClock>()};
        auto guard = std::make_shared<ReentersWhenDestroyed>(loop);
        watch = guard;
        // The guard is held by a repeating timer, a delayed call and a posted one. The local
        // pointer goes before the loop does, so the guard dies while the loop is being destroyed
        // and calls back into it. The test still holds the timer, so `watch` can expire only if
        // the timer gave up its callback.
        timer = loop.scheduleTimer(1, true, [guard](core::Timer&) {});
        loop.performAfter(1, [guard] {});
        loop.post([guard] {});
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(timer->isValid());
    timer->invalidate();  // safe after the loop is gone
}

TEST(MainRunLoop, CancelAllStartsItClean) {
    core::RunLoop& loop = core::RunLoop::main();
    EXPECT_EQ(&loop, &core::RunLoop::main());
    // The main loop is shared by the whole process, so anything left by an earlier test must go
    // before this one starts.
    loop.cancelAll();
    loop.useManualClock();
    bool ran = false;
    auto target = std::make_shared<int>(0);
    auto timer = loop.scheduleTimer(1, true, [&](core::Timer&) { ran = true; });
    loop.performAfter(1, target, [&] { ran = true; });
    loop.performAfter(1, [guard = std::make_shared<ReentersWhenDestroyed>(loop)] {});
    loop.post([&] { ran = true; });
    loop.stop();
    // Must drop the repeating timer, the delayed calls, the posted work and the pending stop
    // together. Releasing the guard here schedules new calls during the cancelling itself.
    loop.cancelAll();
    EXPECT_FALSE(timer->isValid());
    loop.advance(10);
    loop.cancelAll();  // what the guard scheduled as it went
    loop.post([&] { loop.stop(); });
    loop.run();  // the stop before cancelAll was dropped too
    EXPECT_FALSE(ran);
}

}  // namespace

// Steps that add up to a deadline may fall a rounding error short of it: the clock's time is whatever the
// machine's uptime was, and at 1778 s three steps of 0.1 s sum to less than 0.1 + 0.2.
TEST(RunLoopManualClock, StepsThatAddUpToADeadlineFireIt) {
    // Starts of different size and fraction round differently when tenths are added, so one start
    // alone could pass by luck.
    for (double start : {1000.0, 1778.0, 1956.3, 86400.7, 1e6 + 0.1}) {
        core::RunLoop loop{std::make_shared<core::ManualClock>(start)};
        loop.useManualClock();
        bool fired = false;
        loop.advance(0.1);
        // Scheduled after the first step, so it is due at start + 0.1 + 0.2. The two steps below
        // reach the same time by three additions of 0.1, which may round to slightly less.
        loop.scheduleTimer(0.2, false, [&](core::Timer&) { fired = true; });
        loop.advance(0.1);
        loop.advance(0.1);
        EXPECT_TRUE(fired) << "starting at " << start;
    }
}
