#pragma once

#include "platform/ui/Forward.h"

#include <memory>
#include <string_view>

namespace ui {

// An RGBA colour, or a pattern colour that tiles an image (its alpha then scales the pattern).
struct Color {
    float red = 0, green = 0, blue = 0, alpha = 0;
    std::shared_ptr<const Image> pattern;

    static Color rgba(float r, float g, float b, float a = 1) { return {r, g, b, a, nullptr}; }
    static Color white(float w, float a = 1) { return {w, w, w, a, nullptr}; }
    static Color clear() { return {}; }
    static Color whiteColor() { return white(1); }
    static Color blackColor() { return white(0); }
    static Color blueColor() { return rgba(0, 0, 1); }
    // Pattern colour from a named resource image; a missing image gives a clear colour.
    static Color patternImageNamed(std::string_view name);
    static Color patternImage(std::shared_ptr<const Image> image) { return {0, 0, 0, 1, std::move(image)}; }

    bool isPattern() const { return pattern != nullptr; }
    bool isClear() const { return !pattern && alpha == 0; }
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace ui
