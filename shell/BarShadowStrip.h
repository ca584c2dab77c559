#pragma once

#include "platform/ui/Forward.h"

// The strip just below a 44-point bar that the catalogue screens add to its background view: an image view
// at (0, 44), as wide as the bar and 2 points high, filled with the pattern of "navbar_shadow.png".
struct BarShadowStrip {
    static constexpr const char* kPatternImage = "navbar_shadow.png";
    static constexpr float kTop = 44;
    static constexpr float kHeight = 2;

    // Adds the strip unless the background view holds one already: the screens pushed on one navigation
    // controller share its bar, and each of them adds the strip when its view loads.
    static void addOnce(ui::View& background, float width);
};
