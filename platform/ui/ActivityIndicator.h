#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace core {
class Timer;
}

namespace ui {

// The platform's values.
enum class ActivityIndicatorStyle { WhiteLarge = 0, White = 1, Gray = 2 };

// A spinner of twelve spokes. While it animates and is in a window it turns one spoke a step, twelve
// steps a second, its phase read from the run loop's clock; stopped, it is hidden unless told otherwise.
class ActivityIndicator : public View {
public:
    static constexpr int kSteps = 12;  // spokes, and steps a second
    static constexpr float kLargeSize = 37;
    static constexpr float kSmallSize = 20;

    // Framed at the origin with the style's size; stopped, so hidden.
    explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    static std::shared_ptr<ActivityIndicator> create(ActivityIndicatorStyle style = ActivityIndicatorStyle::White) {
        return std::make_shared<ActivityIndicator>(style);
    }
    ~ActivityIndicator() override;
    std::string_view className() const override { return "ActivityIndicator"; }

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    Color color() const;  // white, or grey for the gray style

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    // The brightest spoke now: 0 at the top, counting clockwise.
    int phase() const;

    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

protected:
    void didMoveToWindow() override;

private:
    void updateTimer();

    ActivityIndicatorStyle style_;
    std::shared_ptr<core::Timer> timer_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace ui
