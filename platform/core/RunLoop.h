#pragma once

#include <utility>  // before Asio with g++ 12 and C++20

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"

#include <boost/asio/io_context.hpp>

#include <functional>
#include <memory>

namespace core {

// The main thread's run loop: timers, delayed calls and work posted from other threads, waiting on an
// asio::io_context so that sockets can live on the same loop. Everything but post() is called on the
// loop's own thread.
class RunLoop {
public:
    // The process's main run loop, created on first use on the main thread.
    static RunLoop& main();

    explicit RunLoop(std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>());
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // --- time
    TimeInterval now() const;
    Clock& clock() const;
    // Tests: replace the clock by a manual one reading the current time; pending timers keep their dates.
    ManualClock& useManualClock();
    // Manual clock only: moves time forward by `seconds`, firing every timer and delayed call that falls
    // due on the way in deadline order (ties in scheduling order) at its own time, and running posted work.
    void advance(TimeInterval seconds);

    // --- timers
    // First firing `interval` from now.
    std::shared_ptr<Timer> scheduleTimer(TimeInterval interval, bool repeats, Timer::Callback callback);
    // First firing at `firstFireDate` on this loop's clock, then every `interval` when repeating.
    std::shared_ptr<Timer> scheduleTimer(TimeInterval firstFireDate, TimeInterval interval, bool repeats,
                                         Timer::Callback callback);

    // --- delayed calls
    // Runs `fn` after `delay` unless the target is gone by then or its calls were cancelled.
    void performAfter(TimeInterval delay, std::weak_ptr<const void> target, std::function<void()> fn);
    // Runs `fn` after `delay`, with no target to outlive.
    void performAfter(TimeInterval delay, std::function<void()> fn);
    // Cancels every delayed call still pending for this target (the pointer its shared_ptr holds).
    void cancelPerforms(const void* target);
    // Tests: drops every timer (invalidating it), delayed call and posted task, and any pending stop(), so
    // that a test case starts from a clean RunLoop::main().
    void cancelAll();
    // Tests: cancelAll(), then reads the time from `clock` as a new loop would, so that what a case reads
    // from the clock does not depend on the cases that ran before it in the process.
    void resetForTesting(std::shared_ptr<Clock> clock);

    // --- work from any thread
    void post(std::function<void()> fn);

    // --- running
    // Runs until stop().
    void run();
    // Ends the innermost run(), runUntil() or runPending() after the current callback; called while none
    // runs, it ends the next one as soon as it starts.
    void stop();
    // Runs until the condition holds or `bound` real seconds have passed; returns the condition's value.
    // The condition is checked after every callback and at least every 10 ms, so it may watch another
    // thread. With a manual clock, timers fire only through advance(), never by waiting. May be nested in
    // a callback.
    bool runUntil(const std::function<bool()>& condition, TimeInterval bound = 5.0);
    // One pass without waiting: ready I/O, the work posted so far, then the timers and delayed calls due.
    void runPending();

    // Sockets may live here; only this loop runs it, so nothing else calls run() or stop() on it.
    boost::asio::io_context& io();

private:
    friend class Timer;
    void timerInvalidated();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace core
