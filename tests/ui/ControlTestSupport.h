#pragma once

// Images, ink boxes and a small tree painter for the control tests.

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace controltest {

constexpr std::uint32_t opaque(std::uint32_t rgb) { return 0xff000000u | rgb; }
constexpr std::uint32_t kRed = opaque(0xff0000), kBlue = opaque(0x0000ff), kWhite = opaque(0xffffff);

// An image of one premultiplied ARGB value; `pixels` row by row when given.
inline std::shared_ptr<const ui::Image> imageOf(int w, int h, std::vector<std::uint32_t> pixels, float scale = 1) {
    return ui::Image::fromPixels(pixels.data(), w, h, static_cast<std::size_t>(w) * 4, scale);
}
inline std::shared_ptr<const ui::Image> solid(int w, int h, std::uint32_t argb, float scale = 1) {
    return imageOf(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, argb), scale);
}

// The device-pixel box of everything in `area` that differs from `background`.
struct Box {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    bool empty() const { return minX > maxX; }
};
inline Box inkBox(const ui::GraphicsContext& gc, std::uint32_t background = 0, ui::Rect area = {}) {
    if (area.isEmpty()) area = {0, 0, float(gc.pixelWidth()), float(gc.pixelHeight())};
    Box b;
    for (int y = int(area.minY()); y < int(area.maxY()); ++y)
        for (int x = int(area.minX()); x < int(area.maxX()); ++x)
            if (gc.pixel(x, y) != background) {
                b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
                b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
            }
    return b;
}

// Paints a tree as a renderer would, in its simplest form: each visible view at its place, clipped to its
// (rounded) bounds when it clips, its background, its own drawing, then its subviews back to front.
inline void drawTree(ui::GraphicsContext& gc, ui::View& view) {
    if (view.isHidden() || view.alpha() <= 0) return;
    ui::Rect frame = view.frame(), bounds = view.bounds();
    gc.save();
    gc.translate(frame.x() - bounds.x(), frame.y() - bounds.y());
    float radius = view.layer().cornerRadius();
    if (view.clipsToBounds()) gc.clipRounded(bounds, radius);
    if (!view.backgroundColor().isClear()) gc.fillRounded(bounds, radius, view.backgroundColor());
    view.draw(gc, bounds);
    for (auto& sub : view.subviews()) drawTree(gc, *sub);
    gc.restore();
}

}  // namespace controltest
