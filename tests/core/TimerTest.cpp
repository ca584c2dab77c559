/*
 * Checks when the timers and delayed calls of a run loop fire, and when they let go of their
 * callbacks, without waiting in real time. The cases schedule work on the fixture's loop, move
 * time with advance(), or set the clock by hand and call runPending(), and then mostly compare the
 * fixture's log with the expected names and times. Log times count from the start value 1000,
 * while fireDate() is compared as an absolute time. Weak pointers to captured objects show whether
 * a callback has been destroyed.
 */
#include "platform/core/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using core::TimeInterval;

// A loop of its own on a manual clock starting at 1000, and a log of what fired when (seconds from start).
class Timers : public ::testing::Test {
protected:
    // Must stay declared before the loop: members are initialised in declaration order, and the
    // loop is built from this pointer.
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>(1000.0);
    core::RunLoop loop{clock};
    std::vector<std::pair<std::string, TimeInterval>> log;

    void note(const std::string& what) { log.emplace_back(what, loop.now() - 1000.0); }
    core::Timer::Callback noting(std::string what) {
        return [this, what](core::Timer&) { note(what); };
    }
    std::function<void()> notingCall(std::string what) {
        return [this, what] { note(what); };
    }
    using Log = std::vector<std::pair<std::string, TimeInterval>>;
};

TEST_F(Timers, RepeatingTimerKeepsItsFirstFiringDateThenItsInterval) {
    // The favourites store's save timer: first 30 s after creation, then every 60 s.
    auto timer = loop.scheduleTimer(loop.now() + 30, 60, true, noting("save"));
    // Stops half a second short of the first date, 1030. The next step ends at exactly 1230, after
    // the firing at 1210, so the following date is 1270.
    loop.advance(29.5);
    EXPECT_TRUE(log.empty());
    loop.advance(200.5);
    EXPECT_EQ(log, (Log{{"save", 30}, {"save", 90}, {"save", 150}, {"save", 210}}));
    EXPECT_EQ(loop.now(), 1230.0);
    EXPECT_TRUE(timer->isValid());
    EXPECT_EQ(timer->fireDate(), 1270.0);
}

TEST_F(Timers, OneShotTimerFiresOnceAndLetsGoOfItsCallback) {
    auto captured = std::make_shared<int>(7);
    std::weak_ptr<int> watch = captured;
    auto timer = loop.scheduleTimer(5, false, [this, captured](core::Timer& t) {
        EXPECT_TRUE(t.isValid());
        note("once");
    });
    // Leaves the callback's copy as the last owner. The timer is still held below, so the weak
    // pointer can expire only if the timer gave up its callback.
    captured.reset();
    loop.advance(100);
    EXPECT_EQ(log, (Log{{"once", 5}}));
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watch.expired());
}

TEST_F(Timers, LateRepeatingTimerFiresOnceAndMovesToTheNextDateAfterNow) {
    auto timer = loop.scheduleTimer(10, true, noting("tick"));
    // Dates 1010 to 1040 have passed by now. They give a single firing, and the next date stays on
    // the original grid: 1050, not 1045 + 10 = 1055.
    clock->set(1045);  // the loop was busy for more than three intervals
    loop.runPending();
    EXPECT_EQ(log, (Log{{"tick", 45}}));
    EXPECT_EQ(timer->fireDate(), 1050.0);
    loop.advance(5);
    EXPECT_EQ(log, (Log{{"tick", 45}, {"tick", 50}}));
}

TEST_F(Timers, RepeatingTimerWithoutIntervalStillMovesOn) {
    int fired = 0;
    auto timer = loop.scheduleTimer(0, true, [&](core::Timer&) { ++fired; });
    EXPECT_GT(timer->timeInterval(), 0);
    loop.advance(0.01);
    // 100 firings in 0.01 s mean a substitute interval of about 0.0001 s; the tolerance of one
    // allows for rounding in the summed dates.
    EXPECT_NEAR(fired, 100, 1);
}

TEST_F(Timers, EqualDeadlinesFireInSchedulingOrderAcrossTimersAndDelayedCalls) {
    auto target = std::make_shared<int>(0);
    auto a = loop.scheduleTimer(loop.now() + 10, 0, false, noting("timer a"));
    loop.performAfter(10, target, notingCall("call b"));
    auto c = loop.scheduleTimer(10, true, noting("timer c"));
    loop.performAfter(10, notingCall("call d"));
    loop.performAfter(4, notingCall("call e, earlier"));
    loop.advance(10);
    EXPECT_EQ(log, (Log{{"call e, earlier", 4}, {"timer a", 10}, {"call b", 10}, {"timer c", 10}, {"call d", 10}}));
}

TEST_F(Timers, InvalidateBeforeFiringDropsTheTimerAndItsCallbackAtOnce) {
    auto captured = std::make_shared<int>(1);
    std::weak_ptr<int> watch = captured;
    auto timer = loop.scheduleTimer(5, true, [captured](core::Timer&) { FAIL() << "invalidated timer fired"; });
    captured.reset();
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watch.expired());
    loop.advance(60);
}

TEST_F(Timers, InvalidateInsideItsOwnCallbackBreaksTheCycle) {
    // The callback holds the timer itself: only invalidate() can end that cycle.
    std::weak_ptr<core::Timer> watch;
    {
        auto timer = loop.scheduleTimer(1, true, noting("tick"));
        watch = timer;
        int ticks = 0;
        // The returned pointer is dropped, so the loop itself has to keep this timer alive. The
        // lambda is mutable because its own copy of ticks must survive from one call to the next.
        loop.scheduleTimer(loop.now() + 0.5, 1, true, [this, timer, ticks](core::Timer& self) mutable {
            note("watcher");
            if (++ticks == 2) {
                timer->invalidate();
                self.invalidate();
                note("after invalidate");  // the callback's captures still live while it runs
                EXPECT_TRUE(timer);
            }
        });
    }
    loop.advance(10);
    EXPECT_EQ(log, (Log{{"watcher", 0.5}, {"tick", 1}, {"watcher", 1.5}, {"after invalidate", 1.5}}));
    EXPECT_TRUE(watch.expired());
}

TEST_F(Timers, CallbackInvalidatesAndSchedulesOtherTimers) {
    // Declared ahead of the callback that captures it by reference, and filled in before the loop
    // runs. It is scheduled after "first" for the same date, so it is still pending when
    // invalidated.
    std::shared_ptr<core::Timer> due;
    auto first = loop.scheduleTimer(5, false, [&](core::Timer&) {
        note("first");
        due->invalidate();
        loop.scheduleTimer(0, false, noting("scheduled at 5"));
        loop.scheduleTimer(2, false, noting("scheduled for 7"));
    });
    due = loop.scheduleTimer(5, false, noting("invalidated"));
    loop.advance(7);
    EXPECT_EQ(log, (Log{{"first", 5}, {"scheduled at 5", 5}, {"scheduled for 7", 7}}));
}

TEST_F(Timers, ManyInvalidatedTimersLeaveOnlyTheLiveOnesFiring) {
    // Enough dead entries to make the heap compact itself while live ones wait.
    std::vector<std::shared_ptr<core::Timer>> timers;
    // The survivors are the multiples of 100, for which i % 50 is 0. All ten are therefore due
    // after 1 s and must fire in scheduling order.
    for (int i = 0; i < 1000; ++i) timers.push_back(loop.scheduleTimer(1 + i % 50, false, noting(std::to_string(i))));
    for (int i = 0; i < 1000; ++i)
        if (i % 100 != 0) timers[i]->invalidate();
    loop.advance(100);
    EXPECT_EQ(log, (Log{{"0", 1}, {"100", 1}, {"200", 1}, {"300", 1}, {"400", 1}, {"500", 1}, {"600", 1}, {"700", 1},
                        {"800", 1}, {"900", 1}}));
}

}  // namespace
