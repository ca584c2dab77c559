#pragma once

#include "platform/net/Forward.h"

#include <cstddef>
#include <deque>
#include <memory>

namespace net {

// The one queue every HttpRequest starts through: at most kMaxRunning run at once, the others wait in the
// order they were started. Main thread only.
class RequestQueue {
public:
    static constexpr std::size_t kMaxRunning = 4;

    static RequestQueue& shared();

    // Runs the request now, or once an earlier one has ended; the queue keeps it alive while it waits.
    void add(std::shared_ptr<HttpRequest> request);
    // Takes a request that has not begun out of the queue; false when it was not waiting.
    bool removeWaiting(const HttpRequest& request);
    // A running request has ended: the next waiting one begins.
    void ended();

    std::size_t running() const { return running_; }
    std::size_t waiting() const { return waiting_.size(); }

    // Tests: forgets every request, starting none.
    void resetForTesting();

private:
    std::size_t running_ = 0;
    std::deque<std::shared_ptr<HttpRequest>> waiting_;
};

}  // namespace net
