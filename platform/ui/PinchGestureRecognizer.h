#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// A continuous gesture of two fingers on its view: it begins once a second finger is down while the
// first still is and the distance between them has changed by more than kHysteresis, changes as either
// of them moves, and ends when one of them lifts. The first two fingers make the pinch; a third rides
// along. A cancelled finger cancels it.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    static constexpr float kHysteresis = 5;

    std::string_view className() const override { return "PinchGestureRecognizer"; }

    // The fingers' distance over their distance when the pinch began: 1 until it begins, then what the
    // last move made it, until the next pinch.
    float scale() const { return scale_; }

protected:
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void reset() override;

private:
    bool isOneOfThePair(const Touch& touch) const;
    float pairDistance() const;

    float startDistance_ = -1;  // when the pair formed; negative while there is no pair
    float beganDistance_ = 0;
    float scale_ = 1;
};

}  // namespace ui
