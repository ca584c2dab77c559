#pragma once

#include "platform/ui/ViewController.h"

#include <string>
#include <string_view>

// The favourites screen, root of the third tab: the starred videos as a grid of video tiles. Its view
// comes from the same interface files as the feed screen's.
class VQFavViewController : public ui::ViewController {
public:
    // Titled "Favorites"; nothing else is prepared before the view loads.
    explicit VQFavViewController(std::string nibName);

    std::string_view className() const override { return "VQFavViewController"; }
};
