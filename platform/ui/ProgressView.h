#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {

// A bar that fills from the left as its progress goes from 0 to 1: a rounded grey track with a blue fill,
// drawn over the view's width and at most kHeight high, centred in its height.
class ProgressView : public View {
public:
    // The platform's values.
    enum class Style { Default = 0, Bar = 1 };

    static constexpr float kHeight = 9;

    explicit ProgressView(const Rect& frame = {});
    explicit ProgressView(Style style);
    std::string_view className() const override { return "ProgressView"; }

    Style progressViewStyle() const { return style_; }
    void setProgressViewStyle(Style style);
    float progress() const { return progress_; }
    // Kept between 0 and 1; a value that is not a number counts as 0.
    virtual void setProgress(float progress);

    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    Style style_ = Style::Default;
    float progress_ = 0;
};

}  // namespace ui
