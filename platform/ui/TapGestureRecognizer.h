#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognises when the required number of taps has ended, each with the required number of fingers
// and each moving no farther than kAllowableMovement. Between taps it waits the window's multi-tap
// interval for the next one to begin near the first, and fails when none does.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr float kAllowableMovement = 10;

    std::string_view className() const override { return "TapGestureRecognizer"; }

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

protected:
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void reset() override;

private:
    void cancelWait();

    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    std::size_t fingers_ = 0;  // most fingers down at once during this tap
    Point tapStart_, firstTapStart_;
};

}  // namespace ui
