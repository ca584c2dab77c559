/*
 * Derives a square decode box from the device's main screen.
 */
#include "platform/ui/ImageLimits.h"

#include "platform/core/Device.h"

#include <algorithm>
#include <cmath>

namespace ui {

ImageLimits ImageLimits::screen(std::size_t maxBytes) {
    const core::Device& device = core::Device::current();
    const core::Device::ScreenSize bounds = device.mainScreenBounds();
    // Rounding up keeps a fractional product covered; 320 × 480 points at scale 2 give 960.
    const int side = static_cast<int>(std::ceil(std::max(bounds.width, bounds.height) * device.mainScreenScale()));
    return {side, side, maxBytes};
}

}  // namespace ui
