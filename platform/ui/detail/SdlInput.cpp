#include "platform/ui/detail/SdlInput.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <SDL.h>

#include <cmath>

namespace ui::detail {

namespace {

bool scrollsAlong(const ScrollView& s, bool vertical) {
    if (!s.isScrollEnabled()) return false;
    EdgeInsets in = s.contentInset();
    return vertical ? s.alwaysBounceVertical() || s.contentSize().height + in.top + in.bottom > s.bounds().height()
                    : s.alwaysBounceHorizontal() || s.contentSize().width + in.left + in.right > s.bounds().width();
}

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

SdlInput::SdlInput(std::shared_ptr<Window> window, float scale, Size size)
    : window_(std::move(window)), scale_(scale > 0 ? scale : 1), size_(size) {}

SdlInput::~SdlInput() = default;

SdlInput::Outcome SdlInput::handle(const SDL_Event& event) {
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
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            endWheel();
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
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            window_->handleTouch(kMouseTouch, TouchPhase::Ended, fromPixels(event.button.x, event.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            wheel(fromPixels(float(event.wheel.mouseX), float(event.wheel.mouseY)), flip * event.wheel.preciseX,
                  flip * event.wheel.preciseY);
            break;
        }
        case SDL_FINGERDOWN: {
            if (fingers_.count(event.tfinger.fingerId)) break;
            endWheel();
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
                fingers_.erase(it);
            } else {
                it->second.at = f.at;
            }
            window_->handleTouch(f.id, up ? TouchPhase::Ended : TouchPhase::Moved, f.at);
            break;
        }
        case SDL_TEXTINPUT: window_->handleText(event.text.text); break;
        case SDL_KEYDOWN:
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
    auto scroll = wheel_ ? wheel_->scroll.lock() : nullptr;
    if (!scroll) {
        scroll = scrollViewAt(*window_, at, std::abs(dy) >= std::abs(dx));
        if (!scroll || mouseDown_ || !fingers_.empty()) return;
        wheel_ = std::make_unique<WheelDrag>(WheelDrag{scroll, at, {{now, at}}});
        scroll->beginDrag(at);
    }
    // Turning the wheel away from the user shows what is above: the finger moves down.
    wheel_->finger = {wheel_->finger.x - dx * kWheelLine, wheel_->finger.y + dy * kWheelLine};
    auto& samples = wheel_->samples;
    samples.emplace_back(now, wheel_->finger);
    while (samples.front().first < now - PanGestureRecognizer::kVelocityWindow) samples.pop_front();
    scroll->dragTo(wheel_->finger);
}

std::optional<core::TimeInterval> SdlInput::wheelRestDate() const {
    if (!wheel_) return std::nullopt;
    return wheel_->samples.back().first + kWheelRest;
}

void SdlInput::restWheel(core::TimeInterval now) {
    if (auto rest = wheelRestDate(); rest && now >= *rest) endWheel();
}

void SdlInput::endWheel() {
    if (!wheel_) return;
    auto drag = std::move(wheel_);
    auto scroll = drag->scroll.lock();
    if (!scroll) return;
    const auto& [t0, p0] = drag->samples.front();
    const auto& [t1, p1] = drag->samples.back();
    Point velocity;
    if (t1 > t0) velocity = {float((p1.x - p0.x) / (t1 - t0)), float((p1.y - p0.y) / (t1 - t0))};
    scroll->endDrag(velocity);
}

// Their ends will not come: a window that lost the focus sees no more of the button or the fingers.
void SdlInput::cancelTouches() {
    endWheel();
    if (mouseDown_) {
        mouseDown_ = false;
        window_->handleTouch(kMouseTouch, TouchPhase::Cancelled, mouseAt_);
    }
    auto fingers = std::move(fingers_);
    fingers_.clear();
    for (auto& [sdlId, f] : fingers) window_->handleTouch(f.id, TouchPhase::Cancelled, f.at);
}

}  // namespace ui::detail
