#pragma once

#include "platform/ui/Control.h"

#include <memory>
#include <string>

namespace ui {

// A value between a minimum and a maximum, chosen by dragging a thumb along a track. The thumb is taken
// by a touch on it (a touch elsewhere on the track does nothing); a continuous slider sends ValueChanged
// at every move that changes the value, any other only when the thumb is let go at a new value. The
// slider draws its track and thumb itself, so its subviews are only those given to it (a label).
class Slider : public Control {
public:
    static constexpr float kThumbSize = 23;
    static constexpr float kTrackHeight = 9;
    static constexpr float kThumbSlop = 10;  // a touch this near the thumb still takes it

    explicit Slider(const Rect& frame = {});
    static std::shared_ptr<Slider> create(const Rect& frame = {}) { return std::make_shared<Slider>(frame); }
    std::string_view className() const override { return "Slider"; }

    // Kept within the range; setting it sends no event, as on the platform.
    float value() const { return value_; }
    void setValue(float value, bool animated = false);
    // Setting either end keeps the other at least as far and the value inside.
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float maximum);
    bool isContinuous() const { return continuous_; }  // true by default
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // In the slider's bounds: the thumb at the present value, and the track it moves along.
    Rect thumbRect() const;
    Rect trackRect() const;

    void draw(GraphicsContext& context, const Rect& rect) override;

protected:
    void describeContent(std::string& out) const override;  // the value and range
    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;
    void cancelTracking() override;

private:
    float valueForThumbCentre(float x) const;
    void moveThumb(const Touch& touch);
    void sendIfChangedSinceGrab();

    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    bool continuous_ = true;
    float grabOffset_ = 0;   // from the thumb's centre to the finger, along the track
    float valueAtGrab_ = 0;
};

}  // namespace ui
