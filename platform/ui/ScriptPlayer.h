#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Forward.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Script.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

// Plays a Script into a window on the main run loop's clock, as a person would: each step at its time
// from start(), in order; touches through Window::handleTouch (TouchGesture, the same touches the test
// driver makes), text and keys through Window::handleText and handleKey, screenshots and dumps of what
// the window shows on the device's screen. Steps fall due on timers, so the program goes on with its own
// work between them; a gesture still under way when the next step is due goes on beside it.
class ScriptPlayer : public std::enable_shared_from_this<ScriptPlayer> {
public:
    // Apart from the fingers of a display's own input, should a window show the run too.
    static constexpr int kFirstFinger = 1000;

    static std::shared_ptr<ScriptPlayer> create(std::shared_ptr<Window> window, Script script);
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // `quit` calls this; without one it stops the main run loop.
    void setQuitHandler(std::function<void()> handler) { onQuit_ = std::move(handler); }
    // A screenshot or a dump that could not be written, with what went wrong; the run goes on.
    void setFailureHandler(std::function<void(const std::string&)> handler) { onFailure_ = std::move(handler); }

    void start();
    // Every step has run (gestures may still be under way).
    bool finished() const { return next_ >= script_.steps().size(); }

private:
    ScriptPlayer(std::shared_ptr<Window> window, Script script);
    void scheduleNext();
    void run(const Script::Step& step);
    void play(int finger, const TouchGesture& gesture, core::TimeInterval start);
    void fail(const std::string& what);

    std::shared_ptr<Window> window_;
    Script script_;
    std::unique_ptr<HeadlessDisplay> display_;
    std::shared_ptr<core::Timer> timer_;
    core::TimeInterval start_ = 0;
    std::size_t next_ = 0;
    int nextFinger_ = kFirstFinger;
    std::function<void()> onQuit_;
    std::function<void(const std::string&)> onFailure_;
};

}  // namespace ui
