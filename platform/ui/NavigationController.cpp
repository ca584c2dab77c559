/*
 * Keeps a stack of view controllers and shows the top one's view in a clipped content view, with a
 * navigation bar and a toolbar fed from the same stack. A stack change runs finishTransition()
 * first, then edits stack_, then refills the bars, and touches views only while the controller is
 * showing with its view loaded. Otherwise the next appearance puts the top up through
 * showTopView(). Pushes and pops end in slide(), whose completion takes the old view down and
 * releases a popped controller held in leaving_. Frames come from layoutContent(), which reads the
 * two hidden flags and the top's full-screen wish.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/detail/Frames.h"

#include <algorithm>

namespace ui {

namespace {

// Lays the bars and the content out whenever its size changes, inside the same animation block.
class NavigationView : public View {
public:
    NavigationView(const Rect& frame, std::function<void()> layout) : View(frame), layout_(std::move(layout)) {}
    std::string_view className() const override { return "NavigationView"; }

protected:
    void boundsDidChange(const Rect& oldBounds) override {
        // A bounds change that only moves the origin, as scrolling does, needs no new layout.
        if (oldBounds.size != bounds().size && layout_) layout_();
    }

private:
    std::function<void()> layout_;
};

}  // namespace

NavigationController::NavigationController() {
    navigationBar_ = std::make_shared<NavigationBar>(Rect{0, 0, 320, kBarHeight});
    toolbar_ = std::make_shared<Toolbar>(Rect{0, 0, 320, kToolbarHeight});
    // Must agree with toolbarHidden_ starting out true: setBarHidden() returns early when the flag
    // already has the asked value, so it would not correct a mismatch.
    toolbar_->setHidden(true);
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) : NavigationController() {
    // With a null or refused root the stack stays empty, and the bars are still filled, with no
    // items.
    if (root && adoptChild(*root)) {
        stack_.push_back(root);
        tabBarItem()->setTitle(root->title());
    }
    updateBars();
}

NavigationController::~NavigationController() {
    for (auto& controller : stack_) releaseChild(*controller);
    // A popped controller has left stack_ but stays a child until its slide ends, so the loop
    // above misses it.
    if (leaving_) releaseChild(*leaving_);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    // What this controller itself presents comes before what its top presents, and the top comes
    // last. Null when the stack is empty and nothing is presented.
    if (auto& presented = presentedViewController()) return presented;
    auto top = topViewController();
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

// --- the view

void NavigationController::loadView() {
    // Weak, because the controller owns the view and the bar that keep these callbacks; a strong
    // pointer would form a cycle. weak_from_this() would still be empty in the constructor, so the
    // callbacks are made here.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto layout = [weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->layoutContent();
    };
    auto view = std::make_shared<NavigationView>(Application::sharedApplication()->applicationFrame(), layout);
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    contentView_ = View::create();
    contentView_->setClipsToBounds(true);
    view->addSubview(contentView_);
    view->addSubview(navigationBar_);
    view->addSubview(toolbar_);
    navigationBar_->setBackButtonAction([weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->popViewControllerAnimated(true);
    });
    setView(view);
    // Has to follow setView(), since layoutContent() does nothing until the view is loaded.
    layoutContent();
}

float NavigationController::barTop() const {
    return wantsFullScreenLayout() ? Application::sharedApplication()->statusBarHeight() : 0;
}

// In a 320 x 460 view with an opaque bar and no toolbar this gives {0, 44, 320, 416}; an opaque
// toolbar cuts the height to 372. A view too short for both bars gets height 0, not a negative
// one.
Rect NavigationController::contentFrame(const Rect& b) const {
    bool fullScreen = wantsFullScreenLayout();
    float top = 0, bottom = b.height();
    if (!navigationBarHidden_ && !navigationBar_->isTranslucent() && !fullScreen) top = barTop() + kBarHeight;
    if (!toolbarHidden_ && !toolbar_->isTranslucent() && !fullScreen) bottom -= kToolbarHeight;
    return {0, top, b.width(), std::max(0.0f, bottom - top)};
}

void NavigationController::layoutContent() {
    if (!isViewLoaded()) return;
    Rect b = view()->bounds();
    float top = barTop();
    // A hidden bar is parked just outside the view, so an animated show or hide is simply a change
    // of frame. With a status bar of 20 and a full-screen top, the navigation bar sits at y = 20
    // shown and y = -24 hidden.
    detail::setFrameIfChanged(*navigationBar_,
                              {0, navigationBarHidden_ ? top - kBarHeight : top, b.width(), kBarHeight});
    detail::setFrameIfChanged(*toolbar_,
                              {0, toolbarHidden_ ? b.height() : b.height() - kToolbarHeight, b.width(), kToolbarHeight});
    detail::setFrameIfChanged(*contentView_, contentFrame(b));
    auto topController = topViewController();
    // The top's view is sized only once it is inside the content; before that, asking for it here
    // could load it too early.
    if (topController && topController->isViewLoaded() && topController->view()->superview() == contentView_) {
        detail::setFrameIfChanged(*topController->view(), contentView_->bounds());
    }
}

// Puts the top's view up alone in the content, loading it when needed.
void NavigationController::showTopView() {
    if (!isViewLoaded()) return;
    auto topController = topViewController();
    detail::showAlone(*contentView_, topController ? topController->view() : nullptr);
    layoutContent();
}

void NavigationController::prepareChildrenForAppearance() { showTopView(); }

std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildren() const {
    // Only the top counts as visible; controllers further down the stack are not reported.
    if (auto top = topViewController()) return {top};
    return {};
}

void NavigationController::updateBars() {
    std::vector<std::shared_ptr<NavigationItem>> items;
    // Root first, so the last item is the top's and the one before it serves the back button.
    for (auto& controller : stack_) items.push_back(controller->navigationItem());
    navigationBar_->setItems(std::move(items));
    auto top = topViewController();
    toolbar_->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{});
}

// --- the stack

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    // Holds this controller until the method returns, in case an appearance or delegate callback
    // drops the last outside reference.
    auto self = weak_from_this().lock();
    // Comes before adoptChild(): a popped controller remains a child until its slide's completion
    // releases it, which matters when the same one is pushed again.
    finishTransition();
    if (!controller || !adoptChild(*controller)) return;
    auto previous = topViewController();
    stack_.push_back(controller);
    updateBars();
    if (!isShowing() || !isViewLoaded()) return;  // the next appearance puts the new top up
    // The first controller has nothing to slide over, so its view goes up at once and its
    // appearance calls are made here, without animation.
    if (!previous) {
        showTopView();
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
        return;
    }
    slide(previous, controller, true, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    finishTransition();
    if (stack_.size() < 2) return nullptr;
    // Popping to the controller just below the top removes exactly one, so the front of the result
    // is the old top.
    auto popped = popToViewController(stack_[stack_.size() - 2].get(), animated);
    return popped.empty() ? nullptr : popped.front();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    finishTransition();
    if (stack_.empty()) return {};
    return popToViewController(stack_.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                       bool animated) {
    auto self = weak_from_this().lock();
    finishTransition();
    // Searched after finishTransition(), as callbacks run there could change the stack and
    // invalidate an iterator.
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == controller; });
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    // Listed from the bottom up: with A, B, C, D on the stack, popping to B returns C, D. D then
    // slides out as `leaving`, while C is released at once.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    updateBars();
    auto leaving = popped.back();
    for (auto& c : popped) {
        if (c != leaving) releaseChild(*c);
    }
    if (!isShowing() || !isViewLoaded()) {
        releaseChild(*leaving);
        // No slide will run, so its completion cannot take the old view down; that is done here.
        if (leaving->isViewLoaded() && leaving->view()->superview() == contentView_) leaving->view()->removeFromSuperview();
        return popped;
    }
    slide(leaving, topViewController(), false, animated);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    auto self = weak_from_this().lock();
    finishTransition();
    // Read before stack_ is replaced, as afterwards the old top may no longer be on it.
    auto oldTop = topViewController();
    stack_ = replaceChildren(stack_, controllers);
    updateBars();
    if (!isShowing() || !isViewLoaded()) return;
    swapAtOnce(oldTop, topViewController(), true, [this] { showTopView(); });
}

// A push slides the new top in from the right over the old; a pop slides the old top out to the right,
// the one below coming in from the left. `from` is kept until the slide is over, a popped one too.
void NavigationController::slide(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                 bool forward, bool animated) {
    if (auto delegate = delegate_.lock()) delegate->willShowViewController(*this, *to, animated);
    auto toView = to->view();
    // A view that was never loaded is not loaded just to be slid out.
    auto fromView = from->isViewLoaded() ? from->view() : nullptr;
    Rect bounds = contentView_->bounds();
    // With a width of 320, an animated push starts toView at x = 320 and ends fromView at x =
    // -320; a pop starts toView at -320 and ends fromView at 320.
    float width = bounds.width();
    // Sized before it hears it will appear, as the platform does: its viewWillAppear lays out by its bounds.
    toView->setFrame(animated ? bounds.offsetBy(forward ? width : -width, 0) : bounds);
    from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
    // On a pop the revealed view goes beneath the leaving one, which needs fromView to be in the
    // content; otherwise it is simply added on top.
    if (forward || !fromView || fromView->superview() != contentView_) {
        contentView_->addSubview(toView);
    } else {
        contentView_->insertSubviewBelow(toView, fromView.get());
    }
    // Only a popped controller needs this: after a push, `from` is still on the stack and remains
    // a child.
    if (!forward) leaving_ = from;
    std::weak_ptr<ViewController> weak = weak_from_this();
    runTransition(
        animated, kTransitionDuration,
        [this, toView, fromView, bounds, width, forward] {
            toView->setFrame(bounds);
            if (fromView) fromView->setFrame(bounds.offsetBy(forward ? -width : width, 0));
            // Comes last because the new top may want another full-screen setting: the bars and
            // content then move in the same animation, and toView is refitted if the content's
            // size differs from `bounds`.
            layoutContent();
        },
        [weak, keepAlive = from, to, fromView, animated] {
            auto self = std::static_pointer_cast<NavigationController>(weak.lock());
            if (!self) return;
            // Left in place if `from` has become the top again, or if its view has since moved to
            // another parent.
            if (fromView && fromView->superview() == self->contentView_ && self->topViewController() != keepAlive) {
                fromView->removeFromSuperview();
            }
            // False after a push, so the covered controller is not released.
            if (self->leaving_ == keepAlive) {
                self->leaving_ = nullptr;
                self->releaseChild(*keepAlive);
            }
            keepAlive->endAppearanceTransition();
            to->endAppearanceTransition();
            if (auto delegate = self->delegate_.lock()) delegate->didShowViewController(*self, *to, animated);
        });
}

// --- bars

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    setBarHidden(*navigationBar_, &NavigationController::navigationBarHidden_, hidden, animated);
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
    setBarHidden(*toolbar_, &NavigationController::toolbarHidden_, hidden, animated);
}

// Animated, a bar to be shown is shown at once from its place outside the view, and one to be hidden is
// hidden once it has slid out, unless it was asked back meanwhile.
void NavigationController::setBarHidden(View& bar, bool NavigationController::*flag, bool hidden, bool animated) {
    if (hidden == this->*flag) return;
    // Set before any layout, since layoutContent() reads the flag to place the bar.
    this->*flag = hidden;
    if (!isViewLoaded() || !animated) {
        bar.setHidden(hidden);
        layoutContent();
        return;
    }
    if (!hidden) bar.setHidden(false);
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<View> weakBar = bar.weak_from_this();
    View::animate(kHideShowBarDuration, [this] { layoutContent(); }, [weak, weakBar, flag](bool) {
        auto self = std::static_pointer_cast<NavigationController>(weak.lock());
        auto slid = weakBar.lock();
        // Reads the flag as it is now, not as it was at the start: hide, then show before the
        // slide ends, and the bar stays visible.
        if (self && slid && (*self).*flag) slid->setHidden(true);
    });
}

// --- orientation

bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    auto top = topViewController();
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation)
               : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

InterfaceOrientationMask NavigationController::supportedInterfaceOrientations() const {
    auto top = topViewController();
    return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

bool NavigationController::shouldAutorotate() const {
    auto top = topViewController();
    return top ? top->shouldAutorotate() : ViewController::shouldAutorotate();
}

bool NavigationController::wantsFullScreenLayout() const {
    auto top = topViewController();
    // Either wish is enough, so a push or pop can change the answer and with it barTop() and
    // contentFrame().
    return ViewController::wantsFullScreenLayout() || (top && top->wantsFullScreenLayout());
}

}  // namespace ui
