#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace ui {

// A layer's shadow: its colour at `opacity`, moved by `offset` and blurred over `radius` points.
struct Shadow {
    Color color = Color::blackColor();
    float opacity = 0;  // the platform's default: no shadow
    Size offset{0, -3};
    float radius = 3;

    bool isVisible() const { return opacity > 0 && color.alpha > 0; }
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

}  // namespace ui
