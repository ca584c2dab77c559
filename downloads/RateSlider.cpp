/*
 * Builds a rate slider sized from a player's overlay, writes its value into a label riding on it,
 * and finds the overlays that still lack one. Tags tie these steps together: showValue finds the
 * label by its tag, and the search passes over an overlay that already holds the slider's tag, so
 * it can be repeated while the player is up.
 */
#include "downloads/RateSlider.h"

#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

#include <cstdio>

namespace {

// The tag the platform's player gives its controls overlay.
constexpr int kControlsOverlayTag = 1003;

bool isControlsOverlay(const ui::View& view) {
    std::string description = view.description();
    return description.find("MPFullScreenVideoOverlay") != std::string::npos ||
           description.find("MPPadFullScreenVideoOverlay") != std::string::npos || view.tag() == kControlsOverlayTag;
}

}  // namespace

std::shared_ptr<ui::Slider> RateSlider::make(const ui::View& overlay) {
    const ui::Rect bounds = overlay.bounds();
    // An overlay 480 wide and 320 high gives a slider at x 20, y 224, 440 wide.
    auto slider = ui::Slider::create({20, 0.7f * bounds.height(), bounds.width() - 40, 20});
    slider->setMaximumValue(2.0f);
    slider->setMinimumValue(0.5f);
    slider->setValue(1.0f);
    slider->setContinuous(false);
    slider->setTag(kSliderTag);
    slider->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    auto label = ui::Label::create({0, -15, 80, 15});
    label->setTag(kLabelTag);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::whiteColor());
    slider->addSubview(label);
    // This comes after addSubview because showValue looks the label up among the slider's subviews
    // and returns without a word when it finds none.
    showValue(*slider);
    return slider;
}

void RateSlider::showValue(ui::Slider& slider) {
    auto label = std::dynamic_pointer_cast<ui::Label>(slider.viewWithTag(kLabelTag));
    if (!label) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", double(slider.value()));
    label->setText(text);
}

std::vector<std::shared_ptr<ui::View>> RateSlider::overlaysWithoutSlider(ui::View& root) {
    std::vector<std::shared_ptr<ui::View>> found;
    for (auto& first : root.subviews()) {
        for (auto& second : first->subviews()) {
            for (auto& third : second->subviews()) {
                if (isControlsOverlay(*third) && !third->viewWithTag(kSliderTag)) found.push_back(third);
            }
        }
    }
    return found;
}
