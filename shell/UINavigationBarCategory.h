#pragma once

#include "platform/ui/Forward.h"

// The look of every navigation bar of the process: the image "navbar_background.png" over the bar's
// whole frame in place of its standard background, and the platform's blue as its tint.
struct UINavigationBarCategory {
    static constexpr const char* kBackgroundImage = "navbar_background.png";

    // Puts both drawing steps in place for every bar; doing it again changes nothing.
    static void install();

    // Draws the image into (0, 0) and the bar's frame size on every draw, then sets the tint.
    static void drawRect(ui::NavigationBar& bar, ui::GraphicsContext& context, const ui::Rect& rect);
    // Nothing: the image stands in for the standard background.
    static void drawBackgroundInRect(ui::NavigationBar& bar, ui::GraphicsContext& context, const ui::Rect& rect,
                                     ui::BarStyle style);
};
