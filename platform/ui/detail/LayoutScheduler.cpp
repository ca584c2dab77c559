#include "platform/ui/detail/LayoutScheduler.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/detail/FrameRequest.h"

#include <vector>

namespace ui::detail {

namespace {

struct State {
    std::vector<std::weak_ptr<View>> views;
    // Held by the posted flush: a flush that was dropped unrun (a test clearing the loop) lets this
    // expire, so the next request posts a new one.
    std::weak_ptr<int> scheduled;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void LayoutScheduler::request(const std::shared_ptr<View>& view) {
    auto& s = state();
    s.views.push_back(view);
    FrameRequest::changed();
    if (!s.scheduled.expired()) return;
    schedule();
}

void LayoutScheduler::schedule() {
    auto token = std::make_shared<int>(0);
    state().scheduled = token;
    core::RunLoop::main().post([token] { flush(); });
}

void LayoutScheduler::flush() {
    auto& s = state();
    // A layout pass may ask for more layout; run until nothing is left, with a bound against a view
    // that asks again on every pass.
    for (int round = 0; round < 100 && !s.views.empty(); ++round) {
        auto views = std::move(s.views);
        s.views.clear();
        for (auto& weak : views) {
            if (auto view = weak.lock()) view->layoutIfNeeded();
        }
    }
    s.scheduled.reset();
    if (!s.views.empty()) schedule();  // still asking after the bound: carry on at the next turn
}

bool LayoutScheduler::pending() { return !state().views.empty(); }

}  // namespace ui::detail
