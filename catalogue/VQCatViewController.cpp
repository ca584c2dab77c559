/*
 * Adapts the feed screen to being pushed on a navigation stack: loading and appearing run the base
 * class's work first, then put a background image and a back button in the bar.
 */
#include "catalogue/VQCatViewController.h"

#include "shell/BackButton.h"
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
    // Set after the base call, so this item stays even if the base puts one there too.
    navigationItem()->setLeftBarButtonItem(BackButton::item(navigationController()));
}

void VQCatViewController::viewDidLoad() {
    JXViewController::viewDidLoad();
    if (auto navigation = navigationController())
        navigation->navigationBar()->backgroundView()->setImage(ui::Image::named("navbar_background.png"));
}
