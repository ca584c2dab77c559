#pragma once

#include "platform/core/RunLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace core {

// Work off the main thread, on the process's one pool: threadCount() threads, taking work in the order it
// came. Every piece of work holds a thread until it returns, so work here must be short and must not wait:
// decoding, computing, reading a regular file. Work that can wait for long (a child process, a network peer,
// a pipe) would stall everything queued behind it; it waits on a run loop or on a thread of its own.
//
// The pool is never destroyed and its threads are never joined, so quitting never waits for work under way,
// and work still running or queued while the process ends finds the pool alive. Such work may meet statics
// already destroyed, so it touches none: only what it captured, the heap, and RunLoop::main() (never
// destroyed either).
class Background {
public:
    // One per core the machine reports, at least two.
    static unsigned threadCount();

    // Any thread.
    static void run(std::function<void()> work);

    // Runs `work` on the pool and hands its result to `done` on `loop`, queued without waiting. The pool
    // lets go of both before it queues the result, so they are released on the loop's thread.
    template <typename Work, typename Done>
    static void run(Work work, Done done, RunLoop& loop = RunLoop::main());
};

template <typename Work, typename Done>
void Background::run(Work work, Done done, RunLoop& loop) {
    using Result = std::invoke_result_t<Work&>;
    struct Job {
        Work work;
        Done done;
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
    };
    // Shared, because a std::function copies what it holds and the pieces need not be copyable.
    auto job = std::make_shared<Job>(Job{std::move(work), std::move(done), std::nullopt});
    run([job = std::move(job), &loop]() mutable {
        if constexpr (std::is_void_v<Result>) {
            job->work();
            loop.post([job = std::move(job)] { job->done(); });
        } else {
            job->result.emplace(job->work());
            loop.post([job = std::move(job)] { job->done(std::move(*job->result)); });
        }
    });
}

}  // namespace core
