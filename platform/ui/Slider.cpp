/*
 * Turns a drag of the thumb into a value in the range and paints track and thumb from that value.
 * beginTracking records where the finger holds the thumb; each later touch goes through moveThumb,
 * then valueForThumbCentre and setValue. thumbRect and valueForThumbCentre are inverses, so a
 * change to one needs the same change in the other.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

const Color kMinimumTrackColor = Color::rgba(0.2f, 0.45f, 0.95f);
const Color kMaximumTrackColor = Color::white(0.93f);
const Color kEdgeColor = Color::white(0.45f);

}  // namespace

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::describeContent(std::string& out) const {
    char text[64];
    std::snprintf(text, sizeof text, " value=%.2f range=%.2f..%.2f", double(value_), double(minimum_),
                  double(maximum_));
    out += text;
    Control::describeContent(out);
}

void Slider::setValue(float value, bool) {
    // std::clamp needs minimum_ <= maximum_, which both range setters ensure first by pushing the
    // other end along.
    value = std::clamp(value, minimum_, maximum_);
    if (value == value_) return;
    value_ = value;
    setNeedsDisplay();
}

void Slider::setMinimumValue(float minimum) {
    minimum_ = minimum;
    maximum_ = std::max(maximum_, minimum_);
    setValue(value_);
    // The thumb's place depends on the range too: 0.5 sits halfway in 0..1 but a quarter along in
    // 0..2, with the value unchanged.
    setNeedsDisplay();
}

void Slider::setMaximumValue(float maximum) {
    maximum_ = maximum;
    minimum_ = std::min(minimum_, maximum_);
    setValue(value_);
    setNeedsDisplay();
}

Rect Slider::trackRect() const {
    Rect b = bounds();
    return {b.x(), b.midY() - kTrackHeight / 2, b.width(), kTrackHeight};
}

Rect Slider::thumbRect() const {
    Rect b = bounds();
    // The thumb stays inside the bounds, so it travels the width less its own size: 123 points
    // wide leaves 100, and a share of 0.5 puts its centre at 61.5.
    float span = std::max(0.0f, b.width() - kThumbSize);
    float share = maximum_ > minimum_ ? (value_ - minimum_) / (maximum_ - minimum_) : 0;
    return {b.x() + share * span, b.midY() - kThumbSize / 2, kThumbSize, kThumbSize};
}

float Slider::valueForThumbCentre(float x) const {
    Rect b = bounds();
    float span = b.width() - kThumbSize;
    if (span <= 0) return minimum_;
    float share = std::clamp((x - b.x() - kThumbSize / 2) / span, 0.0f, 1.0f);
    return minimum_ + share * (maximum_ - minimum_);
}

bool Slider::beginTracking(const Touch& touch) {
    Point p = touch.locationInView(this);
    Rect thumb = thumbRect();
    // Negative insets enlarge the thumb's rectangle.
    Rect grab = thumb.inset({-kThumbSlop, -kThumbSlop, -kThumbSlop, -kThumbSlop});
    if (!grab.contains(p)) return false;
    // Keeping this distance stops the thumb from jumping to centre itself under the finger.
    grabOffset_ = p.x - thumb.midX();
    valueAtGrab_ = value_;
    return true;
}

void Slider::moveThumb(const Touch& touch) {
    float before = value_;
    setValue(valueForThumbCentre(touch.locationInView(this).x - grabOffset_));
    // Compared after clamping, so dragging on past an end sends nothing.
    if (continuous_ && value_ != before) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

bool Slider::continueTracking(const Touch& touch) {
    moveThumb(touch);
    return true;
}

void Slider::sendIfChangedSinceGrab() {
    if (!continuous_ && value_ != valueAtGrab_) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::endTracking(const Touch& touch) {
    // An action may drop the last reference to the slider, whose members are still read after
    // moveThumb.
    auto keepAlive = weak_from_this().lock();
    moveThumb(touch);
    sendIfChangedSinceGrab();
}

void Slider::cancelTracking() {
    auto keepAlive = weak_from_this().lock();
    sendIfChangedSinceGrab();
}

void Slider::draw(GraphicsContext& context, const Rect&) {
    Rect track = trackRect();
    Rect thumb = thumbRect();
    float radius = kTrackHeight / 2;
    context.fillRounded(track, radius, kMaximumTrackColor);
    // The filled part ends under the thumb's centre, so the thumb must be painted later to cover
    // that end.
    context.fillRounded(Rect(track.x(), track.y(), thumb.midX() - track.x(), track.height()), radius,
                        kMinimumTrackColor);
    context.strokeRoundedInside(track, radius, 1, kEdgeColor);
    context.fillRounded(thumb, kThumbSize / 2, Color::whiteColor());
    context.strokeRoundedInside(thumb, kThumbSize / 2, 1, kEdgeColor);
}

}  // namespace ui
