#pragma once

namespace ui::detail {

// Three box blurs over an 8-bit alpha image, close to a Gaussian whose standard deviation is half of
// `radius` pixels, as a layer's shadow radius is meant.
void boxBlurA8(unsigned char* data, int width, int height, int stride, double radius);

}  // namespace ui::detail
