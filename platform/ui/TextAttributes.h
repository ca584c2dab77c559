#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <optional>

namespace ui {

// The title text attributes a bar item takes per control state; what is left unset keeps the bar's
// standard look.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> textColor;
    std::optional<Color> textShadowColor;
    std::optional<Size> textShadowOffset;

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

}  // namespace ui
