/*
 * Shows one page at a scale and turns touches on its targets into calls of the tap handler. Target
 * boxes are in page units: hit testing divides view points by the scale, drawing multiplies the
 * boxes by it. The highlight doubles as the state of a pending tap: a touch that begins on a
 * target sets it, straying or cancelling clears it, and lifting reports whatever is still
 * highlighted.
 */
#include "platform/web/detail/WebDocumentView.h"

#include "platform/web/detail/WebImageStore.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <cairo.h>

#include <cmath>

namespace web::detail {

namespace {

const ui::Color kHighlight = ui::Color::rgba(0.1f, 0.1f, 0.1f, 0.3f);

}  // namespace

WebDocumentView::WebDocumentView() { setBackgroundColor(ui::Color::whiteColor()); }

void WebDocumentView::setPage(std::shared_ptr<const PageSnapshot> page, std::shared_ptr<const WebImageStore> images,
                              float scale) {
    // The highlight points into the old page's targets, so it goes before that page may be freed.
    highlighted_ = nullptr;
    page_ = std::move(page);
    images_ = std::move(images);
    // Hit testing and drawing divide by the scale, so zero or less becomes 1.
    scale_ = scale > 0 ? scale : 1;
    if (page_) {
        const auto& c = page_->canvas;
        setBackgroundColor(ui::Color::rgba(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
    }
    setNeedsDisplay();
}

const PageSnapshot::Target* WebDocumentView::targetAt(ui::Point point) const {
    if (!page_) return nullptr;
    // Dividing keeps the slop the same size on screen: at scale 0.5 it is 8 page units, which show
    // as 4 points.
    const float slop = kTouchSlop / scale_;
    const ui::Point p{point.x / scale_, point.y / scale_};
    // Nested targets come later in document order: the innermost wins.
    for (auto it = page_->targets.rbegin(); it != page_->targets.rend(); ++it)
        for (const ui::Rect& r : it->rects)
            if (p.x >= r.minX() - slop && p.x < r.maxX() + slop && p.y >= r.minY() - slop && p.y < r.maxY() + slop)
                return &*it;
    return nullptr;
}

void WebDocumentView::draw(ui::GraphicsContext& context, const ui::Rect& rect) {
    if (!page_ || !images_) return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_scale(cr, scale_, scale_);
    const ui::Rect visible(rect.x() / scale_, rect.y() / scale_, rect.width() / scale_, rect.height() / scale_);
    page_->displayList.draw(cr, visible, *images_);
    cairo_restore(cr);
    if (!highlighted_) return;
    for (const ui::Rect& r : highlighted_->rects) {
        // The scaling is already undone here, so the margins are in view points at any scale. At
        // scale 0.5 a box at x 20 and 100 wide is shown at x 8 and 54 wide.
        const ui::Rect shown(r.x() * scale_ - 2, r.y() * scale_ - 1, r.width() * scale_ + 4, r.height() * scale_ + 2);
        if (shown.intersects(rect)) context.fillRounded(shown, 3, kHighlight);
    }
}

void WebDocumentView::highlight(const PageSnapshot::Target* target) {
    if (highlighted_ == target) return;
    highlighted_ = target;
    setNeedsDisplay();
}

void WebDocumentView::touchesBegan(const ui::TouchSet& touches) {
    if (touches.size() != 1) {
        highlight(nullptr);
        return;
    }
    touchStart_ = touches.front()->locationInView(this);
    highlight(targetAt(touchStart_));
}

void WebDocumentView::touchesMoved(const ui::TouchSet& touches) {
    if (!highlighted_ || touches.empty()) return;
    // A finger that wanders off is a drag, not a tap, even where the page does not scroll.
    const ui::Point p = touches.front()->locationInView(this);
    if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > ui::TapGestureRecognizer::kAllowableMovement)
        highlight(nullptr);
}

void WebDocumentView::touchesEnded(const ui::TouchSet&) {
    const PageSnapshot::Target* target = highlighted_;
    if (!target) return;
    const PageSnapshot::Target chosen = *target;  // the handler may replace the page
    // The handler may drop the last other reference to this view, which owns the handler being
    // run.
    auto keepAlive = shared_from_this();
    highlight(nullptr);
    if (tapped_) tapped_(chosen);
}

void WebDocumentView::touchesCancelled(const ui::TouchSet&) { highlight(nullptr); }

}  // namespace web::detail
