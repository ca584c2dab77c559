#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace catalogue_server {

// The targets asked of the server, in the order they arrived; control requests are left out.
// Bounded: past limits::kLoggedRequests the oldest entries go.
class RequestLog {
public:
    void add(std::string target);
    std::vector<std::string> targets() const;
    std::size_t size() const;
    void clear();
    // Waits at most `bound` until the log holds at least `count` entries; says whether it does.
    bool waitForSize(std::size_t count, std::chrono::milliseconds bound) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable grew_;
    std::deque<std::string> targets_;
};

}  // namespace catalogue_server
