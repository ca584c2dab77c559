#pragma once

#include <atomic>
#include <chrono>

namespace core {

// Seconds, as everywhere in the program's own code.
using TimeInterval = double;

// Where the run loop reads the time. The program uses the steady clock; tests use a manual clock
// that only moves when the test advances the run loop.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed start; never goes backwards.
    virtual TimeInterval now() const = 0;
};

class SteadyClock final : public Clock {
public:
    TimeInterval now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(TimeInterval start = 1000.0) : current_(start) {}
    TimeInterval now() const override { return current_.load(); }
    // Only the run loop moves it, firing what falls due on the way (RunLoop::advance).
    void set(TimeInterval t) { current_.store(t); }

private:
    std::atomic<TimeInterval> current_;
};

}  // namespace core
