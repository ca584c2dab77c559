#pragma once

#include <functional>

namespace ui::detail {

// How a display hears that its next frame may differ from its last, so that it need not look every
// frame: the first visual change, layout request, or animation begun or ended after the display armed it
// calls the handler once; the display arms it again once it has taken its frame. One listener, the
// window's display. Main thread only.
class FrameRequest {
public:
    // The handler must not draw: it is called from inside the change. An empty one stops listening.
    static void setHandler(std::function<void()> handler);
    static void arm();
    // From View, the layout scheduler and animations.
    static void changed();
};

}  // namespace ui::detail
