/*
 * Draws a ring of fading spokes whose leading spoke follows the run loop's clock. No step counter
 * is kept: phase() works the position out at each drawing, and the timer only asks for redraws.
 * Starting, stopping and moving between windows all go through updateTimer(), which keeps a timer
 * exactly while one is needed.
 */
#include "platform/ui/ActivityIndicator.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

Size sizeOf(ActivityIndicatorStyle style) {
    float side = style == ActivityIndicatorStyle::WhiteLarge ? ActivityIndicator::kLargeSize
                                                             : ActivityIndicator::kSmallSize;
    return {side, side};
}

}  // namespace

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style) : View(Rect{{}, sizeOf(style)}), style_(style) {
    setUserInteractionEnabled(false);
    // Matches the defaults of animating_ and hidesWhenStopped_, so a new spinner is in the stopped
    // state.
    setHidden(true);
}

ActivityIndicator::~ActivityIndicator() {
    if (timer_) timer_->invalidate();
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
    if (style == style_) return;
    style_ = style;
    setNeedsDisplay();
}

Color ActivityIndicator::color() const {
    return style_ == ActivityIndicatorStyle::Gray ? Color::white(0.5f) : Color::whiteColor();
}

void ActivityIndicator::startAnimating() {
    if (animating_) return;
    animating_ = true;
    if (hidesWhenStopped_) setHidden(false);
    // Comes after animating_ has changed, because updateTimer reads it. Outside a window no timer
    // starts; didMoveToWindow sees to that later.
    updateTimer();
    setNeedsDisplay();
}

void ActivityIndicator::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
    updateTimer();
    setNeedsDisplay();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While the spinner turns, only the flag changes, and stopAnimating acts on it.
    if (!animating_) setHidden(hides);
}

int ActivityIndicator::phase() const {
    // A little past the exact step, so that the timer's firing at a step boundary shows the new step.
    double steps = std::floor(core::RunLoop::main().now() * kSteps + 1e-6);
    // At 1.3333 s, 16 steps have passed, and 16 mod 12 puts the lead at spoke 4.
    return int(std::fmod(steps, kSteps));
}

void ActivityIndicator::didMoveToWindow() { updateTimer(); }

// The spinner needs a new frame only while it turns where it can be seen; the timer fires at the steps of
// the clock, so every firing shows the next spoke.
void ActivityIndicator::updateTimer() {
    bool wanted = animating_ && window();
    // The timer already matches what is wanted, so repeated calls neither restart it nor add a
    // second one.
    if (wanted == bool(timer_)) return;
    if (!wanted) {
        timer_->invalidate();
        timer_.reset();
        return;
    }
    auto& loop = core::RunLoop::main();
    // The next whole step: at 1.30 s, 15.6 steps round down to 15, and the timer first fires at 16
    // / 12 = 1.333 s.
    double next = (std::floor(loop.now() * kSteps) + 1) / kSteps;
    // Weak, so that a running timer does not keep the spinner alive; the destructor then
    // invalidates it.
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = loop.scheduleTimer(next, 1.0 / kSteps, true, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->setNeedsDisplay();
    });
}

Size ActivityIndicator::sizeThatFits(Size) const { return sizeOf(style_); }

void ActivityIndicator::draw(GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    float side = std::min(b.width(), b.height());
    if (side <= 0) return;
    Point c{b.midX(), b.midY()};
    float outer = side / 2, inner = side * 0.22f, width = side * 0.09f;
    Color base = color();
    int lead = animating_ ? phase() : 0;
    for (int i = 0; i < kSteps; ++i) {
        // The leading spoke is brightest; those behind it fade.
        int behind = (lead - i + kSteps) % kSteps;
        Color spoke = base;
        spoke.alpha = base.alpha * (1.0f - 0.75f * float(behind) / float(kSteps - 1));
        double angle = 2 * std::numbers::pi * i / kSteps;
        // Spoke 0 points straight up, as y grows downwards, and spoke 3 points right, which makes
        // the order clockwise.
        float dx = float(std::sin(angle)), dy = float(-std::cos(angle));
        context.strokeLine({c.x + dx * inner, c.y + dy * inner}, {c.x + dx * (outer - width / 2), c.y + dy * (outer - width / 2)},
                           width, spoke);
    }
}

}  // namespace ui
