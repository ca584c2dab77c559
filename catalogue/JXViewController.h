#pragma once

#include "platform/ui/ViewController.h"

#include <string>
#include <string_view>

// The feed screen: a catalogue feed as a grid of video tiles. Made as the main feed of the first tab, or
// for the feed of one category or one search. Its view comes from the interface file it is given:
// "JXViewController_iPad" on a tablet, "JXViewController_iPhone" on a phone.
class JXViewController : public ui::ViewController {
public:
    static constexpr const char* kMainFeedPath = "/scripts/jsonNew.php?q=paged";

    // The main feed of the catalogue server, titled "Tovix".
    explicit JXViewController(std::string nibName);
    // The feed at `sourceURL` (an address that already carries a query), with an empty title.
    JXViewController(std::string nibName, std::string sourceURL);

    std::string_view className() const override { return "JXViewController"; }

    const std::string& sourceURL() const { return sourceURL_; }

private:
    std::string sourceURL_;
};
