#include "platform/ui/Renderer.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/LayoutScheduler.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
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

// As on the platform, a layer that masks to its bounds masks its own shadow away as well.
bool castsShadow(const Layer& layer) { return layer.shadow().isVisible() && !layer.masksToBounds(); }

// Everything the view and its subtree may draw, in its superview's coordinates. A view that does not
// clip lets its subviews draw outside it, so its subtree counts.
Extent extentOf(const View& view, const Rect& frame) {
    Extent e;
    const float k = view.transformScale();
    Rect local{0, 0, frame.width() / k, frame.height() / k};
    e.add(local);
    const Layer& layer = view.layer();
    if (castsShadow(layer)) e.add(shadowArea(local, layer.shadow()));
    if (!layer.masksToBounds()) {
        Rect bounds = view.presentationBounds();
        for (auto& sub : view.subviews()) {
            if (!isVisible(*sub, sub->presentationAlpha())) continue;
            Extent s = extentOf(*sub, sub->presentationFrame());
            if (s.any) e.add(s.rect.offsetBy(-bounds.x(), -bounds.y()));
        }
    }
    if (e.any) {
        Rect r = e.rect;
        e.rect = Rect{r.x() * k, r.y() * k, r.width() * k, r.height() * k}.offsetBy(frame.x(), frame.y());
    }
    return e;
}

// A plain view with nothing over its background needs no group for its alpha: the alpha goes into
// the one fill.
bool drawsOnlyItsBackground(const View& view) {
    if (typeid(view) != typeid(View)) return false;  // a subclass may draw content of its own
    const Layer& layer = view.layer();
    if (castsShadow(layer) || (layer.borderWidth() > 0 && !layer.borderColor().isClear())) return false;
    return std::none_of(view.subviews().begin(), view.subviews().end(),
                        [](auto& sub) { return isVisible(*sub, sub->presentationAlpha()); });
}

// The shadow of a rounded rectangle. When an opaque background is painted over it next, only the ring
// around what that background surely covers is composited: most of a card's shadow is under the card.
void drawShadow(GraphicsContext& gc, const Rect& local, float radius, const Shadow& shadow, bool coveredByOpaque) {
    float inset = std::clamp(radius, 0.0f, std::min(local.width(), local.height()) / 2);
    if (!coveredByOpaque) {
        gc.drawShadow(local, radius, shadow);
        return;
    }
    cairo_t* cr = gc.cairo();
    // The covered rectangle, shrunk to whole device pixels so that no edge pixel loses its shadow.
    double x0 = local.minX() + inset, y0 = local.minY() + inset, x1 = local.maxX() - inset, y1 = local.maxY() - inset;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    x0 = std::ceil(x0), y0 = std::ceil(y0), x1 = std::floor(x1), y1 = std::floor(y1);
    cairo_device_to_user(cr, &x0, &y0);
    cairo_device_to_user(cr, &x1, &y1);
    Rect a = shadowArea(local, shadow);
    if (!(x1 > x0 && y1 > y0) || !(a.minX() < x0 && a.maxX() > x1 && a.minY() < y0 && a.maxY() > y1)) {
        gc.drawShadow(local, radius, shadow);
        return;
    }
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, a.minX(), a.minY(), a.maxX() - a.minX(), y0 - a.minY());
    cairo_rectangle(cr, a.minX(), y1, a.maxX() - a.minX(), a.maxY() - y1);
    cairo_rectangle(cr, a.minX(), y0, x0 - a.minX(), y1 - y0);
    cairo_rectangle(cr, x1, y0, a.maxX() - x1, y1 - y0);
    cairo_clip(cr);
    gc.drawShadow(local, radius, shadow);
    cairo_restore(cr);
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
    const float k = view.transformScale();
    const Rect local{0, 0, frame.width() / k, frame.height() / k};
    Rect visible = clip.intersection(extent.rect).offsetBy(-frame.x(), -frame.y());
    visible = {visible.x() / k, visible.y() / k, visible.width() / k, visible.height() / k};

    gc.save();
    gc.translate(frame.x(), frame.y());
    if (k != 1) gc.scaleBy(k);
    Color background = view.presentationBackgroundColor();
    bool group = alpha < 1 && !drawsOnlyItsBackground(view);
    if (group) {
        gc.clip(visible);  // the group's surface covers only what can show
        gc.beginLayer(alpha);
    } else if (alpha < 1) {
        background.alpha *= alpha;
    }
    if (castsShadow(layer)) {
        drawShadow(gc, local, radius, layer.shadow(), !background.isPattern() && background.alpha >= 1);
    }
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
    if (!dirty.isEmpty()) {
        gc.save();  // whatever state draw() leaves behind stays with it
        view.draw(gc, dirty);
        gc.restore();
    }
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
           View::animationsRunning() || (showsStatusBar_ && StatusBar::currentLook() != drawnStatusBar_);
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
    showsStatusBar_ = drawsStatusBar_ && dynamic_cast<Window*>(&root) != nullptr;
    if (showsStatusBar_) {
        drawnStatusBar_ = StatusBar::currentLook();
        StatusBar::draw(context, frame.width(), drawnStatusBar_);
    }
}

bool Renderer::renderIfNeeded(View& root, GraphicsContext& context) {
    if (!needsFrame()) return false;
    render(root, context);
    return true;
}

}  // namespace ui
