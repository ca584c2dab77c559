/*
 * Restricts this navigation controller to the two portrait orientations.
 */
#include "shell/QXNavigationController.h"

ui::InterfaceOrientationMask QXNavigationController::supportedInterfaceOrientations() const {
    return ui::OrientationMask::Portrait | ui::OrientationMask::PortraitUpsideDown;
}
