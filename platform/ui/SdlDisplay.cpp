#include "platform/ui/SdlDisplay.h"

#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/SdlInput.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

struct SdlDisplay::Impl {
    std::shared_ptr<Window> window;
    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::unique_ptr<GraphicsContext> frame;
    Renderer renderer;
    std::unique_ptr<detail::SdlInput> input;
    std::shared_ptr<core::Timer> timer;
    std::function<void()> onClose;
    std::uint64_t presented = 0;

    ~Impl() {
        if (timer) timer->invalidate();
        if (texture) SDL_DestroyTexture(texture);
        if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
        if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    }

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
        // From the run loop, not from inside tick(): the handler may well destroy the display.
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
    auto d = std::make_unique<Impl>();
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
    d->sdlRenderer = SDL_CreateRenderer(d->sdlWindow, -1, 0);
    if (!d->sdlRenderer) return failed("SDL could not draw in its window");
    // Cairo's ARGB32 is SDL's ARGB8888 byte for byte, so frames are copied as they are.
    d->texture = SDL_CreateTexture(d->sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!d->texture) return failed("SDL could not make the window's texture");
    d->input = std::make_unique<detail::SdlInput>(window, float(windowW) / size.width, size);
    d->window = std::move(window);
    SDL_StartTextInput();

    std::unique_ptr<SdlDisplay> display(new SdlDisplay(std::move(d)));
    // The timer dies with the display (Impl's destructor), so its pointer never dangles.
    SdlDisplay* self = display.get();
    display->impl_->timer =
        core::RunLoop::main().scheduleTimer(kFrameInterval, true, [self](core::Timer&) { self->tick(); });
    return display;
}

SdlDisplay::SdlDisplay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlDisplay::~SdlDisplay() = default;

void SdlDisplay::setCloseHandler(std::function<void()> handler) { impl_->onClose = std::move(handler); }

void SdlDisplay::tick() {
    Impl& d = *impl_;
    bool exposed = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (d.input->handle(event)) {
            case detail::SdlInput::Outcome::Close: d.close(); break;
            case detail::SdlInput::Outcome::Expose: exposed = true; break;
            case detail::SdlInput::Outcome::None: break;
        }
    }
    d.input->frame(core::RunLoop::main().now());
    if (d.renderer.renderIfNeeded(*d.window, *d.frame)) {
        d.present(true);
    } else if (exposed) {
        d.present(false);
    }
}

std::uint64_t SdlDisplay::framesPresented() const { return impl_->presented; }

std::uint64_t SdlDisplay::framesRendered() const { return impl_->renderer.frameCount(); }

bool SdlDisplay::screenshot(const std::filesystem::path& path) const { return impl_->frame->writePng(path); }

}  // namespace ui
