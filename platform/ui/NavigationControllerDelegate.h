#pragma once

#include "platform/ui/Forward.h"

namespace ui {

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    // Around a push or a pop while the navigation controller is on screen: before the new top's
    // willAppear, and after its didAppear.
    virtual void willShowViewController(NavigationController& navigationController, ViewController& viewController,
                                        bool animated) {
        (void)navigationController, (void)viewController, (void)animated;
    }
    virtual void didShowViewController(NavigationController& navigationController, ViewController& viewController,
                                       bool animated) {
        (void)navigationController, (void)viewController, (void)animated;
    }
};

}  // namespace ui
