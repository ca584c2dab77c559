/*
 * Reduces the application's bar state to a Look and paints the bar from that Look alone. look
 * works out the alpha first, from the time since the last change, and fills in the rest only when
 * something shows. draw then lays the background, signal, carrier, activity, time and battery into
 * one layer, so that a fade treats them as a single picture.
 */
#include "platform/ui/StatusBar.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextStyle.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr float kHeight = Application::kStatusBarHeight;

void fillBackground(GraphicsContext& context, float width, StatusBarStyle style) {
    if (style != StatusBarStyle::Default) {
        context.fill({0, 0, width, kHeight}, Color::rgba(0, 0, 0, style == StatusBarStyle::BlackOpaque ? 1 : 0.5f));
        return;
    }
    // The default bar is silver, lighter at the top, with a darker line at its foot.
    cairo_t* cr = context.cairo();
    // Saving and restoring keeps the gradient from staying the source for later drawing.
    cairo_save(cr);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.93, 0.93, 0.93);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.69, 0.69, 0.69);
    cairo_rectangle(cr, 0, 0, width, kHeight);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    // The context holds its own reference to the pattern; this gives up ours.
    cairo_pattern_destroy(gradient);
    cairo_restore(cr);
    context.fill({0, kHeight - 1, width, 1}, Color::rgba(0.45f, 0.45f, 0.45f));
}

void drawSignal(GraphicsContext& context, const Color& ink) {
    for (int i = 0; i < 5; ++i) {
        // The bars share a foot at y 15 and grow from 4 to 12 points, one point apart; the last
        // ends at x 21.5.
        const float h = 4 + 2 * float(i);
        context.fill({5 + 3.5f * float(i), 15 - h, 2.5f, h}, ink);
    }
}

// Twelve spokes fading round from the brightest. It stands still: turning, it would redraw the window
// a dozen times a second while anything loads.
void drawActivity(GraphicsContext& context, Point centre, const Color& ink) {
    for (int i = 0; i < 12; ++i) {
        const float angle = float(i) * float(M_PI) / 6;
        const float fade = float(i) / 12;
        Color spoke = ink;
        // Scales the ink's own alpha from 1 at the first spoke down to 0.3125 at the twelfth.
        spoke.alpha *= 0.25f + 0.75f * (1 - fade);
        const Point from{centre.x + 2.5f * std::cos(angle), centre.y + 2.5f * std::sin(angle)};
        const Point to{centre.x + 5.5f * std::cos(angle), centre.y + 5.5f * std::sin(angle)};
        context.strokeLine(from, to, 1.5f, spoke);
    }
}

void drawBattery(GraphicsContext& context, float width, const Color& ink) {
    // Placed from the right edge: at a width of 320 the body spans 289 to 311 and its tip ends at
    // 313. The filling is always whole.
    const Rect body{width - 31, 5, 22, 10};
    context.strokeRect(body, 1, ink);
    context.fill({body.x() + 2, body.y() + 2, body.width() - 4, body.height() - 4}, ink);
    context.fill({body.x() + body.width(), 8, 2, 4}, ink);
}

}  // namespace

StatusBar::Look StatusBar::look(const Application& application, core::TimeInterval now, std::time_t clock) {
    Look look;
    const bool fading = application.statusBarAnimation() == StatusBarAnimation::Fade &&
                        now - application.statusBarChangeDate() < kFadeDuration;
    // For a fade of 0.3 seconds, 0.06 seconds in gives 0.2: a bar being shown has alpha 0.2, one
    // being hidden 0.8. The clamp covers a `now` before the change date.
    const float shown = fading ? float(std::clamp((now - application.statusBarChangeDate()) / kFadeDuration, 0.0, 1.0))
                               : 1.0f;
    look.alpha = application.isStatusBarHidden() ? (fading ? 1 - shown : 0) : shown;
    // Every invisible bar yields the same default Look, so a new minute or style makes no
    // difference between two of them.
    if (look.alpha <= 0) return Look{};
    look.style = application.statusBarStyle();
    look.networkActivity = application.isNetworkActivityIndicatorVisible();
    look.time = timeText(clock);
    return look;
}

StatusBar::Look StatusBar::currentLook() {
    return look(*Application::sharedApplication(), core::RunLoop::main().now(), std::time(nullptr));
}

// Ranges from 60 on the exact minute down to 1, never 0, so waiting this long cannot turn into a
// busy loop.
core::TimeInterval StatusBar::secondsUntilTheTimeChanges() { return 60 - double(std::time(nullptr) % 60); }

std::string StatusBar::timeText(std::time_t clock) {
    std::tm local{};
    localtime_r(&clock, &local);
    // Midnight and noon both read 12: 00:05 becomes "12:05 AM" and 13:05 becomes "1:05 PM".
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d %s", hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

void StatusBar::draw(GraphicsContext& context, float width, const Look& look) {
    if (look.alpha <= 0) return;
    const bool dark = look.style != StatusBarStyle::Default;
    const Color ink = dark ? Color::whiteColor() : Color::rgba(0.13f, 0.13f, 0.13f);
    context.save();
    context.clip({0, 0, width, kHeight});
    // Without the layer, overlapping parts would show through one another during a fade.
    context.beginLayer(look.alpha);
    fillBackground(context, width, look.style);
    drawSignal(context, ink);
    TextStyle carrier{Font::systemFont(12), ink};
    // The indicator's spokes begin at x 72.5, inside this box, so a longer text would run into
    // them.
    context.drawText("Carrier", {25, 0, 60, kHeight}, carrier);
    if (look.networkActivity) drawActivity(context, {78, kHeight / 2}, ink);
    TextStyle time{Font::boldSystemFont(14), ink, TextAlignment::Center};
    // Centred over the full width, so the time stays put whatever stands at the sides.
    context.drawText(look.time, {0, 0, width, kHeight}, time);
    drawBattery(context, width, ink);
    context.endLayer();
    context.restore();
}

}  // namespace ui
