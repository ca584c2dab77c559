#include "catalogue/VQExploreViewController.h"

VQExploreViewController::VQExploreViewController(Style style) : style_(style) { setTitle("Explore"); }

ui::InterfaceOrientationMask VQExploreViewController::supportedInterfaceOrientations() const {
    return ui::OrientationMask::Portrait | ui::OrientationMask::PortraitUpsideDown;
}
