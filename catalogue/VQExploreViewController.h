#pragma once

#include "platform/ui/ViewController.h"

#include <string_view>

// The Explore screen, root of the second tab: the catalogue's categories in a table, with a search bar.
// It turns to portrait and upside-down portrait only.
class VQExploreViewController : public ui::ViewController {
public:
    // The styles of a table screen; the Explore list is plain.
    enum class Style { Plain, Grouped };

    // Titled "Explore".
    explicit VQExploreViewController(Style style);

    std::string_view className() const override { return "VQExploreViewController"; }
    Style style() const { return style_; }

    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }

private:
    Style style_;
};
