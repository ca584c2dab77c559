/*
 * Keeps the run going with a chain of one-shot timers: start() takes the time zero, scheduleNext()
 * arms a timer for the step at next_, and its callback runs that step and arms the following one.
 * Due times are counted from start_, so a late step does not push back the later ones. Touch
 * actions become gestures that playStep carries on with timers of its own, beside the script's;
 * text, keys, screenshots and dumps are done within the step's callback.
 */
#include "platform/ui/ScriptPlayer.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/TouchGesture.h"
#include "platform/ui/Window.h"

#include <fstream>

namespace ui {

namespace {

// Merges the call operators of several lambdas into one object, so std::visit picks the handler by
// the action's type. An action type that no handler accepts fails to compile.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// One step of a gesture at `date`, then a timer for the next one. The gesture keeps no window alive.
void playStep(std::weak_ptr<Window> weakWindow, int finger, std::shared_ptr<const TouchGesture> gesture,
              std::size_t index, core::TimeInterval date) {
    // Locked for this one touch; once the window is gone the chain ends here, with no further
    // timer.
    auto window = weakWindow.lock();
    if (!window) return;
    const auto& steps = gesture->steps();
    window->handleTouch(finger, steps[index].phase, steps[index].location);
    if (++index >= steps.size()) return;
    // Counted from the planned date, not from now: a touch planned for 2.00 but played at 2.01,
    // followed by one 0.02 later, still has that one due at 2.02.
    const core::TimeInterval next = date + steps[index].after;
    core::RunLoop::main().scheduleTimer(next, 0, false, [weakWindow, finger, gesture, index, next](core::Timer&) {
        playStep(weakWindow, finger, gesture, index, next);
    });
}

}  // namespace

std::shared_ptr<ScriptPlayer> ScriptPlayer::create(std::shared_ptr<Window> window, Script script) {
    return std::shared_ptr<ScriptPlayer>(new ScriptPlayer(std::move(window), std::move(script)));
}

ScriptPlayer::ScriptPlayer(std::shared_ptr<Window> window, Script script)
    : window_(std::move(window)), script_(std::move(script)), display_(std::make_unique<HeadlessDisplay>(window_)) {
    display_->setDrawsStatusBar(true);  // its screenshots show what a user sees
}

ScriptPlayer::~ScriptPlayer() {
    if (timer_) timer_->invalidate();
}

void ScriptPlayer::start() {
    start_ = core::RunLoop::main().now();
    next_ = 0;
    scheduleNext();
}

void ScriptPlayer::scheduleNext() {
    if (finished()) return;
    std::weak_ptr<ScriptPlayer> weak = weak_from_this();
    // The callback holds the player weakly, so a pending step does not keep it alive.
    timer_ = core::RunLoop::main().scheduleTimer(start_ + script_.steps()[next_].at, 0, false, [weak](core::Timer&) {
        auto self = weak.lock();
        if (!self || self->finished()) return;
        // next_ moves on before the step runs, because a quit sets it to the end and must have the
        // last word.
        const Script::Step& step = self->script_.steps()[self->next_++];
        self->run(step);
        self->scheduleNext();
    });
}

void ScriptPlayer::run(const Script::Step& step) {
    auto keepAlive = shared_from_this();  // a touch or a quit may let go of the player
    const core::TimeInterval now = core::RunLoop::main().now();
    std::visit(Overloaded{
                   [&](const Script::Tap& tap) { play(nextFinger_++, TouchGesture::tap(tap.point), now); },
                   [&](const Script::Drag& drag) {
                       auto path = TouchGesture::line(drag.from, drag.to, drag.seconds);
                       play(nextFinger_++, TouchGesture::drag(path), now);
                   },
                   [&](const Script::Pinch& pinch) {
                       // The fingers get separate numbers but share one start time, which keeps
                       // their touches in step.
                       for (const TouchGesture& finger : TouchGesture::pinch(pinch.centre, pinch.from, pinch.to, pinch.seconds)) {
                           play(nextFinger_++, finger, now);
                       }
                   },
                   [&](const Script::Type& type) { window_->handleText(type.text); },
                   [&](const Script::Press& press) { window_->handleKey(press.key); },
                   [&](const Script::Screenshot& shot) {
                       if (!display_->screenshot(shot.file)) fail("cannot write " + shot.file.string());
                   },
                   [&](const Script::Dump& dump) {
                       // Applies layout still waiting, so the dumped frames are up to date.
                       View::flushPendingLayouts();
                       std::ofstream out(dump.file, std::ios::binary);
                       out << window_->dumpTree(View::DumpFrames::InWindow);
                       // A failed open leaves the stream in a failed state, so this one check
                       // covers opening, writing and flushing.
                       if (!out.flush()) fail("cannot write " + dump.file.string());
                   },
                   [&](const Script::Quit&) {
                       // Makes finished() true, so the scheduleNext() that follows arms nothing.
                       next_ = script_.steps().size();
                       if (auto quit = onQuit_) {
                           quit();
                       } else {
                           core::RunLoop::main().stop();
                       }
                   },
               },
               step.action);
}

void ScriptPlayer::play(int finger, const TouchGesture& gesture, core::TimeInterval start) {
    // playStep reads the step at its index without a check, so an empty gesture must stop here.
    if (gesture.steps().empty()) return;
    playStep(window_, finger, std::make_shared<const TouchGesture>(gesture), 0, start + gesture.steps().front().after);
}

void ScriptPlayer::fail(const std::string& what) {
    if (auto failure = onFailure_) failure(what);
}

}  // namespace ui
