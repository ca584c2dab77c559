/*
 * Keeps the view tree and each view's geometry, layout marks, animations and touch lookup. Setters
 * store the model value at once; the animatable ones call record() first, because it reads the
 * value on screen as the start of an animation. Geometry setters then meet in applyGeometry(),
 * which passes a change of bounds on to layout and subviews. Tree changes run the "will" hooks
 * before the lists change and the "did" hooks after. What shows on screen is reported through
 * noteVisualChange(), whose counter all views share.
 */
#include "platform/ui/View.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/AnimationTransaction.h"
#include "platform/ui/detail/FrameRequest.h"
#include "platform/ui/detail/LayoutScheduler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

namespace ui {

using detail::AnimatedValue;
using detail::AnimationTransaction;

namespace {

// A function-local static exists from its first use, so a view made during static initialisation
// can already count.
std::uint64_t& changes() {
    static std::uint64_t count = 0;
    return count;
}

// A point in `view`'s coordinates, in the coordinates of the root of its tree.
Point toRoot(const View* view, Point p) {
    // The root's own frame is not applied, as the loop stops there. With bounds y 100, scale 2 and
    // frame y 50, a point at y 130 becomes (130 - 100) * 2 + 50 = 110.
    for (auto super = view->superview(); super; view = super.get(), super = super->superview()) {
        const float k = view->transformScale();
        p = {(p.x - view->bounds().x()) * k + view->frame().x(), (p.y - view->bounds().y()) * k + view->frame().y()};
    }
    return p;
}

// A point in root coordinates, in the coordinates of `view`.
Point fromRoot(const View* view, Point p) {
    // The way down has to start at the root, but only superviews can be followed, so the chain is
    // gathered upwards and walked in reverse. Each step undoes one of toRoot(): y 110 becomes (110
    // - 50) / 2 + 100 = 130.
    std::vector<const View*> chain;
    for (auto v = view; v->superview(); v = v->superview().get()) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const float k = (*it)->transformScale();
        p = {(p.x - (*it)->frame().x()) / k + (*it)->bounds().x(), (p.y - (*it)->frame().y()) / k + (*it)->bounds().y()};
    }
    return p;
}

// %g drops trailing zeros, so 100 prints as "100" and 0.5 as "0.5".
void appendNumber(std::string& out, float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", double(value));
    out += buffer;
}

}  // namespace

View::View(const Rect& frame) : frame_(frame), bounds_({0, 0}, frame.size) {}

// Recognisers are shared and can outlive the view, while their view_ is a plain pointer that would
// be left dangling.
View::~View() {
    for (auto& r : recognizers_) r->view_ = nullptr;
}

std::string View::description() const {
    std::string out;
    describe(out, frame_);
    return out;
}

// The frame is a parameter, not read from frame_, so that dump() can pass one in window
// coordinates.
void View::describe(std::string& out, const Rect& frame) const {
    out += className();
    if (tag_ != 0) out += " tag=" + std::to_string(tag_);
    out += " frame=(";
    appendNumber(out, frame.x());
    out += ' ';
    appendNumber(out, frame.y());
    out += ' ';
    appendNumber(out, frame.width());
    out += ' ';
    appendNumber(out, frame.height());
    out += ')';
    if (alpha_ != 1) {
        out += " alpha=";
        appendNumber(out, alpha_);
    }
    if (hidden_) out += " hidden";
    describeContent(out);
}

std::string View::dumpTree(DumpFrames frames) const {
    std::string out;
    dump(out, 0, frames == DumpFrames::InWindow ? std::optional<Point>(windowOriginOfSuperview()) : std::nullopt);
    return out;
}

// A view without a superview starts from zero, so its frame is printed unshifted.
Point View::windowOriginOfSuperview() const {
    auto super = superview();
    return super ? super->convertPointTo(super->bounds_.origin, nullptr) : Point{};
}

// `origin`, for a dump in window coordinates: where the superview's bounds origin is in the window.
// Taken down the tree rather than asked of each view, which holds even where a view made its
// subviews before it had an owner to point back at.
void View::dump(std::string& out, int depth, std::optional<Point> origin) const {
    out.append(std::size_t(depth) * 2, ' ');
    Rect frame = frame_;
    if (origin) frame = {{origin->x + frame_.x(), origin->y + frame_.y()}, frame_.size};
    describe(out, frame);
    out += '\n';
    std::optional<Point> inner;
    // A scrolled view shifts its subviews: at window y 64 with bounds y 100 they count from -36,
    // so a subview with frame y 120 is printed at 84.
    if (origin) inner = Point{frame.x() - bounds_.x(), frame.y() - bounds_.y()};
    for (auto& sub : subviews_) sub->dump(out, depth + 1, inner);
}

// --- geometry

void View::setFrame(const Rect& frame) {
    record(Property::Frame, frame);
    const float k = transformScale_;
    Size size = frame.size;
    if (k != 1) {
        // Under a scale, a frame of the same scaled size keeps the bounds as they are, free of rounding.
        size = {frame.width() / k, frame.height() / k};
        // Keeping the exact size lets applyGeometry() see equal bounds, so merely moving a scaled
        // view causes no layout and no resizing of its subviews.
        if (std::abs(size.width - bounds_.width()) < 1e-3f && std::abs(size.height - bounds_.height()) < 1e-3f)
            size = bounds_.size;
    }
    applyGeometry(frame, {bounds_.origin, size});
}

void View::setBounds(const Rect& bounds) {
    record(Property::Bounds, bounds);
    Rect frame = frame_;
    // A new origin alone, as in scrolling, leaves the frame and any animation of it untouched.
    if (bounds.size != bounds_.size) {
        // The centre stays where it is.
        const float w = bounds.width() * transformScale_, h = bounds.height() * transformScale_;
        frame = {frame_.midX() - w / 2, frame_.midY() - h / 2, w, h};
        // The frame gets its own record, so in an animating block it moves along with the bounds.
        record(Property::Frame, frame);
    }
    applyGeometry(frame, bounds);
}

void View::setCenter(Point center) {
    // Goes through the virtual setFrame(), so a subclass that overrides it sees moves of the
    // centre too.
    setFrame({center.x - frame_.width() / 2, center.y - frame_.height() / 2, frame_.width(), frame_.height()});
}

void View::setTransformScale(float scale) {
    // Written as a negation so that NaN is refused along with zero and negative scales. Other
    // methods divide by the scale and rely on it being positive.
    if (!(scale > 0) || scale == transformScale_) return;
    transformScale_ = scale;
    const float w = bounds_.width() * scale, h = bounds_.height() * scale;
    Rect frame{frame_.midX() - w / 2, frame_.midY() - h / 2, w, h};
    record(Property::Frame, frame);
    Rect old = frame_;
    applyGeometry(frame, bounds_);
    // A view with empty bounds can keep an equal frame at any scale. applyGeometry() then returns
    // early, so the change is counted here.
    if (old == frame_) noteVisualChange();
}

void View::applyGeometry(const Rect& frame, const Rect& bounds) {
    Rect oldFrame = frame_, oldBounds = bounds_;
    if (frame == oldFrame && bounds == oldBounds) return;
    // Keeps the view alive to the end, as the virtual calls below may release its last owner. It
    // is null while no shared_ptr holds the view yet.
    auto self = weak_from_this().lock();
    frame_ = frame;
    bounds_ = bounds;
    noteVisualChange();
    // A frame that only moves stops here: no layout, no resizing of subviews, no
    // boundsDidChange().
    if (bounds == oldBounds) return;
    setNeedsLayout();
    if (bounds.size != oldBounds.size && autoresizesSubviews_) {
        // A copy, because setFrame() is virtual and an override may change the list during the
        // loop.
        auto subviews = subviews_;
        for (auto& sub : subviews) {
            if (sub->autoresizingMask_ == Autoresizing::None) continue;
            sub->setFrame(autoresizedFrame(sub->frame_, sub->autoresizingMask_, oldBounds.size, bounds.size));
        }
    }
    // Comes last, so an override finds the new bounds in place and the subviews already resized.
    boundsDidChange(oldBounds);
}

// The two halves of the way meet in root coordinates, so the result has meaning only when both
// views are in the same tree.
Point View::convertPointTo(Point point, const View* view) const {
    Point root = toRoot(this, point);
    return view ? fromRoot(view, root) : root;
}

Point View::convertPointFrom(Point point, const View* view) const {
    return fromRoot(this, view ? toRoot(view, point) : point);
}

Rect View::convertRectTo(const Rect& rect, const View* view) const {
    return {convertPointTo(rect.origin, view), rect.size};
}

Rect View::convertRectFrom(const Rect& rect, const View* view) const {
    return {convertPointFrom(rect.origin, view), rect.size};
}

// --- the tree

std::shared_ptr<Window> View::window() const {
    // The search starts at the view itself, so a window is its own window.
    for (auto view = std::const_pointer_cast<View>(weak_from_this().lock()); view; view = view->superview()) {
        if (auto window = std::dynamic_pointer_cast<Window>(view)) return window;
    }
    return nullptr;
}

void View::addSubview(std::shared_ptr<View> view) {
    attach(std::move(view), [this] { return subviews_.size(); });
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    // An index past the end is cut to the list's size, which puts the view in front.
    attach(std::move(view), [this, index] { return std::min(index, subviews_.size()); });
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
    attach(std::move(view), [this, sibling] {
        auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
        // A sibling that is not in the list puts the view in front of all the others;
        // insertSubviewBelow() does the same.
        return it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()) + 1;
    });
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    attach(std::move(view), [this, sibling] {
        auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
        return it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin());
    });
}

void View::attach(std::shared_ptr<View> view, const std::function<std::size_t()>& position) {
    // isDescendantOf() also holds for the view itself, so one test refuses both ways of making a
    // cycle.
    if (!view || isDescendantOf(view.get())) return;
    auto self = weak_from_this().lock();
    assert(self && "a view takes subviews only once a shared_ptr holds it: add them in a create() after make_shared");
    auto oldSuper = view->superview();
    // Asking position() after the erase matters: when the first of three views goes to the front,
    // two are left and the index is 2. The earlier count, 3, would lie past the end.
    if (oldSuper.get() == this) {  // only a new place among the siblings
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        subviews_.insert(subviews_.begin() + std::ptrdiff_t(position()), view);
        noteVisualChange();
        return;
    }
    // Both windows are looked up before anything moves, since window() follows superview_, which
    // changes below. A move within one window runs the superview hooks but not the window hooks.
    auto oldWindow = view->window();
    auto newWindow = window();
    bool windowChanges = oldWindow != newWindow;
    view->willMoveToSuperview(this);
    if (windowChanges) notifyWindowChange(*view, oldWindow.get(), newWindow.get(), false);
    if (oldSuper) {
        oldSuper->willRemoveSubview(*view);
        auto& siblings = oldSuper->subviews_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), view));
        oldSuper->noteVisualChange();
    }
    view->superview_ = weak_from_this();
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(position()), view);
    if (windowChanges) notifyWindowChange(*view, oldWindow.get(), newWindow.get(), true);
    view->didMoveToSuperview();
    didAddSubview(*view);
    // Has to wait until superview_ is set, so that the marks reach the new ancestors.
    view->setNeedsLayout();
    setNeedsLayout();
    noteVisualChange();
}

void View::removeFromSuperview() {
    // The superview's list may hold the last reference; without this one the erase below could
    // destroy the view before its "did" hooks run.
    auto self = weak_from_this().lock();
    auto super = superview();
    if (!super) return;
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(*this, oldWindow.get(), nullptr, false);
    super->willRemoveSubview(*this);
    auto& siblings = super->subviews_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& v) { return v.get() == this; });
    if (it != siblings.end()) siblings.erase(it);
    superview_.reset();
    if (oldWindow) notifyWindowChange(*this, oldWindow.get(), nullptr, true);
    didMoveToSuperview();
    super->setNeedsLayout();
    super->noteVisualChange();
}

void View::notifyWindowChange(View& view, Window* oldWindow, Window* newWindow, bool did) {
    if (did) {
        view.didMoveToWindow();
    } else {
        view.willMoveToWindow(newWindow);
    }
    // Works on a copy, as a hook may add or remove subviews. A view hears of the change before its
    // subviews do.
    auto subviews = view.subviews_;
    for (auto& sub : subviews) notifyWindowChange(*sub, oldWindow, newWindow, did);
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    // The others keep their order: moving B in A B C D gives A C D B.
    std::rotate(it, it + 1, subviews_.end());
    noteVisualChange();
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    // Moving C in A B C D gives C A B D.
    std::rotate(subviews_.begin(), it, it + 1);
    noteVisualChange();
}

bool View::isDescendantOf(const View* view) const {
    if (!view) return false;
    if (this == view) return true;
    for (auto super = superview(); super; super = super->superview()) {
        if (super.get() == view) return true;
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // Tags start at 0, so asking for 0 returns the first view that was never given one, often this
    // view itself.
    if (tag_ == tag) return weak_from_this().lock();
    for (auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag)) return found;
    }
    return nullptr;
}

// --- look

void View::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    noteVisualChange();
}

void View::setAlpha(float alpha) {
    // There is no early return for an equal alpha: the call must still reach record(), which ends
    // a running fade or gives it a new target.
    record(Property::Alpha, alpha);
    alpha_ = alpha;
    noteVisualChange();
}

void View::setBackgroundColor(const Color& color) {
    record(Property::BackgroundColor, color);
    layer_.backgroundColor_ = color;
    noteVisualChange();
}

void View::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    setNeedsDisplay();
}

// --- touches

std::shared_ptr<View> View::hitTest(Point point) {
    // Tests the model alpha, not the one on screen, so a view fading out to 0 stops taking touches
    // as soon as the fade is set up.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01f || blocksInteraction()) return nullptr;
    // A subview that sticks out of these bounds gets no touches there, unless pointInside() is
    // overridden.
    if (!pointInside(point)) return nullptr;
    // The list runs back to front, so counting down asks the frontmost subview first. The
    // decrement inside the test keeps the unsigned index from wrapping in the body.
    for (std::size_t i = subviews_.size(); i-- > 0;) {
        auto sub = subviews_[i];
        const float k = sub->transformScale_;
        // The same step as in fromRoot(): with frame x 20, scale 2 and bounds x 0, a point at x 50
        // becomes 15.
        Point inSub{(point.x - sub->frame_.x()) / k + sub->bounds_.x(), (point.y - sub->frame_.y()) / k + sub->bounds_.y()};
        if (auto hit = sub->hitTest(inSub)) return hit;
    }
    return weak_from_this().lock();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    auto keep = recognizer;
    if (auto old = recognizer->view_) {
        if (old == this) return;
        // A recogniser belongs to one view at a time; left in the old list, it would be held by
        // two views while view_ named just one.
        old->removeGestureRecognizer(recognizer.get());
    }
    recognizer->view_ = this;
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&](auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    // The list may be the last owner, and view_ is still written after the erase.
    auto keep = *it;
    recognizers_.erase(it);
    keep->view_ = nullptr;
}

std::shared_ptr<Responder> View::nextResponder() const {
    // A controller that is gone falls through to the superview, so the chain does not break.
    if (auto controller = controller_.lock()) return controller;
    return superview();
}

// --- layout

void View::setNeedsLayout() {
    needsLayout_ = true;
    // These marks are the trail that layoutSubtree() follows down; it skips a branch without them.
    for (auto super = superview(); super; super = super->superview()) super->subtreeNeedsLayout_ = true;
    // A view that no shared_ptr holds yet keeps its mark but is not queued. attach() marks it
    // again when it joins a tree.
    if (auto self = weak_from_this().lock()) detail::LayoutScheduler::request(self);
}

void View::layoutIfNeeded() {
    auto top = weak_from_this().lock();
    if (!top) return;
    // Climbs only while each superview is itself marked. With a marked grandparent but an unmarked
    // parent, layout starts at this view.
    for (auto super = top->superview(); super && super->needsLayout_; super = super->superview()) top = super;
    top->layoutSubtree();
}

void View::layoutSubtree() {
    auto self = weak_from_this().lock();
    if (needsLayout_) {
        // Cleared before the call, so a setNeedsLayout() made inside layoutSubviews() is kept for
        // a later pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Marks that layoutSubviews() put on subviews are picked up by the loop below. Clearing this
    // flag before the loop keeps any mark that a subview's layout sends up meanwhile.
    subtreeNeedsLayout_ = false;
    auto subviews = subviews_;
    for (auto& sub : subviews) {
        if (sub->needsLayout_ || sub->subtreeNeedsLayout_) sub->layoutSubtree();
    }
}

void View::flushPendingLayouts() { detail::LayoutScheduler::flush(); }

// The base class has nothing to measure, so it ignores the size offered and answers with the
// present one.
Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::sizeToFit() { setFrame({frame_.origin, sizeThatFits(bounds_.size)}); }

// --- drawing

void View::draw(GraphicsContext&, const Rect&) {}

void View::setNeedsDisplay() {
    // The flag stays set until clearNeedsDisplay(), however many frames pass.
    needsDisplay_ = true;
    noteVisualChange();
}

std::uint64_t View::changeCount() { return changes(); }

void View::noteVisualChange() {
    ++changes();
    detail::FrameRequest::changed();
}

// --- animation

void View::animate(core::TimeInterval duration, std::function<void()> animations,
                   std::function<void(bool)> completion) {
    animate(duration, AnimationOptions{}, std::move(animations), std::move(completion));
}

void View::animate(core::TimeInterval duration, const AnimationOptions& options, std::function<void()> animations,
                   std::function<void(bool)> completion) {
    auto transaction = std::make_shared<AnimationTransaction>(duration, options, std::move(completion));
    // Must be open before the animations run, since record() finds the block through current().
    AnimationTransaction::open(transaction);
    // Commits this block even when the animations throw or leave an older-style block open.
    struct Commit {
        std::shared_ptr<AnimationTransaction> transaction;
        ~Commit() {
            // A block left open inside this one is committed first, and the loop stops once this
            // block has been committed, leaving outer ones open.
            while (auto open = AnimationTransaction::current()) {
                AnimationTransaction::commitCurrent();
                if (open == transaction) break;
            }
        }
    } commit{transaction};
    // Calling an empty std::function would throw; without animations the block is still committed.
    if (animations) animations();
}

void View::beginAnimations() {
    AnimationOptions options;
    options.allowUserInteraction = true;  // the older form leaves views touchable
    AnimationTransaction::open(std::make_shared<AnimationTransaction>(0.2, options, nullptr));
}

void View::setAnimationDuration(core::TimeInterval duration) {
    // Outside any block there is no current transaction, and this setter and the three below do
    // nothing.
    if (auto t = AnimationTransaction::current()) t->setDuration(duration);
}

void View::setAnimationDelay(core::TimeInterval delay) {
    if (auto t = AnimationTransaction::current()) t->options().delay = delay;
}

void View::setAnimationCurve(AnimationCurve curve) {
    if (auto t = AnimationTransaction::current()) t->options().curve = curve;
}

void View::setAnimationDidStop(std::function<void(bool)> completion) {
    if (auto t = AnimationTransaction::current()) t->setCompletion(std::move(completion));
}

void View::commitAnimations() { AnimationTransaction::commitCurrent(); }

void View::finishAllAnimations() { AnimationTransaction::finishAll(); }

bool View::animationsRunning() { return AnimationTransaction::anyRunning(); }

// record() keeps at most one entry per property, so the first match is the only one. The pointer
// leads into animations_ and must not be kept across a change of that list.
const detail::PropertyAnimation* View::animationOf(Property property) const {
    for (auto& a : animations_) {
        if (a.property == property) return &a;
    }
    return nullptr;
}

AnimatedValue View::presentationValue(Property property) const {
    if (auto a = animationOf(property)) {
        // Worked out from the run loop's time at each call; nothing is stored, so reading it does
        // not move the animation on.
        return detail::interpolate(a->from, a->to, a->transaction->fraction(core::RunLoop::main().now()));
    }
    switch (property) {
        case Property::Frame: return frame_;
        case Property::Bounds: return bounds_;
        case Property::Alpha: return alpha_;
        case Property::BackgroundColor: return layer_.backgroundColor_;
    }
    return alpha_;
}

// Called before the model value changes. Inside an animating block the change starts from what is on
// screen now; any other change of a property that is animating ends that animation, unfinished.
void View::record(Property property, const AnimatedValue& to) {
    auto transaction = AnimationTransaction::current();
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& a) { return a.property == property; });
    bool animating = transaction && transaction->animates();
    // A second change in the same block moves only the target: alpha set from 1 to 0.5 and then to
    // 0 runs from 1 to 0.
    if (animating && it != animations_.end() && it->transaction == transaction) {
        it->to = to;
        return;
    }
    // Read before the old entry is erased, as it depends on it. If a fade from 1 to 0 has reached
    // 0.4, a new block that sets 1 starts at 0.4 instead of jumping to the model value.
    AnimatedValue from = presentationValue(property);
    if (it != animations_.end()) {
        // Moved out so that the transaction outlives its entry, which is already gone from the
        // list when interrupted() runs.
        auto previous = std::move(it->transaction);
        animations_.erase(it);
        previous->interrupted();
    }
    if (!animating) return;
    animations_.push_back({property, std::move(from), to, transaction});
    // Hands over a weak reference, while the entry itself holds the transaction by shared_ptr, so
    // the two need not keep each other alive.
    transaction->added(weak_from_this(), property);
}

void View::animationEnded(Property property, const AnimationTransaction* transaction) {
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](auto& a) { return a.property == property && a.transaction.get() == transaction; });
    if (it == animations_.end()) return;
    animations_.erase(it);
    noteVisualChange();
}

bool View::blocksInteraction() const {
    // One animation that refuses interaction is enough, whatever the others allow; hitTest() then
    // passes over the whole subtree.
    return std::any_of(animations_.begin(), animations_.end(),
                       [](auto& a) { return !a.transaction->options().allowUserInteraction; });
}

Rect View::presentationFrame() const { return std::get<Rect>(presentationValue(Property::Frame)); }

Rect View::presentationBounds() const {
    Rect bounds = std::get<Rect>(presentationValue(Property::Bounds));
    // setFrame() records only the frame, so the bounds alone would already show their final size.
    // Taking the size from the moving frame keeps the two in step: 300 points wide on screen at
    // scale 2 gives bounds 150 wide.
    if (animationOf(Property::Frame)) {
        Size size = presentationFrame().size;
        bounds.size = {size.width / transformScale_, size.height / transformScale_};
    }
    return bounds;
}

float View::presentationAlpha() const { return std::get<float>(presentationValue(Property::Alpha)); }

Color View::presentationBackgroundColor() const {
    return std::get<Color>(presentationValue(Property::BackgroundColor));
}

}  // namespace ui
