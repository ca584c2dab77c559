#pragma once

#include "platform/ui/Forward.h"

#include <memory>
#include <string_view>

// How the viewer finds the platform player's controls overlay in the player's view.
class PlayerControls {
public:
    static constexpr int kOverlayTag = 1003;
    static constexpr const char* kOverlayMinimumVersion = "6.0";

    // From system version 6.0 the tag rule; before it, the last view three levels down (in subview order)
    // whose class name ends in "Overlay". Null when there is none.
    static std::shared_ptr<ui::View> overlayOf(const std::shared_ptr<ui::View>& playerView);
    // The view tagged 1003 within the first subview of the player's view, whatever the version.
    static std::shared_ptr<ui::View> taggedOverlayOf(const std::shared_ptr<ui::View>& playerView);
    // Of the class "MPFullScreenVideoOverlay" or a subclass.
    static bool isOverlayClass(const ui::View* view);
    // Versions compared as numbers, part by part ("6.10" is after "6.9"; a missing part counts as 0).
    static bool isVersionAtLeast(std::string_view version, std::string_view minimum);
};
