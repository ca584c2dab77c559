#pragma once

#include <functional>
#include <memory>

struct SDL_Window;

namespace ui::detail {

// Tells the display when SDL may have events for it, so that nothing polls: when the window system's
// connection turns readable (watched on the main run loop's io) and when anyone pushes an event (SDL's
// event watch, on any thread). `ready` runs on the main run loop, once for a burst of events. A driver
// whose connection cannot be watched is looked at every `kPollInterval` instead.
class SdlEventSource {
public:
    static constexpr double kPollInterval = 1.0 / 60;

    SdlEventSource(SDL_Window* window, std::function<void()> ready);
    ~SdlEventSource();
    SdlEventSource(const SdlEventSource&) = delete;
    SdlEventSource& operator=(const SdlEventSource&) = delete;

    // Whether the window system's connection is watched (else it is polled).
    bool watchesConnection() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace ui::detail
