#include "catalogue/VQCatViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

VQCatViewController::VQCatViewController(std::string nibName) : JXViewController(std::move(nibName)) {}

VQCatViewController::VQCatViewController(std::string nibName, std::string sourceURL)
    : JXViewController(std::move(nibName), std::move(sourceURL)) {}

void VQCatViewController::viewWillAppear(bool animated) {
    JXViewController::viewWillAppear(animated);
    auto back = ui::Button::create(ui::Rect(0, 2, kBackButtonWidth, kBackButtonHeight));
    if (auto image = ui::Image::named("button_back.png"))
        back->setBackgroundImage(image->resizable({16, 14, 16, 4}), ui::ControlState::Normal);
    back->setImage(ui::Image::named("button_back_arrow.png"), ui::ControlState::Normal);
    std::weak_ptr<ui::NavigationController> navigation = navigationController();
    back->addTarget(
        navigation,
        [navigation](ui::Control&) {
            if (auto n = navigation.lock()) n->popViewControllerAnimated(true);
        },
        ui::ControlEvent::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
}

void VQCatViewController::viewDidLoad() {
    JXViewController::viewDidLoad();
    if (auto navigation = navigationController())
        navigation->navigationBar()->backgroundView()->setImage(ui::Image::named("navbar_background.png"));
}
