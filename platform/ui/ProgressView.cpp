/*
 * Keeps a progress value and draws it as a rounded track with a fill on top; the setters ask for a
 * redraw only when the stored value really changes.
 */
#include "platform/ui/ProgressView.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace ui {

ProgressView::ProgressView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ProgressView::ProgressView(Style style) : ProgressView(Rect(0, 0, 0, kHeight)) { style_ = style; }

void ProgressView::setProgressViewStyle(Style style) {
    if (style == style_) return;
    style_ = style;
    setNeedsDisplay();
}

void ProgressView::setProgress(float progress) {
    // NaN is tested first because std::clamp would let it through.
    const float kept = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    if (kept == progress_) return;
    progress_ = kept;
    setNeedsDisplay();
}

void ProgressView::draw(GraphicsContext& context, const Rect& rect) {
    View::draw(context, rect);
    const Rect area = bounds();
    const float height = std::min(area.height(), kHeight);
    if (area.width() <= 0 || height <= 0) return;
    // In a view 29 high, the 9 high track starts 10 below the top.
    const Rect track(area.x(), area.y() + (area.height() - height) / 2, area.width(), height);
    const float radius = height / 2;
    const bool bar = style_ == Style::Bar;
    context.fillRounded(track, radius, bar ? Color::white(0.25f) : Color::white(0.85f));
    if (progress_ <= 0) return;
    // At least as wide as the track is high, so the round ends fit: 0.02 of a 100 wide track gives
    // 9, not 2.
    const float width = std::max(track.width() * progress_, std::min(track.width(), height));
    context.fillRounded(Rect(track.x(), track.y(), width, height), radius, Color::rgba(0.16f, 0.45f, 0.93f));
}

}  // namespace ui
