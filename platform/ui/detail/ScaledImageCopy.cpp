#include "platform/ui/detail/ScaledImageCopy.h"

#include "platform/core/Background.h"
#include "platform/ui/Image.h"
#include "platform/ui/detail/AreaReducer.h"
#include "platform/ui/detail/ImageDecoder.h"

#include <cairo.h>

namespace ui::detail {

struct ScaledImageCopy::State {
    std::weak_ptr<const Image> source;
    std::shared_ptr<const Image> copy;
    int width = 0, height = 0;  // of the copy, or of the one being made
    bool making = false;
};

std::shared_ptr<const Image> ScaledImageCopy::make(const Image& image, int width, int height) {
    cairo_surface_t* source = image.cairoSurface();
    const int sourceWidth = image.pixelWidth(), sourceHeight = image.pixelHeight();
    if (!source || width <= 0 || height <= 0 || width > sourceWidth || height > sourceHeight) return nullptr;
    auto target = makeSurface(width, height);
    if (!target) return nullptr;
    // Images are never drawn into once made, so their pixels are read here as they are, with no flush that
    // would touch the surface's state while the main thread draws it.
    const std::uint8_t* data = cairo_image_surface_get_data(source);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(source));
    AreaReducer reducer(sourceWidth, sourceHeight, target.get());
    for (int y = 0; y < sourceHeight; ++y) reducer.addArgbRow(reinterpret_cast<const std::uint32_t*>(data + stride * std::size_t(y)));
    if (!reducer.done()) return nullptr;
    cairo_surface_flush(target.get());
    auto pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(target.get()));
    const float scale = float(width) / image.size().width;
    return Image::fromPixels(pixels, width, height, std::size_t(cairo_image_surface_get_stride(target.get())), scale);
}

void ScaledImageCopy::clear() { state_.reset(); }

std::shared_ptr<const Image> ScaledImageCopy::copyFor(const std::shared_ptr<const Image>& image, int width, int height,
                                                      Ready ready) {
    if (!image) return nullptr;
    if (!state_ || state_->source.lock() != image) {
        state_ = std::make_shared<State>();
        state_->source = image;
    }
    State& s = *state_;
    if (s.copy && s.copy->pixelWidth() == width && s.copy->pixelHeight() == height) return s.copy;
    if (!s.making) {
        s.making = true;
        s.width = width;
        s.height = height;
        std::weak_ptr<State> weak = state_;
        // The pool holds the image while it works; the copy comes back to this state only if it still follows
        // the same image.
        core::Background::run([image, width, height] { return make(*image, width, height); },
                              [weak, ready = std::move(ready)](std::shared_ptr<const Image> copy) {
                                  auto state = weak.lock();
                                  if (!state) return;
                                  state->making = false;
                                  if (copy) state->copy = std::move(copy);
                                  if (ready) ready();
                              });
    }
    return s.copy;
}

}  // namespace ui::detail
