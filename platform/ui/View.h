#pragma once

#include "platform/ui/Autoresizing.h"
#include "platform/ui/Color.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/detail/PropertyAnimation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

namespace detail {
class AnimationTransaction;
}

// A rectangle on screen and the root of everything drawn and touched. A view owns its subviews (back to
// front) and its gesture recognisers; its superview and its controller are weak. Views live in
// shared_ptrs: make them with std::make_shared or create().
class View : public Responder, public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {});
    static std::shared_ptr<View> create(const Rect& frame = {}) { return std::make_shared<View>(frame); }
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The class's own name, for look-ups by description and for tree dumps.
    virtual std::string_view className() const { return "View"; }
    // One line: class, tag, frame, then alpha and hidden when not at their defaults, then what the
    // view shows or its state (describeContent).
    std::string description() const;
    // Where a dump puts frames: as they are, in the superview's coordinates, or in the window's.
    enum class DumpFrames { InSuperview, InWindow };
    // This view and its subtree, one description per line, indented by depth.
    std::string dumpTree(DumpFrames frames = DumpFrames::InSuperview) const;

    // --- geometry (a superview's coordinates start at its bounds origin)
    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return {frame_.midX(), frame_.midY()}; }
    void setCenter(Point center);
    // A uniform scale about the centre, as a scale transform would be: the frame's size is the bounds' size
    // times it, and the view's content and subviews are drawn and touched at that scale. 1 by default; a
    // scroll view zooms its zooming view with it.
    float transformScale() const { return transformScale_; }
    void setTransformScale(float scale);
    // nullptr stands for the window (the root of the tree the view is in).
    Point convertPointTo(Point point, const View* view) const;
    Point convertPointFrom(Point point, const View* view) const;
    Rect convertRectTo(const Rect& rect, const View* view) const;
    Rect convertRectFrom(const Rect& rect, const View* view) const;

    // --- the tree
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<Window> window() const;
    // Adding a view takes it from its old superview; adding the view itself or one of its ancestors is
    // refused, since the tree would own itself.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOf(const View* view) const;
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // The view itself when it carries the tag, else the first such descendant, depth first in subview order.
    std::shared_ptr<View> viewWithTag(int tag);

    // --- look
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    float alpha() const { return alpha_; }
    void setAlpha(float alpha);
    Color backgroundColor() const { return layer_.backgroundColor_; }
    void setBackgroundColor(const Color& color);
    bool clipsToBounds() const { return layer_.masksToBounds_; }
    void setClipsToBounds(bool clips) { layer_.setMasksToBounds(clips); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    // --- touches
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // While a touch is on an exclusive-touch view, no other touch of the window begins anywhere.
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    // The deepest view that takes the point (in this view's coordinates), front to back; hidden views,
    // views with alpha below 0.01, views without user interaction and views under an animation that
    // does not allow interaction are passed over with their subtrees.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const { return bounds_.contains(point); }
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // A view's controller comes between it and its superview in the responder chain.
    void setViewController(std::weak_ptr<Responder> controller) { controller_ = std::move(controller); }
    std::shared_ptr<Responder> viewController() const { return controller_.lock(); }
    std::shared_ptr<Responder> nextResponder() const override;

    // --- layout
    AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
    // Marks the view; its layoutSubviews runs once at the next flush (the run loop's next turn, a
    // layoutIfNeeded, or flushPendingLayouts), however often it was asked.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out now what is marked, from the topmost marked ancestor down.
    void layoutIfNeeded();
    static void flushPendingLayouts();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // --- drawing (for the renderer)
    // Draws the view's own content into `context`, in the view's bounds coordinates; `rect` is the part
    // that needs it. Backgrounds, borders and shadows come from the layer and are not drawn here.
    virtual void draw(GraphicsContext& context, const Rect& rect);
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    void clearNeedsDisplay() { needsDisplay_ = false; }
    // Counts every change of any view that shows on screen, so a display knows when to compose again.
    static std::uint64_t changeCount();

    // --- animation
    static void animate(core::TimeInterval duration, std::function<void()> animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(core::TimeInterval duration, const AnimationOptions& options, std::function<void()> animations,
                        std::function<void(bool finished)> completion = {});
    // The older block form: changes between begin and commit animate together (0.2 s unless set).
    static void beginAnimations();
    static void setAnimationDuration(core::TimeInterval duration);
    static void setAnimationDelay(core::TimeInterval delay);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationDidStop(std::function<void(bool finished)> completion);
    static void commitAnimations();
    // Test aid: every running animation reaches its end now and its completion runs.
    static void finishAllAnimations();
    static bool animationsRunning();
    // What is on screen at the run loop's now(): the model values above, or their animated way there.
    Rect presentationFrame() const;
    Rect presentationBounds() const;
    float presentationAlpha() const;
    Color presentationBackgroundColor() const;
    bool hasAnimations() const { return !animations_.empty(); }

protected:
    // What a subclass adds to its description, each item after a space: the text or title it shows, its
    // state.
    virtual void describeContent(std::string& out) const { (void)out; }
    virtual void layoutSubviews() {}
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View& subview) { (void)subview; }
    virtual void willRemoveSubview(View& subview) { (void)subview; }
    // After every change of frame or bounds, with the bounds before it.
    virtual void boundsDidChange(const Rect& oldBounds) { (void)oldBounds; }

private:
    friend class Layer;
    friend class detail::AnimationTransaction;

    using Property = detail::AnimatedProperty;
    void noteVisualChange();
    void applyGeometry(const Rect& frame, const Rect& bounds);
    void record(Property property, const detail::AnimatedValue& to);
    const detail::PropertyAnimation* animationOf(Property property) const;
    detail::AnimatedValue presentationValue(Property property) const;
    void animationEnded(Property property, const detail::AnimationTransaction* transaction);
    bool blocksInteraction() const;
    void layoutSubtree();
    // `position` picks the index once the view has left any old place in this view's list.
    void attach(std::shared_ptr<View> view, const std::function<std::size_t()>& position);
    static void notifyWindowChange(View& view, Window* oldWindow, Window* newWindow, bool did);
    void describe(std::string& out, const Rect& frame) const;
    Point windowOriginOfSuperview() const;
    void dump(std::string& out, int depth, std::optional<Point> origin) const;

    Rect frame_, bounds_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<Responder> controller_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    Layer layer_{*this};
    std::vector<detail::PropertyAnimation> animations_;
    int tag_ = 0;
    float alpha_ = 1;
    float transformScale_ = 1;
    bool hidden_ = false;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = false;
    bool subtreeNeedsLayout_ = false;
    bool needsDisplay_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    AutoresizingMask autoresizingMask_ = Autoresizing::None;
};

}  // namespace ui
