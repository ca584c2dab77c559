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
        if (oldBounds.size != bounds().size && layout_) layout_();
    }

private:
    std::function<void()> layout_;
};

}  // namespace

NavigationController::NavigationController() {
    navigationBar_ = std::make_shared<NavigationBar>(Rect{0, 0, 320, kBarHeight});
    toolbar_ = std::make_shared<Toolbar>(Rect{0, 0, 320, kToolbarHeight});
    toolbar_->setHidden(true);
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) : NavigationController() {
    if (root && adoptChild(*root)) {
        stack_.push_back(root);
        tabBarItem()->setTitle(root->title());
    }
    updateBars();
}

NavigationController::~NavigationController() {
    for (auto& controller : stack_) releaseChild(*controller);
    if (leaving_) releaseChild(*leaving_);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto& presented = presentedViewController()) return presented;
    auto top = topViewController();
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

bool NavigationController::isShowing() const {
    return appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
}

// --- the view

void NavigationController::loadView() {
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
    layoutContent();
}

float NavigationController::barTop() const {
    return wantsFullScreenLayout() ? Application::sharedApplication()->statusBarHeight() : 0;
}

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
    detail::setFrameIfChanged(*navigationBar_,
                              {0, navigationBarHidden_ ? top - kBarHeight : top, b.width(), kBarHeight});
    detail::setFrameIfChanged(*toolbar_,
                              {0, toolbarHidden_ ? b.height() : b.height() - kToolbarHeight, b.width(), kToolbarHeight});
    detail::setFrameIfChanged(*contentView_, contentFrame(b));
    auto topController = topViewController();
    if (topController && topController->isViewLoaded() && topController->view()->superview() == contentView_) {
        detail::setFrameIfChanged(*topController->view(), contentView_->bounds());
    }
}

// Puts the top's view up alone in the content, loading it when needed.
void NavigationController::showTopView() {
    if (!isViewLoaded()) return;
    auto topController = topViewController();
    std::shared_ptr<View> topView = topController ? topController->view() : nullptr;
    auto shown = contentView_->subviews();
    for (auto& view : shown) {
        if (view != topView) view->removeFromSuperview();
    }
    if (topView) {
        topView->setFrame(contentView_->bounds());
        if (topView->superview() != contentView_) contentView_->addSubview(topView);
    }
    layoutContent();
}

void NavigationController::prepareChildrenForAppearance() { showTopView(); }

std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildren() const {
    if (auto top = topViewController()) return {top};
    return {};
}

void NavigationController::updateBars() {
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& controller : stack_) items.push_back(controller->navigationItem());
    navigationBar_->setItems(std::move(items));
    auto top = topViewController();
    toolbar_->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{});
}

// --- the stack

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    auto self = weak_from_this().lock();
    finishTransition();
    if (!controller || !adoptChild(*controller)) return;
    auto previous = topViewController();
    stack_.push_back(controller);
    updateBars();
    if (!isShowing() || !isViewLoaded()) return;  // the next appearance puts the new top up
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
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == controller; });
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    updateBars();
    auto leaving = popped.back();
    for (auto& c : popped) {
        if (c != leaving) releaseChild(*c);
    }
    if (!isShowing() || !isViewLoaded()) {
        releaseChild(*leaving);
        if (leaving->isViewLoaded() && leaving->view()->superview() == contentView_) leaving->view()->removeFromSuperview();
        return popped;
    }
    slide(leaving, topViewController(), false, animated);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    auto self = weak_from_this().lock();
    finishTransition();
    auto oldTop = topViewController();
    std::vector<std::shared_ptr<ViewController>> taken;
    for (auto& c : controllers) {
        if (!c || std::find(taken.begin(), taken.end(), c) != taken.end()) continue;
        bool mine = std::find(stack_.begin(), stack_.end(), c) != stack_.end();
        if (mine || adoptChild(*c)) taken.push_back(c);
    }
    for (auto& c : stack_) {
        if (std::find(taken.begin(), taken.end(), c) == taken.end()) releaseChild(*c);
    }
    stack_ = std::move(taken);
    updateBars();
    auto newTop = topViewController();
    if (newTop == oldTop || !isShowing() || !isViewLoaded()) return;
    if (oldTop) oldTop->beginAppearanceTransition(false, false);
    showTopView();
    if (newTop) newTop->beginAppearanceTransition(true, false);
    if (oldTop) oldTop->endAppearanceTransition();
    if (newTop) newTop->endAppearanceTransition();
}

// A push slides the new top in from the right over the old; a pop slides the old top out to the right,
// the one below coming in from the left. `from` is kept until the slide is over, a popped one too.
void NavigationController::slide(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                 bool forward, bool animated) {
    if (auto delegate = delegate_.lock()) delegate->willShowViewController(*this, *to, animated);
    auto toView = to->view();
    auto fromView = from->isViewLoaded() ? from->view() : nullptr;
    Rect bounds = contentView_->bounds();
    float width = bounds.width();
    from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
    toView->setFrame(animated ? bounds.offsetBy(forward ? width : -width, 0) : bounds);
    if (forward || !fromView || fromView->superview() != contentView_) {
        contentView_->addSubview(toView);
    } else {
        contentView_->insertSubviewBelow(toView, fromView.get());
    }
    if (!forward) leaving_ = from;
    std::weak_ptr<ViewController> weak = weak_from_this();
    runTransition(
        animated, kTransitionDuration,
        [this, toView, fromView, bounds, width, forward] {
            toView->setFrame(bounds);
            if (fromView) fromView->setFrame(bounds.offsetBy(forward ? -width : width, 0));
            layoutContent();
        },
        [weak, keepAlive = from, to, fromView, animated] {
            auto self = std::static_pointer_cast<NavigationController>(weak.lock());
            if (!self) return;
            if (fromView && fromView->superview() == self->contentView_ && self->topViewController() != keepAlive) {
                fromView->removeFromSuperview();
            }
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
    if (hidden == navigationBarHidden_) return;
    navigationBarHidden_ = hidden;
    if (!isViewLoaded() || !animated) {
        navigationBar_->setHidden(hidden);
        layoutContent();
        return;
    }
    if (!hidden) navigationBar_->setHidden(false);  // from its place above the view
    std::weak_ptr<ViewController> weak = weak_from_this();
    View::animate(kHideShowBarDuration, [this] { layoutContent(); }, [weak](bool) {
        auto self = std::static_pointer_cast<NavigationController>(weak.lock());
        if (self && self->navigationBarHidden_) self->navigationBar_->setHidden(true);
    });
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
    if (hidden == toolbarHidden_) return;
    toolbarHidden_ = hidden;
    if (!isViewLoaded() || !animated) {
        toolbar_->setHidden(hidden);
        layoutContent();
        return;
    }
    if (!hidden) toolbar_->setHidden(false);
    std::weak_ptr<ViewController> weak = weak_from_this();
    View::animate(kHideShowBarDuration, [this] { layoutContent(); }, [weak](bool) {
        auto self = std::static_pointer_cast<NavigationController>(weak.lock());
        if (self && self->toolbarHidden_) self->toolbar_->setHidden(true);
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
    return ViewController::wantsFullScreenLayout() || (top && top->wantsFullScreenLayout());
}

}  // namespace ui
