#pragma once

#include "platform/ui/Forward.h"

#include <memory>

namespace ui {

// What a scroll view tells about its motion. A drag: WillBeginDragging, DidScroll for every move,
// DidEndDragging(willDecelerate); then, when it decelerates (thrown, or let go beyond an edge),
// WillBeginDecelerating, DidScroll for every step and DidEndDecelerating. DidScroll also follows every
// programmatic change of the offset. A finger that catches decelerating content ends the deceleration
// without DidEndDecelerating.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    // After setContentOffset(offset, true) has arrived.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // A tap on the status bar; NO keeps the scroll view where it is.
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
    // Zooming: the view that the zoom scale applies to, or none (the scroll view does not zoom).
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    // A pinch begins on the content.
    virtual void scrollViewWillBeginZooming(ScrollView&, View* view) { (void)view; }
    // After every change of the zoom scale.
    virtual void scrollViewDidZoom(ScrollView&) {}
    // A pinch has let go, or an animated zoom has arrived, at `scale`.
    virtual void scrollViewDidEndZooming(ScrollView&, View* view, float scale) { (void)view, (void)scale; }
};

}  // namespace ui
