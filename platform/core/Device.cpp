/*
 * Holds the one process-wide device and derives its model name and screen size from the idiom when
 * asked.
 */
#include "platform/core/Device.h"

#include <algorithm>
#include <cctype>

namespace core {

Device& Device::current() {
    static Device device;
    return device;
}

std::optional<Device::Idiom> Device::idiomNamed(std::string_view name) {
    std::string lower(name);
    // The unsigned char matters: std::tolower is undefined for negative values, which non-ASCII
    // bytes give where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "iphone") return Idiom::Phone;
    if (lower == "ipad") return Idiom::Pad;
    return std::nullopt;
}

// Assigning a fresh object also puts the system version back.
void Device::reset() { *this = Device(); }

bool Device::setScale(double scale) {
    if (scale != 1 && scale != 2) return false;
    scale_ = scale;
    return true;
}

std::string Device::model() const { return idiom_ == Idiom::Pad ? "iPad" : "iPhone"; }

Device::ScreenSize Device::mainScreenBounds() const {
    return idiom_ == Idiom::Pad ? ScreenSize{768, 1024} : ScreenSize{320, 480};
}

}  // namespace core
