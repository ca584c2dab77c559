/*
 * Feeds one window from SDL's event stream. handle() turns button and finger events into touches
 * at positions in points, and wheel events into a drag or pinch of a scroll view that is held
 * weakly between events. The wheel sends no end event, so the caller asks wheelRestDate() for a
 * time and calls restWheel() once it has come. Touches and wheel gestures exclude each other: a
 * press ends a running wheel gesture, and no new gesture starts while the button or a finger is
 * down.
 */
#include "platform/ui/detail/SdlInput.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace ui::detail {

namespace {

bool scrollsAlong(const ScrollView& s, bool vertical) {
    if (!s.isScrollEnabled()) return false;
    EdgeInsets in = s.contentInset();
    // Content that just fits does not scroll: 440 points with insets of 20 and 20 in a view 480
    // high make 480, which is not greater, so the turn goes on to an outer scroll view unless this
    // one bounces anyway.
    return vertical ? s.alwaysBounceVertical() || s.contentSize().height + in.top + in.bottom > s.bounds().height()
                    : s.alwaysBounceHorizontal() || s.contentSize().width + in.left + in.right > s.bounds().width();
}

// The innermost scroll view under the point that a pinch zooms.
std::shared_ptr<ScrollView> zoomableAt(Window& window, Point at) {
    for (auto view = window.hitTest(at); view; view = view->superview()) {
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view); scroll && scroll->canPinch()) return scroll;
    }
    return nullptr;
}

bool isCtrl(SDL_Keycode key) { return key == SDLK_LCTRL || key == SDLK_RCTRL; }

// The innermost scroll view under the point that scrolls along the wheel's axis.
std::shared_ptr<ScrollView> scrollViewAt(Window& window, Point at, bool vertical) {
    for (auto view = window.hitTest(at); view; view = view->superview()) {
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view); scroll && scrollsAlong(*scroll, vertical)) {
            return scroll;
        }
    }
    return nullptr;
}

}  // namespace

// fromPixels() divides by the scale, so zero, a negative value or NaN becomes 1.
SdlInput::SdlInput(std::shared_ptr<Window> window, float scale, Size size)
    : window_(std::move(window)), scale_(scale > 0 ? scale : 1), size_(size) {}

SdlInput::~SdlInput() = default;

SdlInput::Outcome SdlInput::handle(const SDL_Event& event) {
    // Holds the window until the event is handled, whatever its handlers let go of.
    auto keep = window_;
    switch (event.type) {
        case SDL_QUIT: return Outcome::Close;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: return Outcome::Close;
                case SDL_WINDOWEVENT_FOCUS_LOST: cancelTouches(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED: return Outcome::Expose;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under SDL_TOUCH_MOUSEID; the finger cases
            // below handle those, and taking both would make two touches of one finger.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            endWheel();
            endPinchWheel();
            mouseDown_ = true;
            mouseAt_ = fromPixels(event.button.x, event.button.y);
            window_->handleTouch(kMouseTouch, TouchPhase::Began, mouseAt_);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            mouseAt_ = fromPixels(event.motion.x, event.motion.y);
            window_->handleTouch(kMouseTouch, TouchPhase::Moved, mouseAt_);
            break;
        case SDL_MOUSEBUTTONUP:
            // A release without a known press is dropped, as when cancelTouches() has already
            // cancelled the touch.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            window_->handleTouch(kMouseTouch, TouchPhase::Ended, fromPixels(event.button.x, event.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A flipped wheel reports the opposite sign; this turns it back, so the methods below
            // see one convention.
            float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Point at = fromPixels(float(event.wheel.mouseX), float(event.wheel.mouseY));
            if (ctrlHeld()) {
                pinchWheel(at, flip * event.wheel.preciseY);
            } else {
                wheel(at, flip * event.wheel.preciseX, flip * event.wheel.preciseY);
            }
            break;
        }
        case SDL_FINGERDOWN: {
            if (fingers_.count(event.tfinger.fingerId)) break;
            endWheel();
            endPinchWheel();
            // Touch ids count up from 1, since 0 is the mouse's, and are not reused when SDL
            // reuses a finger id. Positions are fractions: x = 0.5 in a window 320 points wide is
            // 160.
            Finger f{nextFinger_++, {event.tfinger.x * size_.width, event.tfinger.y * size_.height}};
            fingers_[event.tfinger.fingerId] = f;
            window_->handleTouch(f.id, TouchPhase::Began, f.at);
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = fingers_.find(event.tfinger.fingerId);
            if (it == fingers_.end()) break;
            Finger f{it->second.id, {event.tfinger.x * size_.width, event.tfinger.y * size_.height}};
            bool up = event.type == SDL_FINGERUP;
            if (up) {
                // Erased before the window hears of it, so the map is up to date and no iterator
                // is needed once handlers run.
                fingers_.erase(it);
            } else {
                it->second.at = f.at;
            }
            window_->handleTouch(f.id, up ? TouchPhase::Ended : TouchPhase::Moved, f.at);
            break;
        }
        case SDL_TEXTINPUT: window_->handleText(event.text.text); break;
        case SDL_KEYUP:
            if (isCtrl(event.key.keysym.sym)) {
                // One flag stands for both Ctrl keys. If the other is still down, SDL's modifier
                // state keeps ctrlHeld() true and the next turn begins a new pinch.
                ctrlDown_ = false;
                endPinchWheel();
            }
            break;
        case SDL_KEYDOWN:
            if (isCtrl(event.key.keysym.sym)) ctrlDown_ = true;
            switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER: window_->handleKey(Key::Return); break;
                case SDLK_BACKSPACE: window_->handleKey(Key::Backspace); break;
                case SDLK_ESCAPE: window_->handleKey(Key::Escape); break;
                case SDLK_TAB: window_->handleKey(Key::Tab); break;
                default: break;
            }
            break;
        default: break;
    }
    return Outcome::None;
}

// A wheel turn is a drag of a finger that moves the content by the wheel's distance: the scroll view
// and its delegate see what they see of a finger, and a trackpad's flick keeps its speed.
void SdlInput::wheel(Point at, float dx, float dy) {
    if (dx == 0 && dy == 0) return;
    auto now = core::RunLoop::main().now();
    // A scroll view that has gone away leaves a null pointer here, and the turn looks for a new
    // one as if no drag went on.
    auto scroll = wheel_ ? wheel_->scroll.lock() : nullptr;
    if (!scroll) {
        // The axis matters just at the start, with a tie counting as vertical; later turns go to
        // the same scroll view in both directions, even if the pointer has left it.
        scroll = scrollViewAt(*window_, at, std::abs(dy) >= std::abs(dx));
        if (!scroll || mouseDown_ || !fingers_.empty()) return;
        wheel_ = std::make_unique<WheelDrag>(WheelDrag{scroll, at, {{now, at}}});
        scroll->beginDrag(at);
    }
    // Turning the wheel away from the user shows what is above: the finger moves down.
    wheel_->finger = {wheel_->finger.x - dx * kWheelLine, wheel_->finger.y + dy * kWheelLine};
    auto& samples = wheel_->samples;
    // This sample is dated now, so the trimming below stops at it and the deque keeps at least one
    // entry, which wheelRestDate() and endWheel() rely on.
    samples.emplace_back(now, wheel_->finger);
    while (samples.front().first < now - PanGestureRecognizer::kVelocityWindow) samples.pop_front();
    scroll->dragTo(wheel_->finger);
}

std::optional<core::TimeInterval> SdlInput::wheelRestDate() const {
    std::optional<core::TimeInterval> date;
    if (wheel_) date = wheel_->samples.back().first + kWheelRest;
    // With both going on the earlier date counts: a wheel last turned at 10.00 rests at 10.05, a
    // pinch last moved at 9.80 at 10.10, so the result is 10.05.
    if (pinch_) date = std::min(date.value_or(pinch_->last + kWheelPinchRest), pinch_->last + kWheelPinchRest);
    return date;
}

void SdlInput::restWheel(core::TimeInterval now) {
    // The same sums as in wheelRestDate(), so a call at exactly that date ends the gesture and an
    // earlier one does nothing.
    if (wheel_ && now >= wheel_->samples.back().first + kWheelRest) endWheel();
    if (pinch_ && now >= pinch_->last + kWheelPinchRest) endPinchWheel();
}

bool SdlInput::ctrlHeld() const { return ctrlDown_ || (SDL_GetModState() & KMOD_CTRL) != 0; }

// A wheel turn with Ctrl held is a step of a pinch centred on the pointer: the scroll view and its
// delegate see what they see of two fingers. Turning the wheel away from the user zooms in.
void SdlInput::pinchWheel(Point at, float lines) {
    // A NaN would pass through pow and clamp and stay in the scale for the rest of the pinch.
    if (lines == 0 || !std::isfinite(lines)) return;
    auto scroll = pinch_ ? pinch_->scroll.lock() : nullptr;
    if (!scroll) {
        endWheel();
        scroll = zoomableAt(*window_, at);
        if (!scroll || mouseDown_ || !fingers_.empty()) return;
        pinch_ = std::make_unique<WheelPinch>();
        pinch_->scroll = scroll;
        scroll->beginPinch();
        // The scroll view may decline; then no pinch is kept and the next turn tries again.
        if (!scroll->isPinching()) {
            pinch_.reset();
            return;
        }
    }
    pinch_->last = core::RunLoop::main().now();
    // Bounded, so a flood of wheel events cannot run the scale out of floating point.
    pinch_->scale = std::clamp(pinch_->scale * std::pow(kWheelZoomPerLine, lines), 1e-3f, 1e3f);
    // The scale counts from the start of the pinch, so two lines give 1.1 * 1.1 = 1.21. The centre
    // is handed over in the superview's coordinates.
    auto superview = scroll->superview();
    scroll->pinchTo(pinch_->scale, superview ? superview->convertPointFrom(at, window_.get()) : at);
}

void SdlInput::endPinchWheel() {
    if (!pinch_) return;
    // Taken out of the member first, so a call back into this object from endPinch() finds no
    // pinch to end twice; endWheel() does the same.
    auto pinch = std::move(pinch_);
    if (auto scroll = pinch->scroll.lock()) scroll->endPinch();
}

void SdlInput::endWheel() {
    if (!wheel_) return;
    auto drag = std::move(wheel_);
    auto scroll = drag->scroll.lock();
    if (!scroll) return;
    const auto& [t0, p0] = drag->samples.front();
    const auto& [t1, p1] = drag->samples.back();
    Point velocity;
    // Speed over the samples kept: 80 points in 0.04 s are 2000 points per second. A single turn
    // has both samples at one time, and the division is skipped.
    if (t1 > t0) velocity = {float((p1.x - p0.x) / (t1 - t0)), float((p1.y - p0.y) / (t1 - t0))};
    scroll->endDrag(velocity);
}

// Their ends will not come: a window that lost the focus sees no more of the button or the fingers.
void SdlInput::cancelTouches() {
    endWheel();
    endPinchWheel();
    if (mouseDown_) {
        mouseDown_ = false;
        window_->handleTouch(kMouseTouch, TouchPhase::Cancelled, mouseAt_);
    }
    // The map is emptied before the handlers run, so the loop does not walk a container that they
    // could change.
    auto fingers = std::move(fingers_);
    fingers_.clear();
    for (auto& [sdlId, f] : fingers) window_->handleTouch(f.id, TouchPhase::Cancelled, f.at);
}

}  // namespace ui::detail
