#pragma once

#include "platform/ui/View.h"

namespace ui::detail {

// Layout passes set frames through this: setting even an unchanged frame outside an animation block
// would end a running animation of it.
inline void setFrameIfChanged(View& view, const Rect& frame) {
    if (view.frame() != frame) view.setFrame(frame);
}

}  // namespace ui::detail
