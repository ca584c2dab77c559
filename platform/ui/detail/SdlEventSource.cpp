#include "platform/ui/detail/SdlEventSource.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"

#include <boost/asio/posix/stream_descriptor.hpp>

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <optional>

namespace ui::detail {

namespace {

// The descriptor SDL's driver reads its events from, when it has one that can be watched.
std::optional<int> connectionOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return std::nullopt;
    switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
        case SDL_SYSWM_X11: return ConnectionNumber(info.info.x11.display);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
        case SDL_SYSWM_WAYLAND: {
            // SDL loads the client library itself; the program does not link it.
            void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
            if (!library) return std::nullopt;
            auto displayFd = reinterpret_cast<int (*)(wl_display*)>(dlsym(library, "wl_display_get_fd"));
            std::optional<int> fd;
            if (displayFd) fd = displayFd(info.info.wl.display);
            dlclose(library);
            return fd;
        }
#endif
        default: return std::nullopt;
    }
}

}  // namespace

struct SdlEventSource::State : std::enable_shared_from_this<State> {
    std::function<void()> ready;
    std::atomic<bool> posted = false;
    std::optional<boost::asio::posix::stream_descriptor> connection;
    std::shared_ptr<core::Timer> poll;

    // From any thread: one call of `ready` on the main run loop for however many events come before it.
    void notify() {
        if (posted.exchange(true)) return;
        core::RunLoop::main().post([weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return;
            // Cleared first: an event pushed while `ready` runs asks again.
            self->posted = false;
            auto keep = self->ready;
            keep();
        });
    }

    void watch() {
        connection->async_wait(boost::asio::posix::descriptor_base::wait_read,
                               [weak = weak_from_this()](const boost::system::error_code& error) {
                                   auto self = weak.lock();
                                   if (error || !self) return;
                                   // Again before `ready` reads: what comes meanwhile wakes the loop anew.
                                   self->watch();
                                   auto keep = self->ready;
                                   keep();
                               });
    }

    static int pushed(void* userdata, SDL_Event* event) {
        // SDL marks the end of each look at its queue with an event of its own: not news.
        if (event->type != SDL_POLLSENTINEL) static_cast<State*>(userdata)->notify();
        return 0;
    }
};

SdlEventSource::SdlEventSource(SDL_Window* window, std::function<void()> ready)
    : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.ready = std::move(ready);
    SDL_AddEventWatch(&State::pushed, &s);
    if (std::optional<int> fd = connectionOf(window)) {
        s.connection.emplace(core::RunLoop::main().io(), *fd);
        s.watch();
    } else {
        std::weak_ptr<State> weak = state_;
        s.poll = core::RunLoop::main().scheduleTimer(kPollInterval, true, [weak](core::Timer&) {
            if (auto self = weak.lock()) self->notify();
        });
    }
}

SdlEventSource::~SdlEventSource() {
    // After this no watch runs on another thread; posts still queued find the state gone.
    SDL_DelEventWatch(&State::pushed, state_.get());
    if (state_->connection) state_->connection->release();  // SDL's descriptor: SDL closes it
    if (state_->poll) state_->poll->invalidate();
}

bool SdlEventSource::watchesConnection() const { return state_->connection.has_value(); }

}  // namespace ui::detail
