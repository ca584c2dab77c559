/*
 * Adds a shadow strip to a bar's background, recognising an earlier one by its view type and
 * pattern colour, so no flag has to be kept.
 */
#include "shell/BarShadowStrip.h"

#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"

#include <memory>

void BarShadowStrip::addOnce(ui::View& background, float width) {
    const ui::Color pattern = ui::Color::patternImageNamed(kPatternImage);
    for (const auto& view : background.subviews())
        if (std::dynamic_pointer_cast<ui::ImageView>(view) && view->backgroundColor() == pattern) return;
    auto strip = ui::ImageView::create(ui::Rect(0, kTop, width, kHeight));
    strip->setBackgroundColor(pattern);
    background.addSubview(strip);
}
