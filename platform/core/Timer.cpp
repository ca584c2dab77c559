#include "platform/core/Timer.h"

#include "platform/core/RunLoop.h"

namespace core {

namespace {
// What the phone platform makes of a repeating interval of zero or less; it keeps the loop from
// firing one timer forever at a single date.
constexpr TimeInterval kShortestRepeatingInterval = 0.0001;
}  // namespace

Timer::Timer(RunLoop& loop, TimeInterval fireDate, TimeInterval interval, bool repeats, Callback callback)
    : loop_(&loop),
      fireDate_(fireDate),
      interval_(repeats && !(interval > 0) ? kShortestRepeatingInterval : interval),
      repeats_(repeats),
      callback_(std::move(callback)) {}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    // The callback may hold the last reference to something that holds this timer: take it out first and
    // let it go last. While it runs, the run loop drops it when it returns.
    Callback dropped;
    if (firing_ == 0) dropped.swap(callback_);
    // The run loop may release its reference to this timer here; touch no member afterwards.
    if (sequence_ != 0) loop_->timerInvalidated();
}

}  // namespace core
