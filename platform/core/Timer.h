#pragma once

#include "platform/core/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace core {

class RunLoop;

// A timer scheduled on a run loop. The run loop keeps a valid timer alive; a one-shot timer becomes
// invalid after it fires, a repeating one stays valid until invalidate(). A repeating timer keeps to its
// schedule: the next date is the previous date plus the interval, and a loop late by several intervals
// fires once and moves on to the first date after now; from its firing on, fireDate() is the next date.
// A repeating interval of 0 or less becomes 0.1 ms.
// invalidate() may be called from any callback, the timer's own included; it drops the callback, so
// nothing the callback holds outlives the timer's validity.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    Timer(RunLoop& loop, TimeInterval fireDate, TimeInterval interval, bool repeats, Callback callback);

    void invalidate();
    bool isValid() const { return valid_; }
    TimeInterval fireDate() const { return fireDate_; }
    TimeInterval timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }

private:
    friend class RunLoop;

    RunLoop* loop_;
    TimeInterval fireDate_;
    TimeInterval interval_;
    bool repeats_;
    bool valid_ = true;
    std::uint64_t sequence_ = 0;  // scheduling order, breaks ties between equal deadlines
    int firing_ = 0;              // callbacks under way: the callback is dropped only once they return
    Callback callback_;
};

}  // namespace core
