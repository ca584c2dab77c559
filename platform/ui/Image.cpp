/*
 * Turns encoded bytes, files, named resources or raw pixels into shared images backed by a Cairo
 * surface. Named lookups go through loadResource() and fromFile() to fromData(), which plans the
 * decode from the header and only then takes pixels. The variants with another scale or with caps
 * are new objects sharing the same surface, so pixels must not be written once an image has been
 * handed out. The preferred scale and the name cache are the state shared by the process; the
 * first is atomic, the second guarded by a mutex.
 */
#include "platform/ui/Image.h"

#include "platform/core/Sandbox.h"
#include "platform/ui/detail/DecodePlan.h"
#include "platform/ui/detail/ImageDecoder.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {

namespace fs = std::filesystem;

// Defined only here, so other source files can name this type but not create one, which keeps
// construction inside the factories although the constructor is public.
struct Image::Private {};

namespace {

std::atomic<float>& preferredScaleSlot() {
    static std::atomic<float> scale{1};
    return scale;
}

struct NamedCache {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> images;
};

NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
}

bool endsWith2x(const fs::path& path) {
    std::string stem = path.stem().string();
    // The size test demands at least one character before the suffix: "a@2x" matches, a bare "@2x"
    // does not.
    return stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0;
}

std::shared_ptr<const Image> loadResource(const fs::path& path, float scale) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    auto image = Image::fromFile(path);
    // The scale given by the caller replaces the one fromFile() derived from the name.
    return image ? image->withScale(scale) : nullptr;
}

}  // namespace

Image::Image(std::shared_ptr<_cairo_surface> surface, float scale, Private)
    : surface_(std::move(surface)), scale_(scale > 0 ? scale : 1) {}

// Only 1 or 2 is ever stored: 1.5 becomes 1 and 3 becomes 2. The cache keys in named() rely on
// there being just these two.
void Image::setPreferredScale(float scale) { preferredScaleSlot() = scale >= 2 ? 2.0f : 1.0f; }
float Image::preferredScale() { return preferredScaleSlot(); }

void Image::clearNamedCache() {
    std::lock_guard guard(namedCache().lock);
    namedCache().images.clear();
}

std::shared_ptr<const Image> Image::named(std::string_view name) {
    if (name.empty()) return nullptr;
    float scale = preferredScale();
    // The scale is part of the key because the same name may resolve to different files: "x" is
    // kept as "x|1" and "x|2".
    std::string key = std::string(name) + (scale >= 2 ? "|2" : "|1");
    NamedCache& cache = namedCache();
    {
        // The lock covers the lookup alone, so a slow decode does not hold up other threads; two
        // of them may then decode the same image.
        std::lock_guard guard(cache.lock);
        if (auto it = cache.images.find(key); it != cache.images.end()) return it->second;
    }

    fs::path file(name);
    if (!file.has_extension()) file += ".png";
    fs::path twice = file.parent_path() / (file.stem().string() + "@2x" + file.extension().string());
    std::shared_ptr<const Image> image;
    // A name that already asks for the double-size file is taken literally, with no fallback to
    // the other size.
    if (endsWith2x(file)) {
        image = loadResource(core::Sandbox::resource(file.string()), 2);
    } else if (scale >= 2) {
        image = loadResource(core::Sandbox::resource(twice.string()), 2);
        if (!image) image = loadResource(core::Sandbox::resource(file.string()), 1);
    } else {
        image = loadResource(core::Sandbox::resource(file.string()), 1);
        if (!image) image = loadResource(core::Sandbox::resource(twice.string()), 2);
    }
    // Misses are not kept: a missing resource costs one look at the folder per request.
    if (!image) return nullptr;
    std::lock_guard guard(cache.lock);
    // emplace() leaves an existing entry alone, so all callers racing on a key get the first image
    // stored.
    return cache.images.emplace(std::move(key), image).first->second;  // a racing thread's copy wins alike
}

std::shared_ptr<const Image> Image::fromData(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    std::optional<detail::DecodePlan> plan = detail::DecodePlan::make(bytes, limits);
    if (!plan) return nullptr;
    std::shared_ptr<_cairo_surface> surface = detail::decodeImage(bytes, *plan);
    if (!surface) return nullptr;
    // Fewer pixels per point keep the size in points: 1000 pixels decoded to 250 give a scale of
    // 0.25, and 250 / 0.25 is 1000 points again.
    const float scale = plan->width == plan->header.width ? 1.0f : float(plan->width) / float(plan->header.width);
    return std::make_shared<const Image>(std::move(surface), scale, Private{});
}

std::size_t Image::decodedBytes(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    std::optional<detail::DecodePlan> plan = detail::DecodePlan::make(bytes, limits);
    return plan ? plan->pixelBytes() : 0;
}

std::shared_ptr<const Image> Image::fromFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return nullptr;
    auto image = fromData(bytes);
    // Default limits decode the image whole, so replacing the scale here loses no reduction
    // factor.
    if (image && endsWith2x(path)) return image->withScale(2);
    return image;
}

std::shared_ptr<const Image> Image::fromPixels(const std::uint32_t* argb, int width, int height,
                                               std::size_t stride, float scale) {
    std::shared_ptr<_cairo_surface> surface = detail::makeSurface(width, height);
    if (!surface || !argb) return nullptr;
    auto* dst = cairo_image_surface_get_data(surface.get());
    int dstStride = cairo_image_surface_get_stride(surface.get());
    // Rows are copied one by one because the source stride and Cairo's own may differ; only width
    // × 4 bytes of each are read.
    for (int y = 0; y < height; ++y)
        std::memcpy(dst + static_cast<std::size_t>(y) * dstStride,
                    reinterpret_cast<const std::uint8_t*>(argb) + y * stride, static_cast<std::size_t>(width) * 4);
    // Cairo must be told that the pixels were changed behind its back, or it may draw from stale
    // cached data.
    cairo_surface_mark_dirty(surface.get());
    return std::make_shared<const Image>(std::move(surface), scale, Private{});
}

int Image::pixelWidth() const { return cairo_image_surface_get_width(surface_.get()); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(surface_.get()); }

Size Image::size() const {
    return {static_cast<float>(pixelWidth()) / scale_, static_cast<float>(pixelHeight()) / scale_};
}

std::uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return 0;
    const auto* data = cairo_image_surface_get_data(surface_.get());
    std::uint32_t value;
    // Copying four bytes reads the pixel without casting the byte pointer to a wider type.
    std::memcpy(&value, data + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface_.get()) + x * 4, 4);
    return value;
}

std::shared_ptr<const Image> Image::resizable(EdgeInsets caps) const {
    // Copies the surface pointer, not the pixels, and leaves this image unchanged for others
    // holding it.
    auto copy = std::make_shared<Image>(*this);
    copy->capInsets_ = {std::max(caps.top, 0.0f), std::max(caps.left, 0.0f), std::max(caps.bottom, 0.0f),
                        std::max(caps.right, 0.0f)};
    copy->resizable_ = true;
    return copy;
}

std::shared_ptr<const Image> Image::stretchable(int leftCapWidth, int topCapHeight) const {
    Size s = size();
    EdgeInsets caps;
    if (leftCapWidth > 0) {
        caps.left = static_cast<float>(leftCapWidth);
        // The caps leave one point between them: a width of 20 with a left cap of 9 gives a right
        // cap of 10. A left cap of 20 or more gives 0.
        caps.right = std::max(s.width - caps.left - 1, 0.0f);
    }
    if (topCapHeight > 0) {
        caps.top = static_cast<float>(topCapHeight);
        caps.bottom = std::max(s.height - caps.top - 1, 0.0f);
    }
    return resizable(caps);
}

std::shared_ptr<const Image> Image::withScale(float scale) const {
    auto copy = std::make_shared<Image>(*this);
    // A scale of zero or less becomes 1, as in the constructor, since size() divides by it.
    copy->scale_ = scale > 0 ? scale : 1;
    return copy;
}

}  // namespace ui
