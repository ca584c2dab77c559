#include "platform/server/Gate.h"

namespace server {

void Gate::open() {
    std::vector<std::function<void()>> released;
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        released.swap(waiting_);
    }
    for (auto& go : released) go();  // without the lock: a callback may ask the gate again
}

bool Gate::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::size_t Gate::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

void Gate::whenOpen(std::function<void()> go) {
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            waiting_.push_back(std::move(go));
            return;
        }
    }
    go();
}

}  // namespace server
