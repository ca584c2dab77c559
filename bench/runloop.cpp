// The run loop against bare Asio doing the same work in the same run: a million timers scheduled and
// fired, a million delayed calls, and a million tasks posted from other threads.
#include "bench/support/Compare.h"
#include "bench/support/Timing.h"

#include <utility>  // before Asio with g++ 12 and C++20

#include "platform/core/RunLoop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int kCount = 1'000'000;
constexpr int kPosters = 4;
constexpr int kRounds = 5;
constexpr double kLimit = 2;  // within twice the bare figure

using bench::Clock;
using bench::secondsSince;

// Delays spread over the first millisecond in a fixed pseudo-random order, so the heaps do real work.
std::vector<double> makeDelays() {
    std::vector<double> delays(kCount);
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    for (double& d : delays) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        d = static_cast<double>(state >> 40) / static_cast<double>(1u << 24) * 0.001;
    }
    return delays;
}

// Schedules one entry per delay with `schedule(loop, delay, fired)` and runs the loop until all have fired.
template <typename Schedule>
double loopSchedules(const std::vector<double>& delays, const Schedule& schedule) {
    core::RunLoop loop;
    int fired = 0;
    const auto start = Clock::now();
    for (double d : delays) schedule(loop, d, fired);
    loop.run();
    return secondsSince(start);
}

double loopTimers(const std::vector<double>& delays) {
    return loopSchedules(delays, [](core::RunLoop& loop, double d, int& fired) {
        loop.scheduleTimer(d, false, [&loop, &fired](core::Timer&) { if (++fired == kCount) loop.stop(); });
    });
}

double loopDelayedCalls(const std::vector<double>& delays) {
    return loopSchedules(delays, [](core::RunLoop& loop, double d, int& fired) {
        loop.performAfter(d, [&loop, &fired] { if (++fired == kCount) loop.stop(); });
    });
}

double asioTimers(const std::vector<double>& delays) {
    boost::asio::io_context io;
    int fired = 0;
    const auto start = Clock::now();
    std::vector<boost::asio::steady_timer> timers;
    timers.reserve(kCount);
    for (double d : delays) {
        timers.emplace_back(io, start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(d)));
        timers.back().async_wait([&](boost::system::error_code) { ++fired; });
    }
    io.run();
    const double elapsed = secondsSince(start);
    timers.clear();  // outside the time, as the run loop's own teardown is
    return elapsed;
}

// Posts kCount tasks from kPosters threads with `postOne` while `run` runs the receiving loop.
template <typename PostOne, typename Run>
double postFromThreads(const PostOne& postOne, const Run& run) {
    std::latch go(kPosters + 1);
    const auto start = Clock::now();
    std::vector<std::thread> posters;
    for (int t = 0; t < kPosters; ++t)
        posters.emplace_back([&] {
            go.arrive_and_wait();
            for (int i = 0; i < kCount / kPosters; ++i) postOne();
        });
    go.arrive_and_wait();
    run();
    const double elapsed = secondsSince(start);
    for (std::thread& t : posters) t.join();
    return elapsed;
}

double loopPosts() {
    core::RunLoop loop;
    int ran = 0;
    return postFromThreads([&] { loop.post([&] { if (++ran == kCount) loop.stop(); }); }, [&] { loop.run(); });
}

double asioPosts() {
    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    int ran = 0;
    return postFromThreads([&] { boost::asio::post(io, [&] { if (++ran == kCount) io.stop(); }); },
                           [&] { io.run(); });
}

void compare(const char* name, std::function<double()> ours, std::function<double()> peer) {
    bench::compare(name, kLimit, kRounds, {"run loop", std::move(ours)}, {"asio", std::move(peer)});
}

}  // namespace

int main() {
    const std::vector<double> delays = makeDelays();
    compare("runloop.timers", [&] { return loopTimers(delays); }, [&] { return asioTimers(delays); });
    compare("runloop.delayed_calls", [&] { return loopDelayedCalls(delays); }, [&] { return asioTimers(delays); });
    compare("runloop.posts", loopPosts, asioPosts);
    return bench::exitStatus();
}
