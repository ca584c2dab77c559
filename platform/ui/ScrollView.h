#pragma once

#include "platform/core/Forward.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/detail/ScrollAxis.h"

#include <optional>

namespace ui {

namespace detail {
class ScrollPanGestureRecognizer;
class ScrollPinchDelegate;
}

// A view whose bounds origin is the content offset. Dragging moves the content with the finger (at
// half the rate beyond the content's edges, where it rubber-bands); a throw decelerates on the main
// run loop at 60 steps a second, and content let go beyond an edge springs back to it. Every change
// of the offset calls the delegate's scrollViewDidScroll and marks the view for layout, so
// layoutSubviews follows each step. Two fingers pinch a scroll view that can zoom (see beginPinch).
class ScrollView : public View {
public:
    static constexpr float kDecelerationRateNormal = 0.998f;  // speed kept per millisecond
    static constexpr float kDecelerationRateFast = 0.99f;
    static constexpr core::TimeInterval kStepInterval = 1.0 / 60;
    static constexpr core::TimeInterval kScrollAnimationDuration = 0.3;
    // With paging, a release at least this fast (points per second) turns to the next page its way.
    static constexpr float kPagingFlickSpeed = 200;
    static constexpr core::TimeInterval kZoomAnimationDuration = 0.3;

    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;
    std::string_view className() const override { return "ScrollView"; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    Point contentOffset() const { return bounds().origin; }
    // Moves the content at once, without stopping a deceleration.
    void setContentOffset(Point offset);
    // Stops any deceleration or scrolling animation first; animated, it arrives in
    // kScrollAnimationDuration, calling scrollViewDidScroll on the way.
    void setContentOffset(Point offset, bool animated);
    // A new content size or inset brings an offset that now lies beyond the content back to its edge,
    // unless the finger or a motion is moving the content (inside an animation block, animated).
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    // Where the offset comes to rest: from (-inset.left, -inset.top) to the end of the content.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    // Drag (and bounce) along the axis even when the content is no longer than the view.
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool always) { alwaysBounceVertical_ = always; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool always) { alwaysBounceHorizontal_ = always; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    float decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(float rate) { decelerationRate_ = rate; }
    // A released drag comes to rest on a multiple of the bounds size: the nearest page, or the next one
    // in the direction of a flick, never more than one page from where the drag began.
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool paging) { pagingEnabled_ = paging; }

    // Zooming scales the delegate's viewForZoomingInScrollView by the zoom scale, between the minimum and the
    // maximum (both 1 by default, so nothing zooms): the view's transform scale is the zoom scale, its frame
    // starts at the content's origin and the content size is its frame's size.
    float minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(float scale);
    float maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(float scale);
    float zoomScale() const;
    // Keeps the middle of what is shown in the middle; animated, it arrives in kZoomAnimationDuration and
    // ends with scrollViewDidEndZooming.
    void setZoomScale(float scale, bool animated = false);
    // Zooms so that `rect` (in the zooming view's own coordinates) fills the view as far as the maximum
    // allows, and scrolls it into the middle as far as the content allows.
    void zoomToRect(const Rect& rect, bool animated);
    bool isZooming() const { return zooming_; }
    // A pinch as the window's two fingers drive it (pinchGestureRecognizer), possible while there is a
    // zooming view whose maximum scale lies above the minimum and no animated zoom runs. `scale` is the
    // fingers' distance over the distance when it began, `centre` their midpoint in this view's frame
    // coordinates (its superview's). The content under the previous centre comes under the new one (the
    // first centre after beginPinch zooms about itself), so fingers moving together pan the content.
    // The scale stays within the limits and the offset within the content. While a pinch runs a drag
    // does not move the content; it goes on from where the pinch left it.
    bool canPinch();
    void beginPinch();
    void pinchTo(float scale, Point centre);
    void endPinch();
    bool isPinching() const { return pinching_; }

    // The finger is on the content.
    bool isTracking() const { return tracking_; }
    // The content follows the finger.
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const;
    std::shared_ptr<PinchGestureRecognizer> pinchGestureRecognizer() const;

    // The drag as the pan recogniser drives it from the window's touches; a test may drive it
    // directly. `finger` is in any one fixed coordinate space (the window's); `velocity` is the
    // finger's, in points per second.
    void beginDrag(Point finger);
    void dragTo(Point finger);
    void endDrag(Point velocity);
    // Asks the delegate, then animates to the top (-inset.top) and calls scrollViewDidScrollToTop.
    // Answers whether it scrolls.
    bool scrollToTop();

protected:
    void boundsDidChange(const Rect& oldBounds) override;

private:
    friend class detail::ScrollPanGestureRecognizer;
    friend class detail::ScrollPinchDelegate;
    enum class Motion { None, Decelerating, Animating, Zooming };

    bool scrollsHorizontally() const;
    bool scrollsVertically() const;
    bool beyondEdges() const;
    void adjustContentOffsetIfNecessary();
    void touchDown();
    void touchUp();
    void stopMotion();
    void startDeceleration(Point velocity);
    Point pageTarget(Point velocity) const;
    void startTimer();
    void step();
    void stepDeceleration(double seconds);
    void stepAnimation();
    void animateTo(Point offset, bool toTop);
    std::shared_ptr<View> zoomingView();
    // The zoom scale and offset at once, clamped to the limits and the content.
    void applyZoom(const std::shared_ptr<View>& view, float scale, Point offset);
    Point zoomedOffset(float scale, Point contentPoint, Point atViewPoint) const;
    // Zooms to `scale` with the content point `middle` (unscaled) in the middle of the view.
    void zoomAround(const std::shared_ptr<View>& view, float scale, Point middle, bool animated);
    void stepZoom();
    void endZoom(const std::shared_ptr<View>& view);

    std::weak_ptr<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets contentInset_;
    float decelerationRate_ = kDecelerationRateNormal;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool scrollsToTop_ = true;
    bool pagingEnabled_ = false;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;

    Point dragFinger_, dragOffset_;  // where the drag began: the finger, and the offset as if unbanded
    Motion motion_ = Motion::None;
    std::shared_ptr<core::Timer> timer_;
    core::TimeInterval lastStep_ = 0;
    detail::ScrollAxis x_, y_;
    bool toPage_ = false;  // the deceleration springs to `page_` instead of running free
    Point page_;
    Point animationFrom_, animationTo_;
    core::TimeInterval animationStart_ = 0;
    bool animationToTop_ = false;
    std::shared_ptr<detail::ScrollPanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    std::shared_ptr<detail::ScrollPinchDelegate> pinchDelegate_;
    float minimumZoomScale_ = 1, maximumZoomScale_ = 1;
    bool zooming_ = false;
    float zoomFrom_ = 1, zoomTo_ = 1, pinchStartScale_ = 1;
    bool pinching_ = false;
    std::optional<Point> pinchCentre_;  // the last centre of the pinch under way
    Point zoomOffsetFrom_, zoomOffsetTo_;
};

}  // namespace ui
