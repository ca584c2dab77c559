#pragma once

#include <memory>
#include <vector>

namespace ui {
class Slider;
class View;
}

// The playback-rate slider laid over a movie player's controls: 0.5 to 2.0 from 1.0, reporting only when
// the thumb is let go, with a label riding on it that shows the rate as "%.2fx".
class RateSlider {
public:
    static constexpr int kSliderTag = 18976;
    static constexpr int kLabelTag = 12345;

    // A new slider for `overlay`, not yet added to it: 20 points in from either side at 0.7 of its height,
    // 20 high, stretching with its width and keeping its distance from its bottom.
    static std::shared_ptr<ui::Slider> make(const ui::View& overlay);
    // The label tagged kLabelTag shows the slider's value.
    static void showValue(ui::Slider& slider);
    // The player's controls overlays three levels below `root` (the subviews of its subviews' subviews)
    // that hold no rate slider yet. An overlay is a view whose description names one of the platform's
    // overlay classes, or that carries the player's overlay tag.
    static std::vector<std::shared_ptr<ui::View>> overlaysWithoutSlider(ui::View& root);
};
