/*
 * Runs the life of one screen: it loads the view on first use, passes appearance and rotation
 * calls down to the visible children, and presents other controllers modally. An appearance change
 * is a begin and an end, with `appearance_` recording the stage between them. A sliding change
 * keeps its end in `pendingFinish_`, and starting another change runs that end first. Parents and
 * presenters are held as raw pointers, which have to be cleared when the link ends. Callbacks and
 * locks come from `weak_from_this`, so a controller must be owned by a shared_ptr for these to
 * work.
 */
#include "platform/ui/ViewController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

ViewController::ViewController() = default;

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() {
    if (observingMemoryWarnings_) core::NotificationCenter::defaultCenter().removeObserver(this);
    if (presented_) {
        // Gone with its presenter: off the screen at once, without appearance calls.
        presented_->presenting_ = nullptr;
        // Uses `view_` rather than `view()`, which would load a view just to throw it away. The
        // window is asked for while the view is still in it.
        if (auto& view = presented_->view_) {
            if (auto window = view->window()) window->removePresented(presented_.get());
            view->removeFromSuperview();
        }
    }
}

// --- the view

std::shared_ptr<View> ViewController::view() {
    // While `loadView` runs, a nested call returns whatever is set so far, possibly null, instead
    // of loading again without end.
    if (view_ || loading_) return view_;
    auto keepAlive = weak_from_this().lock();  // viewDidLoad may drop every other reference
    loading_ = true;
    interfaceError_.clear();
    loadView();
    // Covers a `loadView` that set nothing, so `viewDidLoad` starts with a view in place.
    // `loading_` is cleared before that call, and a nested `view()` then returns early because
    // `view_` is set.
    if (!view_) setView(makePlainView());
    loading_ = false;
    observeMemoryWarnings();
    viewDidLoad();
    return view_;
}

void ViewController::loadView() {
    // An explicit name is tried even if no such file exists, so a wrong name leaves an error in
    // `interfaceError_`. The class name is just a default: with no file of that name, the plain
    // view is used and no error is recorded.
    bool named = !nibName_.empty();
    std::string name = named ? nibName_ : std::string(className());
    if (named || InterfaceFile::exists(name)) {
        auto loaded = InterfaceFile::load(name, weak_from_this().lock());
        if (loaded.view) {
            setView(loaded.view);
            return;
        }
        interfaceError_ = loaded.error;
    }
    setView(makePlainView());
}

// The plain view fills the application frame and follows its superview's size in both directions.
std::shared_ptr<View> ViewController::makePlainView() const {
    auto view = View::create(Application::sharedApplication()->applicationFrame());
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    return view;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view == view_) return;
    // The old view is unlinked only if it still names this controller; it may have been given to
    // another one in the meantime, whose link must stay.
    if (view_ && view_->viewController().get() == this) view_->setViewController({});
    view_ = std::move(view);
    if (view_) view_->setViewController(weak_from_this());
}

// Drops the view only when it is in no window and the disappearance is complete, so a view in the
// middle of a transition is kept. The next call to `view()` loads it again and runs `viewDidLoad`
// once more.
void ViewController::didReceiveMemoryWarning() {
    if (view_ && !view_->window() && appearance_ == Appearance::Disappeared) unloadView();
}

// Needs a non-null `view_`. Outlets hold strong references, so they are cleared too, or parts of
// the old view would live on. `viewDidUnload` runs last, when `view_` is already null; calling
// `view()` from there would load it again.
void ViewController::unloadView() {
    auto keepAlive = weak_from_this().lock();
    view_->removeFromSuperview();
    setView(nullptr);
    outlets_.clear();
    viewDidUnload();
}

// Registers once for the controller's life: the flag stays set through unloading and reloading,
// and the destructor removes the observer. The weak capture keeps the notification centre from
// holding the controller alive.
void ViewController::observeMemoryWarnings() {
    if (observingMemoryWarnings_) return;
    observingMemoryWarnings_ = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    core::NotificationCenter::defaultCenter().addObserver(this, ApplicationNotifications::didReceiveMemoryWarning,
                                                          [weak](const core::Notification&) {
                                                              if (auto self = weak.lock()) self->didReceiveMemoryWarning();
                                                          });
}

// --- appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    auto keepAlive = weak_from_this().lock();
    finishTransition();  // a push or a presentation still sliding ends first, with its own calls
    if (appearing) {
        // A second begin in the same direction does nothing, for the children either. The stage is
        // set before the hooks are called, so a begin made from within `viewWillAppear` also stops
        // here. A turn from Appearing to Disappearing is let through, and `viewDidAppear` is then
        // skipped.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        view();
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
        // Comes before `visibleChildren()` is asked for, so a container can still settle which
        // children will show.
        prepareChildrenForAppearance();
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (auto& child : visibleChildren()) child->beginAppearanceTransition(appearing, animated);
}

// Completes whichever begin is open and hands the hook the `animated` flag stored by that begin.
// With none open it returns without going to the children, so a surplus end has no effect.
void ViewController::endAppearanceTransition() {
    auto keepAlive = weak_from_this().lock();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (auto& child : visibleChildren()) child->endAppearanceTransition();
}

// Calls run in a fixed order: `from` will disappear, the change, `to` will appear, `from` did
// disappear, `to` did appear. If both are the same controller, or the container is off screen,
// only the change runs.
void ViewController::swapAtOnce(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                bool onScreen, const std::function<void()>& change) {
    onScreen = onScreen && from != to;
    if (onScreen && from) from->beginAppearanceTransition(false, false);
    if (change) change();
    if (onScreen && to) to->beginAppearanceTransition(true, false);
    if (onScreen && from) from->endAppearanceTransition();
    if (onScreen && to) to->endAppearanceTransition();
}

// Without animation, both functions have run by the time this returns. With it, `finish` waits in
// `pendingFinish_`, where `finishTransition` can run it early. It is stored before the animation
// starts, so the completion finds it however soon it comes.
void ViewController::runTransition(bool animated, core::TimeInterval duration, std::function<void()> animations,
                                   std::function<void()> finish) {
    finishTransition();
    if (!animated) {
        if (animations) animations();
        if (finish) finish();
        return;
    }
    pendingFinish_ = std::move(finish);
    // Tells a late completion from the current one. If slide 1 is cut short by slide 2, the
    // completion of slide 1 still arrives with serial 1, finds 2 and does nothing; without the
    // check it would end slide 2 too early.
    std::uint64_t serial = ++transitionSerial_;
    std::weak_ptr<ViewController> weak = weak_from_this();
    View::animate(duration, std::move(animations), [weak, serial](bool) {
        auto self = weak.lock();
        if (self && self->transitionSerial_ == serial) self->finishTransition();
    });
}

void ViewController::finishTransition() {
    // Taken out of the member before it is called, since the hooks it runs may come back here;
    // they then find nothing pending and the end runs once. The explicit null is needed because a
    // moved-from function is not guaranteed to be empty.
    auto finish = std::move(pendingFinish_);
    pendingFinish_ = nullptr;
    if (!finish) return;
    auto keepAlive = weak_from_this().lock();
    finish();
}

// --- title and items

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    // The navigation item is created here if need be, but a tab bar item is updated only if it
    // exists; one created later starts from `title_`.
    navigationItem()->setTitle(title_);
    if (tabBarItem_) tabBarItem_->setTitle(title_);
    auto* navigation = dynamic_cast<NavigationController*>(parent_);
    // Only the root of a navigation controller names its tab. A controller pushed on top of it
    // changes its own items and leaves the tab's title alone.
    if (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() == this) {
        navigation->tabBarItem()->setTitle(title_);
    }
}

const std::shared_ptr<NavigationItem>& ViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

const std::shared_ptr<TabBarItem>& ViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title_, nullptr);
    return tabBarItem_;
}

// After a null item, the next `tabBarItem()` builds a new one from the current title.
void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
    toolbarItems_ = std::move(items);
    auto* navigation = dynamic_cast<NavigationController*>(parent_);
    // Items of a controller that is not on top are just stored, so they do not replace those of
    // the one showing.
    if (navigation && navigation->topViewController().get() == this) {
        navigation->toolbar()->setItems(toolbarItems_, animated);
    }
}

// --- editing

void ViewController::setEditing(bool editing, bool) {
    // The state changes even when no edit button was ever asked for; this does not create one.
    editing_ = editing;
    if (!editButtonItem_) return;
    editButtonItem_->setTitle(editing ? "Done" : "Edit");
    editButtonItem_->setStyle(editing ? BarButtonItem::Style::Done : BarButtonItem::Style::Bordered);
}

const std::shared_ptr<BarButtonItem>& ViewController::editButtonItem() {
    if (!editButtonItem_) {
        editButtonItem_ = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Edit);
        // The controller owns the button, so a strong capture here would make a cycle and neither
        // would be freed.
        std::weak_ptr<ViewController> weak = weak_from_this();
        editButtonItem_->setTarget(weak, [weak](BarButtonItem&) {
            if (auto self = weak.lock()) self->setEditing(!self->isEditing(), true);
        });
    }
    return editButtonItem_;
}

// --- containers

std::shared_ptr<ViewController> ViewController::parentViewController() const {
    return parent_ ? parent_->weak_from_this().lock() : nullptr;
}

// Starts at the parent, so a navigation controller does not find itself, and the nearest one wins.
// The static cast relies on the dynamic_cast having proved the type.
std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto* c = parent_; c; c = c->parent_) {
        if (auto* navigation = dynamic_cast<NavigationController*>(c)) {
            return std::static_pointer_cast<NavigationController>(navigation->weak_from_this().lock());
        }
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto* c = parent_; c; c = c->parent_) {
        if (auto* tabs = dynamic_cast<TabBarController*>(c)) {
            return std::static_pointer_cast<TabBarController>(tabs->weak_from_this().lock());
        }
    }
    return nullptr;
}

// Refuses a child that is already contained or presented, even if its parent is this controller.
// The walk starts at `this`, so it also refuses itself and its ancestors: if A holds B, B cannot
// adopt A. Such a loop would make the walks up `parent_` endless. Only the back pointer is set;
// the container must own the child.
bool ViewController::adoptChild(ViewController& child) {
    if (child.parent_ || child.presenting_) return false;
    for (auto* c = this; c; c = c->parent_) {
        if (c == &child) return false;
    }
    child.parent_ = this;
    return true;
}

void ViewController::releaseChild(ViewController& child) {
    if (child.parent_ == this) child.parent_ = nullptr;
}

// Gives the children a container should now hold, in the wanted order, without nulls, repeats or
// controllers that cannot be adopted. From current [A, B] and wanted [B, C, B, null], B is kept, C
// is adopted and A released, giving [B, C]. If C belongs to another parent, the result is [B].
// Callers must store the result, not the list they asked for.
std::vector<std::shared_ptr<ViewController>> ViewController::replaceChildren(
    const std::vector<std::shared_ptr<ViewController>>& current, const std::vector<std::shared_ptr<ViewController>>& wanted) {
    auto has = [](auto& list, auto& c) { return std::find(list.begin(), list.end(), c) != list.end(); };
    std::vector<std::shared_ptr<ViewController>> taken;
    for (auto& c : wanted) {
        if (c && !has(taken, c) && (has(current, c) || adoptChild(*c))) taken.push_back(c);
    }
    for (auto& c : current) {
        if (!has(taken, c)) releaseChild(*c);
    }
    return taken;
}

// --- modal presentation

ViewController* ViewController::presentationContext() {
    // The outermost container is what a modal view covers. Appearance calls and hiding go to it,
    // while `presented_` stays with the controller that was asked to present.
    ViewController* context = this;
    while (context->parent_) context = context->parent_;
    return context;
}

std::shared_ptr<Window> ViewController::presentationWindow() {
    ViewController* context = presentationContext();
    if (context->view_) {
        if (auto window = context->view_->window()) return window;
    }
    return Application::sharedApplication()->keyWindow();
}

// A controller inside a presented container finds the presenter through its parents.
std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    if (presenting_) return presenting_->weak_from_this().lock();
    return parent_ ? parent_->presentingViewController() : nullptr;
}

bool ViewController::presentModalViewController(std::shared_ptr<ViewController> controller, bool animated) {
    auto self = weak_from_this().lock();
    finishTransition();
    // Checked after `finishTransition`, because the hooks run there may themselves have presented
    // something. A controller presents one other at a time and cannot present one that sits in a
    // container.
    if (!self || !controller || controller.get() == this || presented_ || controller->parent_ ||
        controller->presenting_) {
        return false;
    }
    auto window = presentationWindow();
    if (!window) return false;  // nothing on screen to cover
    // Both links are set before the view loads, so `viewDidLoad` can already see who is
    // presenting.
    presented_ = controller;
    controller->presenting_ = this;

    ViewController* context = presentationContext();
    auto view = controller->view();
    Rect frame = window->frameForController(*controller);
    window->addPresented(controller);
    window->addSubview(view);
    // Starts with its top edge at the bottom of the window: with a height of 480 and a target y of
    // 20, the offset is 460 and y becomes 480.
    view->setFrame(animated ? frame.offsetBy(0, window->bounds().height() - frame.y()) : frame);
    context->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    std::weak_ptr<ViewController> weakContext = context->weak_from_this(), weakPresented = controller;
    runTransition(animated, kModalTransitionDuration, [view, frame] { view->setFrame(frame); },
                  [weakContext, weakPresented] {
                      if (auto covered = weakContext.lock()) {
                          // Hidden only once the slide is over, since the covered view still shows
                          // around the moving one. `dismissPresented` shows it again.
                          if (covered->view_) covered->view_->setHidden(true);
                          covered->endAppearanceTransition();
                      }
                      if (auto presented = weakPresented.lock()) presented->endAppearanceTransition();
                  });
    return true;
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    auto self = weak_from_this().lock();
    // At each level a controller's own modal goes before the controller itself. If A presents B
    // and B presents C, calling this on B or on C removes C and leaves B. With nothing presented
    // anywhere up the chain, nothing happens.
    for (ViewController* c = this; c; c = c->parent_) {
        if (c->presented_) return c->dismissPresented(animated);
        if (c->presenting_) return c->presenting_->dismissPresented(animated);
    }
}

void ViewController::dismissPresented(bool animated) {
    auto self = weak_from_this().lock();
    // A presentation still sliding in has to end first; its end hides the covered view and would
    // otherwise undo the unhiding below.
    finishTransition();
    // The presenter lets go only when the dismissal is over: `keepAlive` below holds it until then.
    auto keepAlive = std::move(presented_);
    presented_ = nullptr;
    if (!keepAlive) return;
    // Anything stacked on the dismissed controller goes first and without animation, innermost
    // first.
    if (keepAlive->presented_) keepAlive->dismissPresented(false);
    // Cleared before the appearance hooks, so they no longer see a presenter.
    keepAlive->presenting_ = nullptr;

    auto view = keepAlive->view_;
    std::shared_ptr<Window> window = view ? view->window() : nullptr;
    ViewController* context = presentationContext();
    // Shown before the slide begins, so that it is there to be uncovered.
    if (context->view_) context->view_->setHidden(false);
    keepAlive->beginAppearanceTransition(false, animated);
    context->beginAppearanceTransition(true, animated);
    std::weak_ptr<ViewController> weakContext = context->weak_from_this();
    std::weak_ptr<Window> weakWindow = window;
    float below = window ? window->bounds().height() : 0;
    // A view in no window has nothing to slide across, so the end then runs at once, even if
    // animation was asked for.
    runTransition(
        animated && window,
        kModalTransitionDuration,
        [view, below] {
            if (view) view->setFrame(view->frame().offsetBy(0, below - view->frame().y()));
        },
        [keepAlive, view, weakContext, weakWindow] {
            // The view leaves the window before either hook runs, and the dismissed controller
            // hears of its end before the revealed one does. The captured `keepAlive` is what
            // keeps the dismissed controller alive this long.
            if (view) view->removeFromSuperview();
            if (auto w = weakWindow.lock()) w->removePresented(keepAlive.get());
            keepAlive->endAppearanceTransition();
            if (auto revealed = weakContext.lock()) revealed->endAppearanceTransition();
        });
}

// --- rotation

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    return orientation == InterfaceOrientation::Portrait;
}

// Built by asking about each of the four orientations, so a class that changes only
// `shouldAutorotateToInterfaceOrientation` gets a matching mask. The default answers give portrait
// alone.
InterfaceOrientationMask ViewController::supportedInterfaceOrientations() const {
    InterfaceOrientationMask mask = 0;
    for (auto o : {InterfaceOrientation::Portrait, InterfaceOrientation::PortraitUpsideDown,
                   InterfaceOrientation::LandscapeRight, InterfaceOrientation::LandscapeLeft}) {
        if (shouldAutorotateToInterfaceOrientation(o)) mask |= maskOf(o);
    }
    return mask;
}

// Both must agree: a false `shouldAutorotate` blocks even an orientation in the mask.
bool ViewController::allowsRotationTo(InterfaceOrientation orientation) const {
    return shouldAutorotate() && maskContains(supportedInterfaceOrientations(), orientation);
}

InterfaceOrientation ViewController::interfaceOrientation() const {
    return core::Device::current().statusBarOrientation();
}

// The controller hears before its children, and hidden children are not told. The two functions
// below keep the same order.
void ViewController::forwardWillRotate(InterfaceOrientation orientation, core::TimeInterval duration) {
    willRotateToInterfaceOrientation(orientation, duration);
    for (auto& child : visibleChildren()) child->forwardWillRotate(orientation, duration);
}

void ViewController::forwardWillAnimateRotation(InterfaceOrientation orientation, core::TimeInterval duration) {
    willAnimateRotationToInterfaceOrientation(orientation, duration);
    for (auto& child : visibleChildren()) child->forwardWillAnimateRotation(orientation, duration);
}

void ViewController::forwardDidRotate(InterfaceOrientation from) {
    didRotateFromInterfaceOrientation(from);
    for (auto& child : visibleChildren()) child->forwardDidRotate(from);
}

// --- outlets and the responder chain

void ViewController::setOutlet(const std::string& name, std::shared_ptr<View> view) { outlets_[name] = std::move(view); }

// Gives nullptr for an unknown name, and for all names once the view has been unloaded.
std::shared_ptr<View> ViewController::outlet(std::string_view name) const {
    auto it = outlets_.find(name);
    return it == outlets_.end() ? nullptr : it->second;
}

// Goes to the superview of the controller's view, not to the view itself. Reading `view_` directly
// means that asking does not load the view.
std::shared_ptr<Responder> ViewController::nextResponder() const { return view_ ? view_->superview() : nullptr; }

}  // namespace ui
