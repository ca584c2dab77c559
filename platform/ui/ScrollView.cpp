/*
 * Turns drags, pinches, throws and programmatic scrolling into changes of the bounds origin. The
 * recognizers' callbacks drive the drag and pinch methods, and letting go may start a motion. A
 * motion is named by motion_ and advanced by step() from a repeating timer; stopMotion() clears
 * both before another takes over. Offset changes reach the delegate through boundsDidChange, and
 * the delegate may scroll, stop or release the view in the middle of a call. That is why methods
 * hold a strong `self` across such calls and look at motion_ again afterwards.
 */
#include "platform/ui/ScrollView.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace detail {

// The scroll view's own pan: it also tells the scroll view when a finger lands on the content (which
// stops any motion) and when the touches are over without a drag.
class ScrollPanGestureRecognizer : public PanGestureRecognizer {
public:
    std::string_view className() const override { return "ScrollPanGestureRecognizer"; }

protected:
    void touchesBegan(const TouchSet& touches) override {
        // Only a lone finger counts as landing; when another joins it, the count is past one and
        // touchDown is not repeated.
        if (this->touches().size() == 1) {
            if (auto s = scroll()) s->touchDown();
        }
        PanGestureRecognizer::touchesBegan(touches);
    }
    // Content that fits both ways, with no always-bounce flag set, leaves nothing to drag, so the
    // pan does not begin.
    bool mayBegin() override {
        auto s = scroll();
        return s && (s->scrollsHorizontally() || s->scrollsVertically());
    }
    void reset() override {
        PanGestureRecognizer::reset();
        if (auto s = scroll()) s->touchUp();
    }

private:
    // Null when the recognizer's view is gone or is no scroll view; the callers check for it.
    std::shared_ptr<ScrollView> scroll() const { return std::dynamic_pointer_cast<ScrollView>(view()); }
};

// The scroll view's pinch begins only while the scroll view can zoom, and goes along with its own pan.
class ScrollPinchDelegate : public GestureRecognizerDelegate {
public:
    explicit ScrollPinchDelegate(ScrollView& scroll) : scroll_(scroll) {}  // owned by the scroll view
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return scroll_.canPinch(); }
    // Lets two fingers zoom and pan at once, but grants this to the scroll view's own pan and to
    // no other recognizer.
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&, GestureRecognizer& other) override {
        return &other == scroll_.pan_.get();
    }

private:
    ScrollView& scroll_;
};

}  // namespace detail

namespace {

// Maps the offset a drag asks for to the one shown. Past an edge only half the excess counts: with
// lo at 0, a raw -40 shows as -20, or as 0 when bouncing is off.
float band(float raw, float lo, float hi, bool bounces) {
    if (raw < lo) return bounces ? lo + (raw - lo) / 2 : lo;
    if (raw > hi) return bounces ? hi + (raw - hi) / 2 : hi;
    return raw;
}

// The inverse of band: a shown -20 with lo at 0 gives back -40. A drag that starts on stretched
// content needs it, or the excess would be halved a second time and the content would jump.
float unband(float offset, float lo, float hi, bool bounces) {
    if (!bounces) return offset;
    if (offset < lo) return lo + (offset - lo) * 2;
    if (offset > hi) return hi + (offset - hi) * 2;
    return offset;
}

void followPan(GestureRecognizer& recognizer) {
    auto scroll = std::dynamic_pointer_cast<ScrollView>(recognizer.view());
    if (!scroll) return;
    auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
    // The translation, not where the fingers are: a second finger moves their centre but not the content.
    const Point finger = pan.translationInView(nullptr);
    switch (pan.state()) {
        case GestureRecognizer::State::Began: scroll->beginDrag(finger); break;
        case GestureRecognizer::State::Changed: scroll->dragTo(finger); break;
        case GestureRecognizer::State::Ended:
            scroll->dragTo(finger);  // where the finger lifted
            scroll->endDrag(pan.velocityInView(nullptr));
            break;
        // Zero velocity means no throw, yet content beyond an edge still springs back and paging
        // still settles on a page.
        case GestureRecognizer::State::Cancelled: scroll->endDrag({}); break;
        default: break;
    }
}

void followPinch(GestureRecognizer& recognizer) {
    auto scroll = std::dynamic_pointer_cast<ScrollView>(recognizer.view());
    if (!scroll) return;
    auto& pinch = static_cast<PinchGestureRecognizer&>(recognizer);
    switch (pinch.state()) {
        // Falls through so that the first scale and centre are applied at once.
        case GestureRecognizer::State::Began: scroll->beginPinch(); [[fallthrough]];
        case GestureRecognizer::State::Changed:
            // Measured in the superview because this view's own coordinates shift whenever its
            // bounds origin moves, which pinchTo itself causes.
            scroll->pinchTo(pinch.scale(), pinch.locationInView(scroll->superview().get()));
            break;
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled: scroll->endPinch(); break;
        default: break;
    }
}

}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
    pan_ = std::make_shared<detail::ScrollPanGestureRecognizer>();
    // The callbacks find the scroll view through the recognizer's view, so they capture no pointer
    // to it.
    pan_->addTarget({}, followPan);
    addGestureRecognizer(pan_);
    pinchDelegate_ = std::make_shared<detail::ScrollPinchDelegate>(*this);
    pinch_ = std::make_shared<PinchGestureRecognizer>();
    pinch_->setDelegate(pinchDelegate_);
    pinch_->addTarget({}, followPinch);
    addGestureRecognizer(pinch_);
}

ScrollView::~ScrollView() {
    if (timer_) timer_->invalidate();
}

std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer() const { return pan_; }

std::shared_ptr<PinchGestureRecognizer> ScrollView::pinchGestureRecognizer() const { return pinch_; }

void ScrollView::setContentOffset(Point offset) { setBounds({offset, bounds().size}); }

void ScrollView::setContentOffset(Point offset, bool animated) {
    stopMotion();
    // A scroll to the present offset starts no animation, so no scrollViewDidEndScrollingAnimation
    // follows it.
    if (animated && offset != contentOffset()) {
        animateTo(offset, false);
    } else {
        setContentOffset(offset);
    }
}

void ScrollView::setContentSize(Size size) {
    contentSize_ = size;
    adjustContentOffsetIfNecessary();
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
    contentInset_ = inset;
    adjustContentOffsetIfNecessary();
}

void ScrollView::adjustContentOffsetIfNecessary() {
    // A finger or a running motion sets the offset itself and may rightly hold it beyond an edge;
    // clamping here would fight it.
    if (tracking_ || dragging_ || motion_ != Motion::None) return;
    Point offset = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
    Point clamped{std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
    if (clamped != offset) setContentOffset(clamped);
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Never less than the minimum, which std::clamp needs of its bounds. Without insets, content 1000
// high in a view 400 high ends at 600, while content 300 high would give -100 and is held at 0.
Point ScrollView::maximumContentOffset() const {
    Point lo = minimumContentOffset();
    return {std::max(lo.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

bool ScrollView::scrollsHorizontally() const {
    return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::scrollsVertically() const {
    return alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

bool ScrollView::beyondEdges() const {
    Point p = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
    return p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y;
}

// Only the pan is switched off; the pinch recognizer stays as it was.
void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

void ScrollView::boundsDidChange(const Rect& oldBounds) {
    auto self = weak_from_this().lock();
    // Origin and size are compared apart: a plain scroll tells the delegate but does not clamp, so
    // rubber-banding survives, while a resize moves the edges and may need clamping.
    if (oldBounds.origin != bounds().origin) {
        if (auto d = delegate()) d->scrollViewDidScroll(*this);
    }
    if (oldBounds.size != bounds().size) adjustContentOffsetIfNecessary();
}

// --- dragging

void ScrollView::beginDrag(Point finger) {
    if (!scrollEnabled_ || dragging_) return;
    auto self = weak_from_this().lock();
    stopMotion();
    tracking_ = dragging_ = true;
    dragFinger_ = finger;
    Point offset = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
    // Kept as if unbanded, so that dragTo can add the finger's whole travel and band the sum once.
    dragOffset_ = {unband(offset.x, lo.x, hi.x, bounces_), unband(offset.y, lo.y, hi.y, bounces_)};
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point finger) {
    if (!dragging_) return;
    if (pinching_) {  // the pinch moves the content; the drag goes on from where the pinch leaves it
        dragFinger_ = finger;
        return;
    }
    Point offset = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
    // Worked out from the drag's start instead of the last offset, so nothing accumulates: from
    // 100, a finger going from 300 to 260 gives 140. An axis that does not scroll keeps its
    // offset.
    if (scrollsHorizontally()) offset.x = band(dragOffset_.x - (finger.x - dragFinger_.x), lo.x, hi.x, bounces_);
    if (scrollsVertically()) offset.y = band(dragOffset_.y - (finger.y - dragFinger_.y), lo.y, hi.y, bounces_);
    setContentOffset(offset);
}

void ScrollView::endDrag(Point velocity) {
    if (!dragging_) return;
    auto self = weak_from_this().lock();
    tracking_ = false;
    // The content moves against the finger's direction.
    Point v{scrollsHorizontally() ? -velocity.x : 0, scrollsVertically() ? -velocity.y : 0};
    bool thrown = std::hypot(v.x, v.y) >= detail::ScrollAxis::kStopSpeed;
    // Chosen before the delegate is told, since the target decides whether it hears of a
    // deceleration.
    Point page = pageTarget(v);
    bool willDecelerate = pagingEnabled_ ? page != contentOffset() : thrown || beyondEdges();
    // dragging_ is still set during this call, so a content size changed by the delegate does not
    // clamp the offset yet.
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
    dragging_ = false;
    // The delegate may have set off a motion of its own by now.
    if (!willDecelerate || motion_ != Motion::None) return;
    toPage_ = pagingEnabled_;
    page_ = page;
    startDeceleration(v);
}

Point ScrollView::pageTarget(Point velocity) const {
    Point offset = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
    // Picks a page on one axis, `at` being the present offset and `start` the drag's. With pages
    // of 400, a drag from 400 to 520 stands at 1.3: released slowly it rounds to page 1, at 400;
    // at a velocity of 300 it goes to page 2, at 800. The choice is then held within one page of
    // the start and within the content's limits.
    auto axis = [&](float at, float start, float v, float size, float l, float h) {
        // A view without extent has no pages, and dividing by its size would give no usable
        // number.
        if (size <= 0) return at;
        float f = at / size, from = std::round(start / size);
        float page = v >= kPagingFlickSpeed ? std::floor(f) + 1 : v <= -kPagingFlickSpeed ? std::ceil(f) - 1 : std::round(f);
        page = std::clamp(page, from - 1, from + 1);
        return std::clamp(page * size, l, h);
    };
    return {scrollsHorizontally() ? axis(offset.x, dragOffset_.x, velocity.x, bounds().width(), lo.x, hi.x) : offset.x,
            scrollsVertically() ? axis(offset.y, dragOffset_.y, velocity.y, bounds().height(), lo.y, hi.y) : offset.y};
}

void ScrollView::touchDown() {
    tracking_ = true;
    // A finger on moving content catches it; a zoom under way runs to its end.
    if (motion_ != Motion::Zooming) stopMotion();
}

void ScrollView::touchUp() {
    // While a drag is under way, endDrag settles the content, not this.
    if (dragging_) return;
    tracking_ = false;
    if (motion_ != Motion::None) return;
    if (pagingEnabled_) {  // caught between pages
        // No drag set a starting point for this touch, so the present offset serves as the one
        // pageTarget measures from.
        dragOffset_ = contentOffset();
        Point page = pageTarget({});
        if (page == contentOffset()) return;
        page_ = page;
        toPage_ = true;
        startDeceleration({});
    } else if (beyondEdges()) {  // caught while bouncing
        toPage_ = false;
        startDeceleration({});
    }
}

// --- motion

void ScrollView::stopMotion() {
    // A pinch sets zooming_ without Motion::Zooming, so its flag survives this. An animated zoom
    // cut short here sends no scrollViewDidEndZooming.
    if (motion_ == Motion::Zooming) zooming_ = false;
    if (timer_) timer_->invalidate();
    timer_.reset();
    motion_ = Motion::None;
    decelerating_ = false;
    toPage_ = false;
}

void ScrollView::startDeceleration(Point velocity) {
    auto self = weak_from_this().lock();
    if (!self) return;  // the steps need a scroll view that lives in a shared_ptr
    Point offset = contentOffset();
    x_.start(offset.x, velocity.x);
    y_.start(offset.y, velocity.y);
    motion_ = Motion::Decelerating;
    decelerating_ = true;
    startTimer();
    // Told last, when the motion is fully set up, so a delegate that stops or replaces it is not
    // overwritten.
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
}

void ScrollView::animateTo(Point offset, bool toTop) {
    // Must come first: it invalidates the old timer, which would otherwise go on calling step()
    // beside the new one.
    stopMotion();
    animationFrom_ = contentOffset();
    animationTo_ = offset;
    animationStart_ = core::RunLoop::main().now();
    animationToTop_ = toTop;
    motion_ = Motion::Animating;
    startTimer();
}

void ScrollView::startTimer() {
    auto self = weak_from_this().lock();
    if (!self) return;
    // The repeating timer holds the view weakly, so a motion does not keep the view alive.
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(self);
    lastStep_ = core::RunLoop::main().now();
    timer_ = core::RunLoop::main().scheduleTimer(kStepInterval, true, [weak](core::Timer&) {
        if (auto s = weak.lock()) s->step();
    });
}

void ScrollView::step() {
    auto self = weak_from_this().lock();
    core::TimeInterval now = core::RunLoop::main().now();
    // The time really passed, not the nominal interval, so a late timer makes one longer step.
    double elapsed = now - lastStep_;
    lastStep_ = now;
    if (motion_ == Motion::Decelerating) {
        stepDeceleration(elapsed);
    } else if (motion_ == Motion::Animating) {
        stepAnimation();
    } else if (motion_ == Motion::Zooming) {
        stepZoom();
    }
}

void ScrollView::stepDeceleration(double seconds) {
    Point offset = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
    if (toPage_) lo = hi = page_;  // the page's offset is the only resting place
    // Start from the offset as it is: the delegate may have moved it since the last step.
    x_.position = offset.x;
    y_.position = offset.y;
    // A page is reached by springing even with bouncing off, because lo and hi have both become
    // the page's offset and the content starts outside them.
    bool springs = bounces_ || toPage_;
    x_.step(seconds, lo.x, hi.x, decelerationRate_, springs);
    y_.step(seconds, lo.y, hi.y, decelerationRate_, springs);
    setContentOffset(Point{x_.position, y_.position});
    // The delegate may have stopped or replaced the motion during setContentOffset, and then its
    // end is not ours to report.
    if (motion_ != Motion::Decelerating || !x_.done || !y_.done) return;
    stopMotion();
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::stepAnimation() {
    double t = (core::RunLoop::main().now() - animationStart_) / kScrollAnimationDuration;
    // The tolerance lets the step that falls on the end count as arrival despite rounding: 0.3
    // seconds is 18 steps of 1/60, and a sum a hair short would cost another.
    bool arrived = t >= 1 - 1e-9;
    float f = arrived ? 1 : timingCurveValue(AnimationCurve::EaseInOut, float(t));
    Point from = animationFrom_, to = animationTo_;
    setContentOffset(Point{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    if (motion_ != Motion::Animating || !arrived) return;
    bool toTop = animationToTop_;
    // Stopped before the delegate hears of it, so a scroll it starts in answer is left running.
    stopMotion();
    if (auto d = delegate()) {
        if (toTop) {
            d->scrollViewDidScrollToTop(*this);
        } else {
            d->scrollViewDidEndScrollingAnimation(*this);
        }
    }
}

// --- zooming

std::shared_ptr<View> ScrollView::zoomingView() {
    auto d = delegate();
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

void ScrollView::setMinimumZoomScale(float scale) {
    if (scale > 0) minimumZoomScale_ = scale;
}

void ScrollView::setMaximumZoomScale(float scale) {
    if (scale > 0) maximumZoomScale_ = scale;
}

float ScrollView::zoomScale() const {
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(const_cast<ScrollView&>(*this)) : nullptr;
    return view ? view->transformScale() : 1;
}

// The offset that puts an unscaled content point at a given point of the view: content 100 at
// scale 2 lies at 200, so showing it 50 from the view's edge takes an offset of 150.
Point ScrollView::zoomedOffset(float scale, Point contentPoint, Point atViewPoint) const {
    return {contentPoint.x * scale - atViewPoint.x, contentPoint.y * scale - atViewPoint.y};
}

void ScrollView::applyZoom(const std::shared_ptr<View>& view, float scale, Point offset) {
    auto self = weak_from_this().lock();
    view->setTransformScale(scale);
    // Sized from the view's bounds, which stay unscaled: bounds of 300 by 200 at scale 2 make a
    // frame, and so a content size, of 600 by 400.
    view->setFrame({0, 0, view->bounds().width() * scale, view->bounds().height() * scale});
    // Set directly, because setContentSize could first clamp the old offset to the new size and
    // send the delegate an extra scroll.
    contentSize_ = view->frame().size;
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    setContentOffset(Point{std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)});
    if (auto d = delegate()) d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(float scale, bool animated) {
    auto view = zoomingView();
    if (!view) return;
    const float old = view->transformScale();
    Point half{bounds().width() / 2, bounds().height() / 2};
    // Dividing by the old scale gives unscaled coordinates: at offset 100, width 400 and scale 2,
    // the middle is (100 + 200) / 2 = 150.
    zoomAround(view, scale, {(contentOffset().x + half.x) / old, (contentOffset().y + half.y) / old}, animated);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    auto view = zoomingView();
    if (!view || rect.width() <= 0 || rect.height() <= 0) return;
    // The smaller ratio keeps the whole rect in sight: 100 by 200 in a view of 400 by 600 gives 3,
    // not 4.
    float scale = std::min(bounds().width() / rect.width(), bounds().height() / rect.height());
    zoomAround(view, scale, {rect.midX(), rect.midY()}, animated);
}

void ScrollView::zoomAround(const std::shared_ptr<View>& view, float scale, Point middle, bool animated) {
    // Where the limits cross, the minimum wins.
    scale = std::max(std::min(scale, maximumZoomScale_), minimumZoomScale_);
    Point half{bounds().width() / 2, bounds().height() / 2};
    Point offset = zoomedOffset(scale, middle, half);
    stopMotion();
    if (!animated) {
        applyZoom(view, scale, offset);
        return;
    }
    zoomFrom_ = view->transformScale();
    zoomTo_ = scale;
    zoomOffsetFrom_ = contentOffset();
    // The offset the zoom arrives at, clamped as the content will be then.
    Size content{view->bounds().width() * scale, view->bounds().height() * scale};
    // maximumContentOffset() would not do here, as it reads the content size of the present scale.
    Point lo = minimumContentOffset();
    Point hi{std::max(lo.x, content.width + contentInset_.right - bounds().width()),
             std::max(lo.y, content.height + contentInset_.bottom - bounds().height())};
    zoomOffsetTo_ = {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
    animationStart_ = core::RunLoop::main().now();
    motion_ = Motion::Zooming;
    zooming_ = true;
    startTimer();
}

void ScrollView::stepZoom() {
    // Asked again at each step, since the delegate may be gone or name no view by now; the zoom
    // then ends without a callback.
    auto view = zoomingView();
    if (!view) {
        stopMotion();
        zooming_ = false;
        return;
    }
    double t = (core::RunLoop::main().now() - animationStart_) / kZoomAnimationDuration;
    bool arrived = t >= 1 - 1e-9;
    float f = arrived ? 1 : timingCurveValue(AnimationCurve::EaseInOut, float(t));
    float scale = zoomFrom_ + (zoomTo_ - zoomFrom_) * f;
    Point offset{zoomOffsetFrom_.x + (zoomOffsetTo_.x - zoomOffsetFrom_.x) * f,
                 zoomOffsetFrom_.y + (zoomOffsetTo_.y - zoomOffsetFrom_.y) * f};
    applyZoom(view, scale, offset);
    if (motion_ != Motion::Zooming || !arrived) return;
    stopMotion();
    endZoom(view);
}

void ScrollView::endZoom(const std::shared_ptr<View>& view) {
    // Cleared before the call, so the delegate can start another zoom from it.
    zooming_ = false;
    if (auto d = delegate()) d->scrollViewDidEndZooming(*this, view.get(), view->transformScale());
}

// zooming_ is set by a running pinch as well as by an animated zoom, so either one rules out a new
// pinch.
bool ScrollView::canPinch() { return !zooming_ && maximumZoomScale_ > minimumZoomScale_ && zoomingView(); }

void ScrollView::beginPinch() {
    if (!canPinch()) return;
    auto view = zoomingView();
    auto self = weak_from_this().lock();
    stopMotion();
    zooming_ = pinching_ = true;
    pinchCentre_.reset();
    // The scales given to pinchTo are relative to this one: from 1.5, fingers twice as far apart
    // ask for 3, before the limits.
    pinchStartScale_ = view->transformScale();
    if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, view.get());
}

void ScrollView::pinchTo(float scale, Point centre) {
    auto view = zoomingView();
    // Written as !(scale > 0) so that a NaN is turned away too, which scale <= 0 would let
    // through.
    if (!view || !pinching_ || !(scale > 0) || !std::isfinite(scale)) return;
    float target = std::max(std::min(pinchStartScale_ * scale, maximumZoomScale_), minimumZoomScale_);
    const Point from = pinchCentre_.value_or(centre);
    pinchCentre_ = centre;
    const Point was{from.x - frame().x(), from.y - frame().y()}, at{centre.x - frame().x(), centre.y - frame().y()};
    // The content point under the previous centre, in the zooming view's coordinates (it may sit off the
    // content's origin, centred by the owner's layout).
    const Point content = view->convertPointFrom({contentOffset().x + was.x, contentOffset().y + was.y}, this);
    // From offset 0 and scale 1, with the view at the content's origin, a centre moving from 100
    // to 120 while the scale goes to 2 gives 100 * 2 - 120 = 80, before clamping to the content.
    applyZoom(view, target, zoomedOffset(target, content, at));
    if (dragging_) {  // a drag goes on from here
        Point offset = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
        // dragTo keeps dragFinger_ current during the pinch; with the offset renewed here as well,
        // the first drag after it starts with no jump.
        dragOffset_ = {unband(offset.x, lo.x, hi.x, bounces_), unband(offset.y, lo.y, hi.y, bounces_)};
    }
}

void ScrollView::endPinch() {
    if (!pinching_) return;
    auto self = weak_from_this().lock();
    // Both pinch fields are reset before endZoom, so the delegate finds the pinch over.
    pinching_ = false;
    pinchCentre_.reset();
    if (auto view = zoomingView()) {
        endZoom(view);
    } else {
        zooming_ = false;
    }
}

bool ScrollView::scrollToTop() {
    auto self = weak_from_this().lock();
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
    Point top{contentOffset().x, -contentInset_.top};
    // Already there: nothing is animated, but the delegate is still told and the answer is still
    // true.
    if (contentOffset() == top) {
        stopMotion();
        if (auto d = delegate()) d->scrollViewDidScrollToTop(*this);
        return true;
    }
    animateTo(top, true);
    return true;
}

}  // namespace ui
