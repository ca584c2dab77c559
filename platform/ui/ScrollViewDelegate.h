#pragma once

#include "platform/ui/Forward.h"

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
};

}  // namespace ui
