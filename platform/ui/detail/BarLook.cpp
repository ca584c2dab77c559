/*
 * Paints a bar's background in layers over one base colour, which BarButtonView also asks for when
 * it fills its bordered buttons.
 */
#include "platform/ui/detail/BarLook.h"

#include "platform/ui/GraphicsContext.h"

namespace ui::detail {

Color BarLook::baseColor(BarStyle style, const std::optional<Color>& tint) {
    if (tint) return *tint;
    if (style == BarStyle::Default) return Color::rgba(0.43f, 0.52f, 0.64f);
    return Color::white(0.1f);
}

void BarLook::drawBackground(GraphicsContext& context, const Rect& bounds, BarStyle style,
                             const std::optional<Color>& tint, bool translucent) {
    Color base = baseColor(style, tint);
    // Scales the colour's own alpha, so a tint at 0.5 ends at 0.35; a pattern keeps its alpha.
    if (translucent && !base.isPattern()) base.alpha *= 0.7f;
    context.fill(bounds, base);
    // The upper half lighter, the bottom edge dark: the bar's gloss in two strokes.
    context.fill({bounds.x(), bounds.y(), bounds.width(), bounds.height() / 2}, Color::white(1, 0.12f));
    context.fill({bounds.x(), bounds.maxY() - 1, bounds.width(), 1}, Color::white(0, 0.35f));
}

}  // namespace ui::detail
