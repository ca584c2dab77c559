#pragma once

#include "platform/ui/Forward.h"

#include <memory>

// The back button of the category and search feeds and of the web viewer: a custom 42 by 31 button at
// (0, 2) on the stretched "button_back.png" with the image "button_back_arrow.png"; a tap pops the
// navigation controller, animated.
struct BackButton {
    static constexpr float kWidth = 42;
    static constexpr float kHeight = 31;

    // The bar item for a screen on `navigation`; a tap once the controller is gone does nothing.
    static std::shared_ptr<ui::BarButtonItem> item(const std::weak_ptr<ui::NavigationController>& navigation);
};
