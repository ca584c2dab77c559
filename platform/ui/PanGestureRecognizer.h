#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/GestureRecognizer.h"

#include <deque>

namespace ui {

// A continuous gesture: begins once the fingers' centre has moved more than kHysteresis from where it
// was when they went down, then changes with every move and ends when the last finger lifts. A finger
// that lands or lifts midway moves the centre but not the translation, and the velocity is measured
// afresh from then on, so neither jumps nor throws.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr float kHysteresis = 10;
    // The velocity is that of the moves within this time before the last one.
    static constexpr core::TimeInterval kVelocityWindow = 0.1;

    std::string_view className() const override { return "PanGestureRecognizer"; }

    // Views are never scaled or rotated, so these are the same in every view's coordinates.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second.
    Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void reset() override;
    // Whether the pan may begin once past the hysteresis; a NO makes it fail.
    virtual bool mayBegin() { return true; }

private:
    struct Sample {
        core::TimeInterval time;
        Point location;
    };
    // The centre of the fingers, leaving out one that is lifting.
    Point centre(const Touch* leaving = nullptr) const;
    void addSample(core::TimeInterval time);
    // The fingers changed: the same translation from the new centre, and no velocity from before.
    void rebase(core::TimeInterval time, const Touch* leaving = nullptr);

    Point start_, current_;
    std::deque<Sample> samples_;
};

}  // namespace ui
