#pragma once

#include "catalogue/JXViewController.h"

#include <string>
#include <string_view>

// The feed of one category or one search, pushed from the Explore tab: no title, no help button, and a
// back button that pops it.
class VQCatViewController : public JXViewController {
public:
    // As the main feed's constructor; the program always gives a feed address.
    explicit VQCatViewController(std::string nibName);
    // The feed at `sourceURL` (an address that already carries a query).
    VQCatViewController(std::string nibName, std::string sourceURL);

    std::string_view className() const override { return "VQCatViewController"; }

    // A new back button at every appearance.
    void viewWillAppear(bool animated) override;
    // The feed screen's, then the bar's background image again, plain.
    void viewDidLoad() override;
};
