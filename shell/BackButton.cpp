/*
 * Wraps an image button in a bar item and ties its tap to the navigation controller.
 */
#include "shell/BackButton.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<ui::BarButtonItem> BackButton::item(const std::weak_ptr<ui::NavigationController>& navigation) {
    auto back = ui::Button::create(ui::Rect(0, 2, kWidth, kHeight));
    // Without the background image the button is still made, just without a background.
    if (auto image = ui::Image::named("button_back.png"))
        back->setBackgroundImage(image->resizable({16, 14, 16, 4}), ui::ControlState::Normal);
    back->setImage(ui::Image::named("button_back_arrow.png"), ui::ControlState::Normal);
    back->addTarget(
        navigation,
        [navigation](ui::Control&) {
            // The weak capture does not keep the controller alive; lock() holds it during the pop.
            if (auto n = navigation.lock()) n->popViewControllerAnimated(true);
        },
        ui::ControlEvent::TouchUpInside);
    return ui::BarButtonItem::withCustomView(back);
}
