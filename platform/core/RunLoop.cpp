#include "platform/core/RunLoop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace core {

namespace {

using RealClock = std::chrono::steady_clock;

// A condition may also change on another thread without anything being posted: look again this often.
constexpr auto kConditionRecheck = std::chrono::milliseconds(10);

RealClock::duration toDuration(TimeInterval seconds) {
    // A day is as good as forever for one wait and keeps the conversion from overflowing.
    seconds = std::clamp(seconds, 0.0, 86400.0);
    return std::chrono::ceil<RealClock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

struct RunLoop::Impl {
    // Timers and delayed calls share one heap ordered by (deadline, sequence). Entries leave lazily: an
    // invalidated timer or a cancelled call stays until it reaches the top or the heap is compacted.
    struct Entry {
        TimeInterval deadline;
        std::uint64_t sequence;
        std::shared_ptr<Timer> timer;  // a timer, or else
        std::uint32_t call;            // the slot of a delayed call
    };
    struct FiresLater {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.deadline != b.deadline ? a.deadline > b.deadline : a.sequence > b.sequence;
        }
    };
    struct DelayedCall {
        std::uint64_t sequence = 0;  // of its heap entry; 0 for a free slot
        const void* key = nullptr;
        bool targeted = false;
        std::weak_ptr<const void> target;
        std::function<void()> fn;
    };

    explicit Impl(std::shared_ptr<Clock> c) : clock(std::move(c)), manual(dynamic_cast<ManualClock*>(clock.get())) {}

    // First, so that it goes last: whatever the other members hold may still own sockets on it.
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    // Ends a sleep in io at the next deadline. Asio's own timed runs wake every second however long
    // they wait, so run() sleeps in an untimed run_one() and lets this timer end it.
    boost::asio::steady_timer wakeTimer{io};
    std::optional<TimeInterval> wakeDeadline;  // while the timer waits: the deadline it was set for
    std::uint64_t wakeGeneration = 0;

    std::shared_ptr<Clock> clock;
    ManualClock* manual;  // the clock, when it is a manual one

    std::vector<Entry> heap;
    std::vector<DelayedCall> calls;
    std::vector<std::uint32_t> freeCalls;
    std::uint64_t sequence = 0;
    std::size_t stale = 0;  // dead entries still in the heap, as far as known; only decides compaction

    std::mutex postMutex;
    std::vector<std::function<void()>> queued;  // guarded by postMutex
    bool waiting = false;                        // guarded by postMutex: the loop sleeps in io
    std::vector<std::function<void()>> batch;    // taken from queued in one go, run in order
    std::size_t batchNext = 0;

    bool stopRequested = false;

    // --- the heap

    std::uint64_t push(TimeInterval deadline, std::shared_ptr<Timer> timer, std::uint32_t call) {
        heap.push_back(Entry{deadline, ++sequence, std::move(timer), call});
        std::push_heap(heap.begin(), heap.end(), FiresLater{});
        return sequence;
    }

    bool isLive(const Entry& e) const { return e.timer ? e.timer->valid_ : calls[e.call].sequence == e.sequence; }

    Entry popTop() {
        std::pop_heap(heap.begin(), heap.end(), FiresLater{});
        Entry e = std::move(heap.back());
        heap.pop_back();
        return e;
    }

    // The earliest live entry, dropping dead ones on the way.
    const Entry* top() {
        while (!heap.empty()) {
            if (isLive(heap.front())) return &heap.front();
            popTop();
            if (stale > 0) --stale;
        }
        return nullptr;
    }

    void noteStale() {
        ++stale;
        if (stale < 64 || stale * 2 < heap.size()) return;
        std::erase_if(heap, [this](const Entry& e) { return !isLive(e); });
        std::make_heap(heap.begin(), heap.end(), FiresLater{});
        stale = 0;
    }

    // --- firing

    void fire(Entry e) {
        if (e.timer)
            fireTimer(std::move(e.timer));
        else
            fireCall(e.call);
    }

    // Keeps a timer's callback while it runs, however the callback invalidates it; a one-shot timer ends
    // its validity when its callback returns.
    struct Firing {
        Timer& timer;
        explicit Firing(Timer& t) : timer(t) { ++timer.firing_; }
        ~Firing() {
            if (!timer.repeats_) timer.valid_ = false;
            if (--timer.firing_ > 0 || timer.valid_) return;
            Timer::Callback dropped;
            dropped.swap(timer.callback_);
        }
    };

    void fireTimer(std::shared_ptr<Timer> keepAlive) {
        Timer& timer = *keepAlive;
        if (timer.repeats_) {
            // Back on the heap before the callback, so that invalidate() and cancelAll() inside it find it.
            const TimeInterval current = clock->now();
            TimeInterval next = timer.fireDate_ + timer.interval_;
            if (next <= current) {
                next = timer.fireDate_ +
                       timer.interval_ * (std::floor((current - timer.fireDate_) / timer.interval_) + 1);
                if (next <= current) next += timer.interval_;
            }
            timer.fireDate_ = next;
            timer.sequence_ = push(next, keepAlive, 0);
        }
        Firing firing(timer);
        timer.callback_(timer);
    }

    void fireCall(std::uint32_t slot) {
        DelayedCall& call = calls[slot];
        std::function<void()> fn;
        fn.swap(call.fn);
        const bool targeted = call.targeted;
        const std::shared_ptr<const void> target = targeted ? call.target.lock() : nullptr;
        release(slot);
        // The target stays alive through its call.
        if (!targeted || target) fn();
    }

    // --- delayed calls

    void schedule(TimeInterval deadline, const void* key, bool targeted, std::weak_ptr<const void> target,
                  std::function<void()> fn) {
        std::uint32_t slot;
        if (freeCalls.empty()) {
            slot = static_cast<std::uint32_t>(calls.size());
            calls.emplace_back();
        } else {
            slot = freeCalls.back();
            freeCalls.pop_back();
        }
        DelayedCall& call = calls[slot];
        call.key = key;
        call.targeted = targeted;
        call.target = std::move(target);
        call.fn = std::move(fn);
        call.sequence = push(deadline, nullptr, slot);
    }

    void release(std::uint32_t slot) {
        DelayedCall& call = calls[slot];
        call.sequence = 0;
        call.key = nullptr;
        call.target.reset();
        freeCalls.push_back(slot);
    }

    // --- posted work

    void post(std::function<void()> fn) {
        bool sleeping;
        {
            std::lock_guard lock(postMutex);
            queued.push_back(std::move(fn));
            sleeping = waiting;
            waiting = false;
        }
        if (sleeping) boost::asio::post(io, [] {});
    }

    template <typename Done>
    bool runPosted(const Done& done) {
        if (batchNext == batch.size()) {
            batch.clear();
            batchNext = 0;
            std::lock_guard lock(postMutex);
            batch.swap(queued);
        }
        // A nested run may take over the batch, so take each task out before running it.
        while (batchNext < batch.size()) {
            std::function<void()> fn = std::move(batch[batchNext++]);
            fn();
            if (done()) return true;
        }
        return false;
    }

    template <typename Done>
    bool runDue(const Done& done) {
        const TimeInterval current = clock->now();
        // What this pass schedules waits for the next one, so a call that schedules itself at once can't
        // keep the loop from its other work.
        const std::uint64_t scheduledBefore = sequence;
        for (const Entry* e = top(); e && e->deadline <= current && e->sequence <= scheduledBefore; e = top()) {
            fire(popTop());
            if (done()) return true;
        }
        return false;
    }

    // Ready I/O, at most kIoHandlersPerPass of it: a socket that always has more (an upload at full speed)
    // would otherwise keep the pass from its timers for as long as the transfer lasts.
    static constexpr int kIoHandlersPerPass = 64;
    void pollIo() {
        for (int ran = 0; ran < kIoHandlersPerPass && io.poll_one() > 0; ++ran) {
        }
    }

    // One pass: ready I/O, the posted work taken at its start, the timers due at its start. True when
    // done() asked to end.
    template <typename Done>
    bool pass(const Done& done) {
        pollIo();
        if (done()) return true;
        if (runPosted(done)) return true;
        return runDue(done);
    }

    // --- waiting

    // The next deadline on a real clock; none when nothing is scheduled or time is manual.
    std::optional<TimeInterval> nextDeadline() {
        if (manual) return std::nullopt;
        const Entry* e = top();
        if (!e) return std::nullopt;
        return e->deadline;
    }

    // Sleeps until posted work, I/O or the timeout (under a second: asio's timed runs wake every second),
    // unless posted work is pending already.
    void wait(RealClock::duration timeout) {
        if (!beginWait()) return;
        io.run_one_for(timeout);
        endWait();
    }

    // Sleeps until posted work, I/O or the deadline on the loop's clock, however far it is.
    void waitUntil(std::optional<TimeInterval> deadline) {
        if (!beginWait()) return;
        if (deadline) setWake(*deadline);
        io.run_one();
        endWait();
    }

    // The wake timer is set again only for an earlier deadline: setting it cancels its wait, which ends
    // the next sleep at once. A later one leaves it be, and the early wake sets it anew.
    void setWake(TimeInterval deadline) {
        if (wakeDeadline && *wakeDeadline <= deadline) return;
        wakeDeadline = deadline;
        wakeTimer.expires_after(toDuration(deadline - clock->now()));
        wakeTimer.async_wait([this, generation = ++wakeGeneration](const boost::system::error_code&) {
            if (generation == wakeGeneration) wakeDeadline.reset();
        });
    }

    bool beginWait() {
        std::lock_guard lock(postMutex);
        if (batchNext < batch.size() || !queued.empty()) return false;
        waiting = true;
        return true;
    }

    void endWait() {
        std::lock_guard lock(postMutex);
        waiting = false;
    }

    bool consumeStop() { return std::exchange(stopRequested, false); }

    void cancelAll() {
        // Take everything out first: the callbacks' captures may call back into the loop as they go.
        std::vector<Entry> oldHeap;
        std::vector<DelayedCall> oldCalls;
        std::vector<std::function<void()>> oldBatch;
        std::vector<std::function<void()>> oldQueued;
        std::vector<Timer::Callback> oldCallbacks;
        oldHeap.swap(heap);
        oldCalls.swap(calls);
        oldBatch.swap(batch);
        {
            std::lock_guard lock(postMutex);
            oldQueued.swap(queued);
        }
        freeCalls.clear();
        batchNext = 0;
        stale = 0;
        stopRequested = false;
        for (Entry& e : oldHeap) {
            if (!e.timer || !e.timer->valid_) continue;
            e.timer->valid_ = false;
            if (e.timer->firing_ == 0) oldCallbacks.emplace_back().swap(e.timer->callback_);
        }
    }
};

RunLoop& RunLoop::main() {
    // Never destroyed: background threads may still post to it while the process exits.
    static RunLoop* const loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : impl_(std::make_unique<Impl>(std::move(clock))) {}

RunLoop::~RunLoop() { impl_->cancelAll(); }

TimeInterval RunLoop::now() const { return impl_->clock->now(); }

Clock& RunLoop::clock() const { return *impl_->clock; }

ManualClock& RunLoop::useManualClock() {
    Impl& d = *impl_;
    if (!d.manual) {
        auto manual = std::make_shared<ManualClock>(d.clock->now());
        d.manual = manual.get();
        d.clock = std::move(manual);
    }
    return *d.manual;
}

void RunLoop::advance(TimeInterval seconds) {
    Impl& d = *impl_;
    if (!d.manual) throw std::logic_error("RunLoop::advance moves a manual clock only: call useManualClock() first");
    ManualClock& clock = *d.manual;
    const TimeInterval end = clock.now() + std::max(0.0, seconds);
    // Steps that add up to a deadline may sum to a rounding error short of it; a nanosecond covers that at
    // any uptime and is far below every interval the program uses.
    constexpr TimeInterval kRoundingSlack = 1e-9;
    const auto never = [] { return false; };
    for (;;) {
        d.io.poll();
        d.runPosted(never);
        const Impl::Entry* e = d.top();
        if (e && e->deadline <= end + kRoundingSlack) {
            // Each callback sees its own deadline as now.
            clock.set(std::max(clock.now(), e->deadline));
            d.fire(d.popTop());
            continue;
        }
        if (clock.now() >= end) return;
        clock.set(end);
    }
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(TimeInterval interval, bool repeats, Timer::Callback callback) {
    return scheduleTimer(now() + interval, interval, repeats, std::move(callback));
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(TimeInterval firstFireDate, TimeInterval interval, bool repeats,
                                              Timer::Callback callback) {
    auto timer = std::make_shared<Timer>(*this, firstFireDate, interval, repeats, std::move(callback));
    timer->sequence_ = impl_->push(firstFireDate, timer, 0);
    return timer;
}

void RunLoop::performAfter(TimeInterval delay, std::weak_ptr<const void> target, std::function<void()> fn) {
    const std::shared_ptr<const void> alive = target.lock();
    if (!alive) return;  // it could never run
    impl_->schedule(now() + delay, alive.get(), true, std::move(target), std::move(fn));
}

void RunLoop::performAfter(TimeInterval delay, std::function<void()> fn) {
    impl_->schedule(now() + delay, nullptr, false, {}, std::move(fn));
}

void RunLoop::cancelPerforms(const void* target) {
    if (!target) return;
    Impl& d = *impl_;
    // Let the calls go only once the loop is whole again: their captures may call back into it.
    std::vector<std::function<void()>> cancelled;
    for (std::uint32_t slot = 0; slot < d.calls.size(); ++slot) {
        Impl::DelayedCall& call = d.calls[slot];
        if (call.sequence == 0 || !call.targeted || call.key != target) continue;
        cancelled.emplace_back().swap(call.fn);
        d.release(slot);
        d.noteStale();
    }
}

void RunLoop::cancelAll() { impl_->cancelAll(); }

void RunLoop::resetForTesting(std::shared_ptr<Clock> clock) {
    Impl& d = *impl_;
    d.cancelAll();
    d.manual = dynamic_cast<ManualClock*>(clock.get());
    d.clock = std::move(clock);
}

void RunLoop::timerInvalidated() { impl_->noteStale(); }

void RunLoop::post(std::function<void()> fn) { impl_->post(std::move(fn)); }

void RunLoop::run() {
    Impl& d = *impl_;
    const auto stopped = [&d] { return d.stopRequested; };
    while (!d.consumeStop()) {
        if (d.pass(stopped)) continue;
        const std::optional<TimeInterval> next = d.nextDeadline();
        if (next && *next <= d.clock->now()) continue;
        d.waitUntil(next);
    }
}

void RunLoop::stop() { impl_->stopRequested = true; }

bool RunLoop::runUntil(const std::function<bool()>& condition, TimeInterval bound) {
    Impl& d = *impl_;
    const RealClock::time_point limit = RealClock::now() + toDuration(bound);
    const auto done = [&] { return d.stopRequested || condition(); };
    while (!d.consumeStop()) {
        if (condition()) return true;
        if (d.pass(done)) continue;
        RealClock::duration timeout = limit - RealClock::now();
        if (timeout <= RealClock::duration::zero()) break;
        timeout = std::min<RealClock::duration>(timeout, kConditionRecheck);
        if (const std::optional<TimeInterval> next = d.nextDeadline()) {
            const TimeInterval until = *next - d.clock->now();
            if (until <= 0) continue;
            timeout = std::min(timeout, toDuration(until));
        }
        d.wait(timeout);
    }
    return condition();
}

void RunLoop::runPending() {
    Impl& d = *impl_;
    if (d.consumeStop()) return;
    d.pass([&d] { return d.stopRequested; });
    d.consumeStop();
}

boost::asio::io_context& RunLoop::io() { return impl_->io; }

}  // namespace core
