#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Forward.h"
#include "platform/ui/StatusBar.h"

#include <cstdint>

namespace ui {

// Composes a view tree into a GraphicsContext, in points at the context's scale. Every visible view
// (not hidden, alpha above 0.01), in subview order, at its presentation frame, bounds and alpha, so
// that animations in flight show where they are: its shadow, its background (rounded by the layer's
// corner radius, a pattern tiled from the view's corner), its own draw(), its subviews (clipped to the
// rounded bounds when it masks to them), then its border. A view with alpha below 1 composes as one
// group. Views wholly outside the clip are passed over. A window may get the status bar over its top.
class Renderer {
public:
    // What fills the target before each frame; a clear colour leaves it transparent.
    void setClearColor(const Color& color) { clearColor_ = color; }
    // Whether a window gets the status bar (StatusBar) over its top: a screen the user sees does; a
    // frame compared with a reference image leaves the clock out.
    void setDrawsStatusBar(bool draws) { drawsStatusBar_ = draws; }

    // Whether a frame drawn now could differ from the last one: none drawn yet, a change of any view
    // since (View::changeCount()), a layout pending, an animation in flight, or the status bar changed.
    bool needsFrame() const;
    // Runs pending layout, then draws `root` with its top-left corner at the context's origin.
    void render(View& root, GraphicsContext& context);
    // render() when a frame is due; answers whether it drew.
    bool renderIfNeeded(View& root, GraphicsContext& context);
    std::uint64_t frameCount() const { return frames_; }

private:
    Color clearColor_ = Color::blackColor();
    std::uint64_t drawnChanges_ = 0;
    std::uint64_t frames_ = 0;
    bool drawsStatusBar_ = false;
    bool showsStatusBar_ = false;  // the last frame had the status bar
    StatusBar::Look drawnStatusBar_;
};

}  // namespace ui
