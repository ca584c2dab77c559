#include "platform/ui/ImageDecodeQueue.h"

#include "platform/core/Background.h"
#include "platform/core/RunLoop.h"

#include <deque>
#include <utility>

namespace ui {

struct ImageDecodeQueue::State : std::enable_shared_from_this<State> {
    unsigned atOnce = 1;
    unsigned running = 0;
    bool closed = false;
    std::deque<std::pair<Decode, Done>> waiting;

    void startWhatFits() {
        while (!closed && running < atOnce && !waiting.empty()) {
            auto [decode, done] = std::move(waiting.front());
            waiting.pop_front();
            ++running;
            auto report = [state = weak_from_this(), done = std::move(done)](std::shared_ptr<const Image> image) {
                auto self = state.lock();
                if (!self) return;
                --self->running;
                // `done` may end the queue's owner: the state outlives the call.
                if (!self->closed) done(std::move(image));
                self->startWhatFits();
            };
            core::Background::run(std::move(decode), std::move(report));
        }
    }
};

ImageDecodeQueue::ImageDecodeQueue(unsigned atOnce) : state_(std::make_shared<State>()) {
    state_->atOnce = atOnce > 0 ? atOnce : 1;
}

ImageDecodeQueue::~ImageDecodeQueue() {
    state_->closed = true;
    state_->waiting.clear();
}

void ImageDecodeQueue::add(Decode decode, Done done) {
    state_->waiting.emplace_back(std::move(decode), std::move(done));
    state_->startWhatFits();
}

std::size_t ImageDecodeQueue::count() const { return state_->running + state_->waiting.size(); }

}  // namespace ui
