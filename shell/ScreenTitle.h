#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <string>

// The title of the catalogue and downloads screens: a label as wide and high as the navigation bar (whole
// points), "HelveticaNeue" 26, black on clear, centred.
struct ScreenTitle {
    static constexpr float kFontSize = 26;

    static std::shared_ptr<ui::Label> label(const std::string& text, ui::Size barSize);
    // The screen's title view made from `text`, and its navigation bar's background image and shadow strip
    // (when it is in a navigation controller); answers the title label.
    static std::shared_ptr<ui::Label> decorate(ui::ViewController& screen, const std::string& text);
};
