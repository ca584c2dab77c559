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
            // The slot is free once the result has been taken, or once it is dropped unrun (a run loop
            // cleared of its posted work): a lost result must not hold its slot for good.
            auto slot = std::shared_ptr<void>(nullptr, [state = weak_from_this()](void*) {
                if (auto self = state.lock()) --self->running;
            });
            auto report = [state = weak_from_this(), slot = std::move(slot),
                           done = std::move(done)](std::shared_ptr<const Image> image) mutable {
                auto self = state.lock();
                if (!self) return;
                slot.reset();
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
