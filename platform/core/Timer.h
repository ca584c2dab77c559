#pragma once

#include "platform/core/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace core {

class RunLoop;

// A timer scheduled on a run loop. The run loop keeps a valid timer alive; a one-shot timer becomes
// invalid after it fires, a repeating one stays valid until invalidate().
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
    Callback callback_;
};

}  // namespace core
