#include "platform/ui/detail/LayoutScheduler.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

#include <vector>

namespace ui::detail {

namespace {

struct State {
    std::vector<std::weak_ptr<View>> views;
    bool scheduled = false;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void LayoutScheduler::request(const std::shared_ptr<View>& view) {
    auto& s = state();
    s.views.push_back(view);
    if (s.scheduled) return;
    s.scheduled = true;
    core::RunLoop::main().post([] { flush(); });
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
    s.scheduled = false;
    if (!s.views.empty()) {  // still asking after the bound: carry on at the next turn
        s.scheduled = true;
        core::RunLoop::main().post([] { flush(); });
    }
}

bool LayoutScheduler::pending() { return !state().views.empty(); }

}  // namespace ui::detail
