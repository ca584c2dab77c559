#include "platform/ui/SdlDisplay.h"

#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/FrameRequest.h"
#include "platform/ui/detail/SdlEventSource.h"
#include "platform/ui/detail/SdlInput.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace ui {

namespace {

bool hasVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL's video, started once and kept until the process ends: SDL loads the window system's libraries
// itself, and unloading them again would strand what they keep in their globals.
bool startVideo(std::string* error) {
    static bool started = [] {
        // The display changes nothing of the process's signals, and a finger stays a finger.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    if (!started && error) *error = std::string("SDL could not start its video: ") + SDL_GetError();
    return started;
}

bool environmentHasDisplay(std::string* why) {
    if (hasVariable("SDL_VIDEODRIVER") || hasVariable("DISPLAY") || hasVariable("WAYLAND_DISPLAY")) return true;
    if (why) *why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
}

}  // namespace

struct SdlDisplay::Impl : std::enable_shared_from_this<Impl> {
    std::shared_ptr<Window> window;
    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::unique_ptr<GraphicsContext> frame;
    Renderer renderer;
    std::unique_ptr<detail::SdlInput> input;
    std::unique_ptr<detail::SdlEventSource> events;
    std::function<void()> onClose;
    std::uint64_t presented = 0;
    // The one timer that wakes the display: for the next frame, or for the wheel to come to rest.
    std::shared_ptr<core::Timer> timer;
    core::TimeInterval timerDate = 0;
    core::TimeInterval lastFrame = -std::numeric_limits<core::TimeInterval>::infinity();
    bool exposed = false;  // the window system wants the window shown again

    ~Impl() {
        detail::FrameRequest::setHandler({});
        events.reset();
        if (timer) timer->invalidate();
        if (texture) SDL_DestroyTexture(texture);
        if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
        if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    }

    void start() {
        std::weak_ptr<Impl> weak = weak_from_this();
        events = std::make_unique<detail::SdlEventSource>(sdlWindow, [weak] {
            if (auto self = weak.lock()) self->takeEvents();
        });
        detail::FrameRequest::setHandler([weak] {
            if (auto self = weak.lock()) self->schedule();
        });
        schedule();
    }

    // Every event SDL has, handled now: input should not wait for a frame.
    void takeEvents() {
        auto keep = shared_from_this();  // a handler may close the display
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (input->handle(event)) {
                case detail::SdlInput::Outcome::Close: close(); break;
                case detail::SdlInput::Outcome::Expose: exposed = true; break;
                case detail::SdlInput::Outcome::None: break;
            }
        }
        schedule();
    }

    // The timer set for the earliest of: the next frame when one is due (a frame interval after the
    // last at the soonest), the wheel's rest. None when nothing is due: an idle window sleeps.
    void schedule() {
        core::RunLoop& loop = core::RunLoop::main();
        std::optional<core::TimeInterval> date;
        if (exposed || renderer.needsFrame()) date = std::max(loop.now(), lastFrame + kFrameInterval);
        if (auto rest = input->wheelRestDate()) date = date ? std::min(*date, *rest) : *rest;
        // The status bar's clock moves on the minute.
        if (StatusBar::currentLook().alpha > 0) {
            const core::TimeInterval minute = loop.now() + StatusBar::secondsUntilTheTimeChanges();
            date = date ? std::min(*date, minute) : minute;
        }
        if (!date) return;
        if (timer && timer->isValid() && timerDate <= *date) return;
        if (timer) timer->invalidate();
        std::weak_ptr<Impl> weak = weak_from_this();
        timerDate = *date;
        timer = loop.scheduleTimer(*date, 0, false, [weak](core::Timer&) {
            if (auto self = weak.lock()) self->tick();
        });
    }

    void tick() {
        auto keep = shared_from_this();
        timer.reset();  // it has fired: what comes next is scheduled anew
        const core::TimeInterval now = core::RunLoop::main().now();
        input->restWheel(now);
        if ((exposed || renderer.needsFrame()) && now >= lastFrame + kFrameInterval) {
            present(renderer.renderIfNeeded(*window, *frame));
            lastFrame = now;
            exposed = false;
        }
        // Armed after drawing, every time: what the drawing itself changed, or a frame not due yet,
        // schedule() below finds; what changes later calls again.
        detail::FrameRequest::arm();
        // Also after presenting: talking to the window system may have read events that no readable
        // connection will announce.
        takeEvents();
    }

    // A frame drawn anew is uploaded; one the window system uncovered is shown again as it was.
    void present(bool upload) {
        if (upload) {
            cairo_surface_t* surface = frame->surface();
            cairo_surface_flush(surface);
            SDL_UpdateTexture(texture, nullptr, cairo_image_surface_get_data(surface),
                              cairo_image_surface_get_stride(surface));
        }
        SDL_RenderClear(sdlRenderer);
        SDL_RenderCopy(sdlRenderer, texture, nullptr, nullptr);
        SDL_RenderPresent(sdlRenderer);
        ++presented;
    }

    void close() {
        // From the run loop, not from inside the event loop: the handler may well destroy the display.
        auto handler = onClose;
        core::RunLoop::main().post([handler] {
            if (handler) {
                handler();
            } else {
                core::RunLoop::main().stop();
            }
        });
    }
};

bool SdlDisplay::available(std::string* why) {
    return environmentHasDisplay(why) && startVideo(why);
}

std::unique_ptr<SdlDisplay> SdlDisplay::open(std::shared_ptr<Window> window, std::string* error) {
    if (!window || !environmentHasDisplay(error) || !startVideo(error)) return nullptr;
    auto d = std::make_shared<Impl>();
    const core::Device& device = core::Device::current();
    auto screen = device.mainScreenBounds();
    float scale = float(device.mainScreenScale());
    Size size{float(screen.width), float(screen.height)};
    d->frame = std::make_unique<GraphicsContext>(size, scale);
    int w = d->frame->pixelWidth(), h = d->frame->pixelHeight();
    auto failed = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    // A screen too small for the device (a tablet at scale 2) gets a window shrunk to fit, showing the same
    // frame scaled down.
    double fit = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        fit = std::min({1.0, double(usable.w) / w, double(usable.h) / h});
    }
    int windowW = std::max(1, int(std::lround(w * fit))), windowH = std::max(1, int(std::lround(h * fit)));
    d->sdlWindow = SDL_CreateWindow("Tovix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowW, windowH,
                                    SDL_WINDOW_SHOWN);
    if (!d->sdlWindow) return failed("SDL could not open a window");
    d->renderer.setDrawsStatusBar(true);
    d->sdlRenderer = SDL_CreateRenderer(d->sdlWindow, -1, 0);
    if (!d->sdlRenderer) return failed("SDL could not draw in its window");
    // Cairo's ARGB32 is SDL's ARGB8888 byte for byte, so frames are copied as they are.
    d->texture = SDL_CreateTexture(d->sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!d->texture) return failed("SDL could not make the window's texture");
    d->input = std::make_unique<detail::SdlInput>(window, float(windowW) / size.width, size);
    d->window = std::move(window);
    SDL_StartTextInput();
    d->start();
    return std::unique_ptr<SdlDisplay>(new SdlDisplay(std::move(d)));
}

SdlDisplay::SdlDisplay(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlDisplay::~SdlDisplay() = default;

void SdlDisplay::setCloseHandler(std::function<void()> handler) { impl_->onClose = std::move(handler); }

std::uint64_t SdlDisplay::framesPresented() const { return impl_->presented; }

std::uint64_t SdlDisplay::framesRendered() const { return impl_->renderer.frameCount(); }

bool SdlDisplay::screenshot(const std::filesystem::path& path) const { return impl_->frame->writePng(path); }

}  // namespace ui
