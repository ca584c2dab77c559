/*
 * Turns finger and key input into calls on views, gesture recognisers and the first responder, and
 * places controllers' views in the window. A touch that goes down is stored under its finger id
 * with the recognisers it will reach; later events look up that record and leave through the same
 * dispatch step. While the application ignores interaction, new fingers and keys are dropped, but
 * a finger already down is followed to its end. The visible flag decides whether a change of root
 * also sends appearance calls.
 */
#include "platform/ui/Window.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <cmath>

namespace ui {

namespace {

// A hidden or almost transparent view ends its whole branch. The search goes on below a scroll
// view that matched, so one nested in another counts as a second candidate.
void collectScrollsToTop(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<ScrollView>>& out) {
    if (view->isHidden() || view->alpha() < 0.01f) return;
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view); scroll && scroll->scrollsToTop()) {
        out.push_back(scroll);
    }
    for (auto& sub : view->subviews()) collectScrollsToTop(sub, out);
}

}  // namespace

Window::Window(const Rect& frame) : View(frame) {}

void Window::handleTouch(int id, TouchPhase phase, Point location) {
    // Holds the window until the call ends, in case a handler drops the last other reference to
    // it.
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    core::TimeInterval now = core::RunLoop::main().now();
    if (phase == TouchPhase::Began) {
        if (!Application::sharedApplication()->isIgnoringInteractionEvents()) begin(id, location, now);
        return;
    }
    auto it = touches_.find(id);
    if (it == touches_.end()) {
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) ignored_.erase(id);
        return;
    }
    auto touch = it->second;
    touch->previous_ = touch->location_;
    touch->location_ = location;
    touch->timestamp_ = now;
    touch->phase_ = phase;
    bool over = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    // The record goes before the handlers run, so activeTouchCount no longer counts this finger in
    // them; the local pointer keeps the touch alive.
    if (over) touches_.erase(it);
    dispatch(touch);
    if (phase == TouchPhase::Ended) lastTap_ = LastTap{now, location, touch->tapCount_, touch->view_};
}

void Window::handleText(std::string_view text) {
    if (Application::sharedApplication()->isIgnoringInteractionEvents()) return;
    if (auto responder = firstResponder()) responder->insertText(text);
}

void Window::handleKey(Key key) {
    if (Application::sharedApplication()->isIgnoringInteractionEvents()) return;
    auto responder = firstResponder();
    if (!responder) return;
    switch (key) {
        case Key::Return: responder->insertText("\n"); break;
        case Key::Tab: responder->insertText("\t"); break;
        case Key::Backspace: responder->deleteBackward(); break;
        case Key::Escape:
            if (!responder->cancelOperation()) setFirstResponder({});
            break;
    }
}

void Window::setFirstResponder(std::weak_ptr<Responder> responder) {
    auto old = firstResponder_.lock();
    auto next = responder.lock();
    // The new responder is in place before the old one is told, so a didResignFirstResponder that
    // asks the window gets the new one. Setting the same responder again sends nothing.
    firstResponder_ = std::move(responder);
    if (old && old != next) old->didResignFirstResponder();
}

void Window::begin(int id, Point location, core::TimeInterval now) {
    if (touches_.count(id)) return;  // a second touch-down of a finger that is already down
    auto hit = hitTest(location);
    if (!hit) return;
    bool exclusiveActive = false;
    for (auto& [other, touch] : touches_) exclusiveActive |= touch->view_ && touch->view_->isExclusiveTouch();
    // Refused in two cases: another finger is already down on an exclusive view, even this same
    // one, or this finger hits an exclusive view while any other is down.
    if (exclusiveActive || (hit->isExclusiveTouch() && !touches_.empty())) {
        ignored_.insert(id);
        return;
    }
    auto touch = std::make_shared<Touch>();
    touch->phase_ = TouchPhase::Began;
    touch->timestamp_ = now;
    touch->location_ = touch->previous_ = location;
    touch->view_ = hit;
    touch->window_ = std::static_pointer_cast<Window>(shared_from_this());
    // After a touch that ended at time 10.0 at (100, 100) with count 1, one beginning at 10.3 at
    // (120, 120) in the same view is about 28 away and gets count 2. At (130, 140) it is 50 away,
    // beyond the 44 allowed, and does not continue the count.
    if (lastTap_ && now - lastTap_->time <= kMultiTapInterval && lastTap_->view.lock() == hit &&
        std::hypot(location.x - lastTap_->location.x, location.y - lastTap_->location.y) <= kMultiTapDistance) {
        touch->tapCount_ = lastTap_->count + 1;
    }
    for (auto view = hit; view; view = view->superview()) {
        for (auto& r : view->gestureRecognizers()) {
            if (!r->isEnabled()) continue;
            // Still busy with the end of an earlier gesture: it takes new touches once reset. A gesture
            // under way takes the new finger (a pan goes on with two, a pinch needs the second).
            using State = GestureRecognizer::State;
            bool underWay = r->state() == State::Possible || r->state() == State::Began || r->state() == State::Changed;
            if (!underWay && !r->touches().empty()) continue;
            if (auto d = r->delegate(); d && !d->shouldReceiveTouch(*r, *touch)) continue;
            touch->recognizers_.push_back(r);
            // The view never sees a finger that joins a gesture already recognised.
            if (r->state() != State::Possible && r->cancelsTouchesInView()) touch->cancelledForView_ = true;
        }
    }
    touches_[id] = touch;
    dispatch(touch);
}

void Window::dispatch(const std::shared_ptr<Touch>& touch) {
    auto recognizers = touch->recognizers_;
    for (auto& r : recognizers) r->receive(touch);
    auto view = touch->view_;
    // Checked after the recognisers have run, so one that sets the flag in receive keeps this very
    // event from the view.
    if (touch->cancelledForView_ || !view) return;
    TouchSet one{touch};
    switch (touch->phase_) {
        case TouchPhase::Began:
            touch->viewSawBegan_ = true;
            view->touchesBegan(one);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: view->touchesMoved(one); break;
        case TouchPhase::Ended: view->touchesEnded(one); break;
        case TouchPhase::Cancelled: view->touchesCancelled(one); break;
    }
}

bool Window::statusBarTapped() {
    auto self = shared_from_this();
    std::vector<std::shared_ptr<ScrollView>> candidates;
    collectScrollsToTop(self, candidates);
    if (candidates.size() != 1) return false;
    return candidates.front()->scrollToTop();
}

// --- controllers

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    auto self = shared_from_this();
    // The old root stays alive here through its disappearance calls, while root_ already names the
    // new one.
    auto old = std::move(root_);
    root_ = std::move(controller);
    ViewController::swapAtOnce(old, root_, visible_, [this, &old] {
        // isViewLoaded comes first because view() would load a view just to remove it. A view that
        // has moved to another superview is left there.
        if (old && old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
        if (!root_) return;
        auto view = root_->view();
        view->setFrame(frameForController(*root_));
        insertSubview(view, 0);
    });
}

void Window::makeKeyAndVisible() {
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    setHidden(false);
    Application::sharedApplication()->setKeyWindow(self);
    // A repeated call makes the window key again but sends the root no second appearance. The flag
    // is set before the calls, so a root replaced from within them is treated as on screen.
    if (visible_) return;
    visible_ = true;
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

bool Window::isKeyWindow() const { return Application::sharedApplication()->keyWindow().get() == this; }

// In a 320 by 480 window with a status bar 20 high the result is {0, 20, 320, 460}; a full-screen
// controller gets the whole bounds.
Rect Window::frameForController(const ViewController& controller) const {
    if (controller.wantsFullScreenLayout()) return bounds();
    float top = Application::sharedApplication()->statusBarHeight();
    return {0, top, bounds().width(), bounds().height() - top};
}

std::vector<std::shared_ptr<ViewController>> Window::presentedControllers() const {
    std::vector<std::shared_ptr<ViewController>> live;
    // Controllers that are gone are passed over here; removePresented takes their entries out. The
    // strong pointers let a caller go on if the list changes meanwhile.
    for (auto& weak : presented_) {
        if (auto controller = weak.lock()) live.push_back(controller);
    }
    return live;
}

void Window::layoutControllerViews() {
    auto self = shared_from_this();
    if (root_ && root_->isViewLoaded()) root_->view()->setFrame(frameForController(*root_));
    for (auto& controller : presentedControllers()) {
        if (controller->isViewLoaded()) controller->view()->setFrame(frameForController(*controller));
    }
}

void Window::addPresented(const std::shared_ptr<ViewController>& controller) { presented_.push_back(controller); }

void Window::removePresented(const ViewController* controller) {
    std::erase_if(presented_, [controller](auto& weak) {
        auto live = weak.lock();
        return !live || live.get() == controller;
    });
}

}  // namespace ui
