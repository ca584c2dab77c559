/*
 * Keeps one handler and an armed flag, passing on the first change after arming and dropping the
 * rest.
 */
#include "platform/ui/detail/FrameRequest.h"

namespace ui::detail {

namespace {

struct State {
    std::function<void()> handler;
    bool armed = false;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void FrameRequest::setHandler(std::function<void()> handler) {
    State& s = state();
    s.handler = std::move(handler);
    s.armed = bool(s.handler);
}

void FrameRequest::arm() { state().armed = bool(state().handler); }

void FrameRequest::changed() {
    State& s = state();
    if (!s.armed) return;
    // Cleared before the call, so a change made inside the handler does not call it again.
    s.armed = false;
    auto handler = s.handler;  // a copy: the handler may replace itself
    handler();
}

}  // namespace ui::detail
