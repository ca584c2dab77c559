/*
 * Turns loosely typed file values into the types the interface uses, checking the shape of each
 * before taking it apart. The compound readers go through number(), so integers and reals serve
 * alike as coordinates, sizes and colour levels. Pattern colours and images are looked up with
 * Image::named, and a name that finds nothing counts as a failed read. No state is kept here
 * between calls.
 */
#include "platform/ui/detail/InterfaceValues.h"

#include "platform/core/Dictionary.h"
#include "platform/core/Value.h"
#include "platform/ui/Image.h"

#include <cstdlib>

namespace ui::detail {

std::optional<float> InterfaceValues::number(const core::Value& value) {
    if (!value.isInteger() && !value.isReal()) return std::nullopt;
    return float(value.doubleValue());
}

std::optional<bool> InterfaceValues::boolean(const core::Value& value) {
    if (!value.isBoolean()) return std::nullopt;
    return value.boolValue();
}

std::optional<int> InterfaceValues::integer(const core::Value& value) {
    if (!value.isInteger()) return std::nullopt;
    return value.intValue();
}

std::optional<Rect> InterfaceValues::rect(const core::Value& value) {
    if (!value.isArray() || value.size() != 4) return std::nullopt;
    auto x = number(value[0]), y = number(value[1]), w = number(value[2]), h = number(value[3]);
    // Width and height may be zero but not negative; the origin may be negative.
    if (!x || !y || !w || !h || *w < 0 || *h < 0) return std::nullopt;
    return Rect{*x, *y, *w, *h};
}

std::optional<Size> InterfaceValues::size(const core::Value& value) {
    if (!value.isArray() || value.size() != 2) return std::nullopt;
    auto w = number(value[0]), h = number(value[1]);
    if (!w || !h || *w < 0 || *h < 0) return std::nullopt;
    return Size{*w, *h};
}

std::optional<Color> InterfaceValues::color(const core::Value& value) {
    if (value.isText()) {
        const std::string& text = value.text();
        if (text == "clear") return Color::clear();
        if (text == "white") return Color::whiteColor();
        if (text == "black") return Color::blackColor();
        if (text.size() != 7 && text.size() != 9) return std::nullopt;
        // The search starts after the '#'. Testing the digits first matters because strtol would
        // accept a sign or a space, and stop quietly at a bad character.
        if (text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
            return std::nullopt;
        }
        // `at` is the index of a channel's first digit: in "#ff8000" channel(3) reads "80", 128 /
        // 255 or about 0.5. Without a fourth pair alpha is 1.
        auto channel = [&](std::size_t at) { return float(std::strtol(text.substr(at, 2).c_str(), nullptr, 16)) / 255; };
        return Color::rgba(channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1);
    }
    if (!value.isDictionary()) return std::nullopt;
    const auto& entries = value.dictionary();
    // The entry count is tested here and below so that an extra key makes the colour invalid
    // instead of being ignored.
    if (entries.size() == 1 && value["pattern"].isText()) {
        auto image = Image::named(value["pattern"].text());
        if (!image) return std::nullopt;
        return Color::patternImage(std::move(image));
    }
    auto white = number(value["white"]), alpha = number(value["alpha"]);
    if (entries.size() == 2 && white && alpha) return Color::white(*white, *alpha);
    return std::nullopt;
}

std::optional<Font> InterfaceValues::font(const core::Value& value) {
    if (!value.isDictionary() || value.size() != 2 || !value["name"].isText()) return std::nullopt;
    auto points = number(value["size"]);
    if (!points || *points <= 0) return std::nullopt;
    // Names other than the two system ones go to Font::named unchanged, and its result is returned
    // as it is.
    const std::string& name = value["name"].text();
    if (name == "system") return Font::systemFont(*points);
    if (name == "boldSystem") return Font::boldSystemFont(*points);
    return Font::named(name, *points);
}

std::optional<std::shared_ptr<const Image>> InterfaceValues::image(const core::Value& value) {
    if (!value.isText()) return std::nullopt;
    auto image = Image::named(value.text());
    // A null pointer becomes no value, so callers that get a value need not test the pointer
    // inside it.
    if (!image) return std::nullopt;
    return image;
}

}  // namespace ui::detail
