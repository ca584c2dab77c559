#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/Touch.h"

// What both tap views do with ended touches: one of them decides by its tap count which handler runs (1, 2
// or 3 taps; any other count runs none), and the touches go on up the responder chain in every case.
template <class TapView>
void reportTaps(TapView& view, const ui::TouchSet& touches) {
    if (!touches.empty() && touches.front()) {
        const ui::Touch& touch = *touches.front();
        switch (touch.tapCount()) {
            case 1: view.handleSingleTap(touch); break;
            case 2: view.handleDoubleTap(touch); break;
            case 3: view.handleTripleTap(touch); break;
            default: break;
        }
    }
    if (auto next = view.nextResponder()) next->touchesEnded(touches);
}
