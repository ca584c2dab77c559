#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

// How a view places content of its own size in its bounds; the values are the platform's.
enum class ContentMode {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,  // drawn as ScaleToFill
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Where content of `contentSize` lands in `bounds` under `mode`. Unscaled modes keep the content's size and may
// reach outside the bounds; an empty content size gives an empty rectangle at the bounds' centre.
Rect contentRect(ContentMode mode, Size contentSize, const Rect& bounds);

}  // namespace ui
