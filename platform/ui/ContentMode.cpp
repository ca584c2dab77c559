/*
 * Empty content returns first, scaling modes return from the first switch, and the rest keep their
 * size and are aligned by the second.
 */
#include "platform/ui/ContentMode.h"

#include <algorithm>

namespace ui {

Rect contentRect(ContentMode mode, Size content, const Rect& b) {
    // Also keeps the divisions below from dividing by zero.
    if (content.width <= 0 || content.height <= 0) return {b.midX(), b.midY(), 0, 0};
    float w = content.width, h = content.height;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        float sx = b.width() / w, sy = b.height() / h;
        // Content 100x50 in bounds 200x200 gives ratios 2 and 4: fit yields 200x100, fill 400x200,
        // overhanging 100 on the left and right.
        float s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        w *= s;
        h *= s;
        return {b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h};
    }
    default:
        break;
    }
    // Oversized content overhangs: width 300 in bounds 200 wide at x 0 gives right -100 and cx
    // -50.
    float left = b.x(), right = b.maxX() - w, top = b.y(), bottom = b.maxY() - h;
    float cx = b.x() + (b.width() - w) / 2, cy = b.y() + (b.height() - h) / 2;
    switch (mode) {
    case ContentMode::Top: return {cx, top, w, h};
    case ContentMode::Bottom: return {cx, bottom, w, h};
    case ContentMode::Left: return {left, cy, w, h};
    case ContentMode::Right: return {right, cy, w, h};
    case ContentMode::TopLeft: return {left, top, w, h};
    case ContentMode::TopRight: return {right, top, w, h};
    case ContentMode::BottomLeft: return {left, bottom, w, h};
    case ContentMode::BottomRight: return {right, bottom, w, h};
    // Center lands here.
    default: return {cx, cy, w, h};
    }
}

}  // namespace ui
