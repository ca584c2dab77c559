/*
 * Limits how many requests run at once: running_ counts the launched ones, and add() parks the
 * surplus in a deque that ended() empties from the front.
 */
#include "platform/net/RequestQueue.h"

#include "platform/net/HttpRequest.h"

#include <algorithm>

namespace net {

RequestQueue& RequestQueue::shared() {
    static RequestQueue* const queue = new RequestQueue;  // never destroyed: requests end at process exit
    return *queue;
}

void RequestQueue::add(std::shared_ptr<HttpRequest> request) {
    if (running_ < kMaxRunning) {
        ++running_;
        request->launch();
        return;
    }
    waiting_.push_back(std::move(request));
}

bool RequestQueue::removeWaiting(const HttpRequest& request) {
    const auto found = std::ranges::find_if(waiting_, [&](const auto& waiting) { return waiting.get() == &request; });
    if (found == waiting_.end()) return false;
    waiting_.erase(found);
    return true;
}

void RequestQueue::ended() {
    // The guard keeps the unsigned count from wrapping below zero when a request ends after
    // resetForTesting(); a wrapped count would block further launches.
    if (running_ > 0) --running_;
    while (running_ < kMaxRunning && !waiting_.empty()) {
        auto next = std::move(waiting_.front());
        waiting_.pop_front();
        // The request is off the deque and counted before launch(), so a call back into the queue
        // sees its slot taken.
        ++running_;
        next->launch();
    }
}

void RequestQueue::resetForTesting() {
    running_ = 0;
    waiting_.clear();
}

}  // namespace net
