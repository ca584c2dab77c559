#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui::detail {

// Layout passes set frames through this: setting even an unchanged frame outside an animation block
// would end a running animation of it.
inline void setFrameIfChanged(View& view, const Rect& frame) {
    if (view.frame() != frame) view.setFrame(frame);
}

// A container shows one child's view, at the container's size (none: an empty container).
inline void showAlone(View& container, const std::shared_ptr<View>& view) {
    auto shown = container.subviews();
    for (auto& other : shown) {
        if (other != view) other->removeFromSuperview();
    }
    if (!view) return;
    view->setFrame(container.bounds());
    if (view->superview().get() != &container) container.addSubview(view);
}

}  // namespace ui::detail
