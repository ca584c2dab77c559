#include "platform/ui/Renderer.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/View.h"
#include "platform/ui/detail/LayoutScheduler.h"

#include <algorithm>
#include <typeinfo>

namespace ui {

namespace {

constexpr float kMinimumAlpha = 0.01f;

// A union of rectangles that ignores rectangles without area.
struct Extent {
    bool any = false;
    Rect rect;

    void add(const Rect& r) {
        if (r.isEmpty()) return;
        if (!any) {
            rect = {r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY()};
            any = true;
            return;
        }
        float x0 = std::min(rect.minX(), r.minX()), y0 = std::min(rect.minY(), r.minY());
        rect = {x0, y0, std::max(rect.maxX(), r.maxX()) - x0, std::max(rect.maxY(), r.maxY()) - y0};
    }
};

bool isVisible(const View& view, float alpha) { return !view.isHidden() && alpha > kMinimumAlpha; }

// Where a layer's shadow may put ink, in the layer's own coordinates: the blur reaches about 1.5
// radii beyond the moved shape (GraphicsContext::drawShadow pads the same, plus a pixel or two).
Rect shadowArea(const Rect& local, const Shadow& shadow) {
    float reach = 1.5f * std::max(0.0f, shadow.radius) + 2;
    Rect moved = local.offsetBy(shadow.offset.width, shadow.offset.height);
    return {moved.minX() - reach, moved.minY() - reach, moved.maxX() - moved.minX() + 2 * reach,
            moved.maxY() - moved.minY() + 2 * reach};
}

// Everything the view and its subtree may draw, in its superview's coordinates. A view that does not
// clip lets its subviews draw outside it, so its subtree counts.
Extent extentOf(const View& view, const Rect& frame) {
    Extent e;
    Rect local{0, 0, frame.width(), frame.height()};
    e.add(local);
    const Layer& layer = view.layer();
    if (layer.shadow().isVisible()) e.add(shadowArea(local, layer.shadow()));
    if (!layer.masksToBounds()) {
        Rect bounds = view.presentationBounds();
        for (auto& sub : view.subviews()) {
            if (!isVisible(*sub, sub->presentationAlpha())) continue;
            Extent s = extentOf(*sub, sub->presentationFrame());
            if (s.any) e.add(s.rect.offsetBy(-bounds.x(), -bounds.y()));
        }
    }
    if (e.any) e.rect = e.rect.offsetBy(frame.x(), frame.y());
    return e;
}

// A plain view with nothing over its background needs no group for its alpha: the alpha goes into
// the one fill.
bool drawsOnlyItsBackground(const View& view) {
    if (typeid(view) != typeid(View)) return false;  // a subclass may draw content of its own
    const Layer& layer = view.layer();
    if (layer.shadow().isVisible() || (layer.borderWidth() > 0 && !layer.borderColor().isClear())) return false;
    return std::none_of(view.subviews().begin(), view.subviews().end(),
                        [](auto& sub) { return isVisible(*sub, sub->presentationAlpha()); });
}

// Draws `view` and its subtree; `clip` is the visible area, in the superview's bounds coordinates.
void drawView(View& view, GraphicsContext& gc, const Rect& clip) {
    float alpha = std::min(view.presentationAlpha(), 1.0f);
    if (!isVisible(view, alpha)) return;
    Rect frame = view.presentationFrame();
    Extent extent = extentOf(view, frame);
    if (!extent.any || !extent.rect.intersects(clip)) return;

    auto keepAlive = view.weak_from_this().lock();  // draw() is the view's own code
    const Layer& layer = view.layer();
    const float radius = layer.cornerRadius();
    const Rect local{0, 0, frame.width(), frame.height()};
    Rect visible = clip.intersection(extent.rect).offsetBy(-frame.x(), -frame.y());

    gc.save();
    gc.translate(frame.x(), frame.y());
    Color background = view.presentationBackgroundColor();
    bool group = alpha < 1 && !drawsOnlyItsBackground(view);
    if (group) {
        gc.clip(visible);  // the group's surface covers only what can show
        gc.beginLayer(alpha);
    } else if (alpha < 1) {
        background.alpha *= alpha;
    }
    gc.drawShadow(local, radius, layer.shadow());
    gc.fillRounded(local, radius, background);

    gc.save();
    if (layer.masksToBounds()) {
        gc.clipRounded(local, radius);
        visible = visible.intersection(local);
    }
    Rect bounds = view.presentationBounds();
    gc.translate(-bounds.x(), -bounds.y());
    Rect inBounds = visible.offsetBy(bounds.x(), bounds.y());
    Rect dirty = inBounds.intersection({bounds.origin, local.size});
    if (!dirty.isEmpty()) view.draw(gc, dirty);
    view.clearNeedsDisplay();
    if (!inBounds.isEmpty()) {
        auto subviews = view.subviews();  // drawing code may change the tree; finish with this frame's
        for (auto& sub : subviews) drawView(*sub, gc, inBounds);
    }
    gc.restore();

    gc.strokeRoundedInside(local, radius, layer.borderWidth(), layer.borderColor());
    if (group) gc.endLayer();
    gc.restore();
}

}  // namespace

bool Renderer::needsFrame() const {
    return frames_ == 0 || View::changeCount() != drawnChanges_ || detail::LayoutScheduler::pending() ||
           View::animationsRunning();
}

void Renderer::render(View& root, GraphicsContext& context) {
    View::flushPendingLayouts();
    // Taken before drawing: anything a draw() changes shows in the next frame.
    drawnChanges_ = View::changeCount();
    ++frames_;
    context.clear(clearColor_);
    float scale = context.scale();
    Rect target{0, 0, context.pixelWidth() / scale, context.pixelHeight() / scale};
    // The root sits at the origin: only the size of its frame counts.
    Rect frame = root.presentationFrame();
    context.save();
    context.translate(-frame.x(), -frame.y());
    drawView(root, context, target.offsetBy(frame.x(), frame.y()));
    context.restore();
}

bool Renderer::renderIfNeeded(View& root, GraphicsContext& context) {
    if (!needsFrame()) return false;
    render(root, context);
    return true;
}

}  // namespace ui
