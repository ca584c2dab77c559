#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Forward.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ui {

// A desktop window titled "Tovix" that shows the Window at the device's screen size in points times
// its scale (shrunk to fit a smaller screen), and feeds it input (see detail::SdlInput). One per process:
// it takes every event SDL has. Nothing polls: input is taken on the main run loop as soon as the window
// system has some (detail::SdlEventSource), and a frame is drawn and presented only when something
// changed (detail::FrameRequest), at most one every kFrameInterval: 60 frames a second while anything
// moves, none and no wake-up while nothing does. Main thread only.
class SdlDisplay {
public:
    static constexpr core::TimeInterval kFrameInterval = 1.0 / 60;

    // Whether a window can be opened here; when not, `why` tells (no DISPLAY or WAYLAND_DISPLAY in the
    // environment, or what SDL said). SDL_VIDEODRIVER in the environment picks SDL's driver itself.
    static bool available(std::string* why = nullptr);
    // Null when no window opens, with the reason in `error`: the program then runs without one.
    static std::unique_ptr<SdlDisplay> open(std::shared_ptr<Window> window, std::string* error = nullptr);
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // Called on the run loop after the user closes the window, so it may destroy the display; without
    // one, the close stops the main run loop.
    void setCloseHandler(std::function<void()> handler);
    std::uint64_t framesPresented() const;
    // Frames drawn anew; a window the desktop uncovered is presented again without drawing.
    std::uint64_t framesRendered() const;
    // The last frame as a PNG.
    bool screenshot(const std::filesystem::path& path) const;

    struct Impl;

private:
    explicit SdlDisplay(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

}  // namespace ui
