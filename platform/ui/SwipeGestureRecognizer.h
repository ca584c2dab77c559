#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognises one finger moving at least kMinimumDistance in one of its directions within
// kMaximumDuration, staying within about 27 degrees of that direction.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    // The platform's direction bits.
    enum Direction : unsigned { Right = 1u << 0, Left = 1u << 1, Up = 1u << 2, Down = 1u << 3 };
    static constexpr float kMinimumDistance = 50;
    static constexpr core::TimeInterval kMaximumDuration = 0.5;

    std::string_view className() const override { return "SwipeGestureRecognizer"; }

    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }

protected:
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;

private:
    unsigned direction_ = Right;
    Point start_;
    core::TimeInterval startTime_ = 0;
};

}  // namespace ui
