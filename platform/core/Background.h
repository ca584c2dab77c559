#pragma once

#include "platform/core/RunLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace core {

// Work off the main thread: each call runs on a new thread of its own, which ends with the work.
class Background {
public:
    static void run(std::function<void()> work);

    // Runs `work` on a new thread and hands its result to `done` on `loop`, queued without waiting. The
    // thread lets go of both before it queues the result, so they are released on the loop's thread.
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
