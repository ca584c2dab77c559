#pragma once

#include "platform/ui/NavigationController.h"

#include <string_view>

// The navigation controller of the Explore and favourites tabs: portrait and upside-down portrait only,
// turning automatically.
class QXNavigationController : public ui::NavigationController {
public:
    using ui::NavigationController::NavigationController;

    std::string_view className() const override { return "QXNavigationController"; }

    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }
};
