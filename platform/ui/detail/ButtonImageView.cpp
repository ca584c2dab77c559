#include "platform/ui/detail/ButtonImageView.h"

#include "platform/ui/GraphicsContext.h"

#include <cairo.h>

namespace ui::detail {

void ButtonImageView::setAdjustment(Adjustment adjustment) {
    if (adjustment == adjustment_) return;
    adjustment_ = adjustment;
    setNeedsDisplay();
}

void ButtonImageView::draw(GraphicsContext& context, const Rect& rect) {
    if (adjustment_ == Adjustment::None || !currentImage()) return ImageView::draw(context, rect);
    // The tint goes only where the image has pixels, in proportion to their coverage: ATOP inside a group
    // that holds the image alone.
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_push_group(cr);
    ImageView::draw(context, rect);
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    if (adjustment_ == Adjustment::Darker) {
        cairo_set_source_rgba(cr, 0, 0, 0, kDarkening);
    } else {
        cairo_set_source_rgba(cr, 1, 1, 1, kLightening);
    }
    cairo_paint(cr);
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace ui::detail
