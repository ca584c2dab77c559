#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <optional>
#include <string_view>

namespace core {
class Value;
}

namespace ui::detail {

// Reading the values of an interface file; no value when the file's value has the wrong shape.
class InterfaceValues {
public:
    static std::optional<float> number(const core::Value& value);
    static std::optional<bool> boolean(const core::Value& value);
    static std::optional<int> integer(const core::Value& value);
    // [x, y, width, height]
    static std::optional<Rect> rect(const core::Value& value);
    // [width, height]
    static std::optional<Size> size(const core::Value& value);
    // "#rrggbb", "#rrggbbaa", "clear", "white", "black", {"white": w, "alpha": a} or {"pattern": "image.png"}.
    static std::optional<Color> color(const core::Value& value);
    // {"name": "HelveticaNeue", "size": 14}; the names "system" and "boldSystem" are the system fonts.
    static std::optional<Font> font(const core::Value& value);
    // A resource image by name; no value when there is none of that name.
    static std::optional<std::shared_ptr<const Image>> image(const core::Value& value);
};

}  // namespace ui::detail
