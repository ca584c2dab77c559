#pragma once

#include "platform/core/Forward.h"

#include <sys/types.h>

namespace core {

// Collects the exit status of a child process when it ends, so that no zombie is left, with no thread
// waiting for it: the loop watches a descriptor of the child that turns readable when it ends. A child may
// run for hours (a browser it started), so it must hold none of the background pool's few threads; only a
// system that gives no such descriptor has a thread of its own wait for it.
class ChildReaper {
public:
    // On the loop's thread; the child is reaped there, while the loop runs.
    static void reap(pid_t child, RunLoop& loop);
};

}  // namespace core
