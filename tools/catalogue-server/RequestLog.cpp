/*
 * Keeps a bounded queue of request targets under one mutex and lets a caller wait for it to grow.
 */
#include "tools/catalogue-server/RequestLog.h"

#include "tools/catalogue-server/Limits.h"

namespace catalogue_server {

void RequestLog::add(std::string target) {
    {
        std::lock_guard lock(mutex_);
        targets_.push_back(std::move(target));
        // One entry in, at most one out, so the bound holds after each add.
        if (targets_.size() > limits::kLoggedRequests) targets_.pop_front();
    }
    grew_.notify_all();
}

std::vector<std::string> RequestLog::targets() const {
    std::lock_guard lock(mutex_);
    return {targets_.begin(), targets_.end()};
}

std::size_t RequestLog::size() const {
    std::lock_guard lock(mutex_);
    return targets_.size();
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    targets_.clear();
}

bool RequestLog::waitForSize(std::size_t count, std::chrono::milliseconds bound) const {
    std::unique_lock lock(mutex_);
    // The predicate is tested under the lock, so entries already logged satisfy it at once and
    // spurious wakeups do no harm.
    return grew_.wait_for(lock, bound, [&] { return targets_.size() >= count; });
}

}  // namespace catalogue_server
