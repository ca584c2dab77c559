#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

#include <memory>
#include <vector>

namespace ui {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off. The window creates and updates it; everyone
// else reads it.
class Touch {
public:
    TouchPhase phase() const { return phase_; }
    core::TimeInterval timestamp() const { return timestamp_; }
    // Quick successive taps at about the same place on the same view count up from 1.
    int tapCount() const { return tapCount_; }

    Point locationInWindow() const { return location_; }
    Point previousLocationInWindow() const { return previous_; }
    // In the coordinates of `view`; nullptr means the window's.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

    // The view the touch went down on, found by hit testing; it keeps the touch's events.
    std::shared_ptr<View> view() const { return view_; }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

private:
    friend class Window;
    friend class GestureRecognizer;

    TouchPhase phase_ = TouchPhase::Began;
    core::TimeInterval timestamp_ = 0;
    int tapCount_ = 1;
    Point location_, previous_;
    std::shared_ptr<View> view_;
    std::weak_ptr<Window> window_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    bool viewSawBegan_ = false;
    bool cancelledForView_ = false;
};

}  // namespace ui
