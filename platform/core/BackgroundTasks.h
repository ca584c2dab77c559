#pragma once

#include <cstdint>
#include <functional>

namespace core {

// Work the application keeps going while it is in the background, for as long as the system's allowance
// lasts. This platform never ends the allowance of its own accord; expireAll() is the system's word that it
// has run out. Main thread only.
class BackgroundTasks {
public:
    using Id = std::uint64_t;
    static constexpr Id kInvalid = 0;

    // `expiration` runs, on the main thread, if the allowance runs out before end(id).
    static Id begin(std::function<void()> expiration);
    // The task is done; an unknown or ended id does nothing.
    static void end(Id id);
    // The allowance has run out: every running task's expiration handler runs once, in the order the tasks
    // began, and the tasks end. Tasks begun by a handler are not expired by this call.
    static void expireAll();
    static std::size_t count();

    // Tests: forgets every task, running no handler.
    static void resetForTesting();
};

}  // namespace core
