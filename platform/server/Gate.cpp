/*
 * Keeps callbacks in a map ordered by ticket; open runs them in that order and then empties the
 * map.
 */
#include "platform/server/Gate.h"

namespace server {

void Gate::open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    for (auto& [ticket, go] : waiting_) go();
    waiting_.clear();
}

bool Gate::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::size_t Gate::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

Gate::Ticket Gate::whenOpen(std::function<void()> go) {
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            waiting_.emplace(next_, std::move(go));
            return next_++;
        }
    }
    // Runs outside the lock, on the caller's thread. Tickets start at 1, so withdrawing the 0
    // returned here removes nothing.
    go();
    return 0;
}

void Gate::withdraw(Ticket ticket) {
    std::lock_guard lock(mutex_);
    waiting_.erase(ticket);
}

}  // namespace server
