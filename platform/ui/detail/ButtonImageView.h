#pragma once

#include "platform/ui/ImageView.h"

namespace ui::detail {

// A button's image or background: an image view that can draw its image darker (pressed) or lighter
// (disabled), as a button does without images of its own for those states.
class ButtonImageView : public ImageView {
public:
    enum class Adjustment { None, Darker, Lighter };

    // How much of black (pressed) or white (disabled) is laid over the image's own pixels.
    static constexpr double kDarkening = 0.33;
    static constexpr double kLightening = 0.5;

    using ImageView::ImageView;

    Adjustment adjustment() const { return adjustment_; }
    void setAdjustment(Adjustment adjustment);

    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    Adjustment adjustment_ = Adjustment::None;
};

}  // namespace ui::detail
