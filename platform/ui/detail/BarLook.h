#pragma once

#include "platform/ui/BarStyle.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <optional>

namespace ui {
class GraphicsContext;
}

namespace ui::detail {

// The standard look of navigation bars and toolbars: a two-tone fill in the tint colour (the
// platform's steel blue without one, near-black for the black styles) with a dark line along the
// bottom. Pattern tints fill as patterns.
class BarLook {
public:
    static Color baseColor(BarStyle style, const std::optional<Color>& tint);
    static void drawBackground(GraphicsContext& context, const Rect& bounds, BarStyle style,
                               const std::optional<Color>& tint, bool translucent);
};

}  // namespace ui::detail
