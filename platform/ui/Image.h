#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageLimits.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

struct _cairo_surface;

namespace ui {

// Decoded pixels (Cairo ARGB32, premultiplied, native byte order), a scale in pixels per point, and optional
// cap insets in points for drawing stretched. Immutable once made, so images are shared freely across threads.
class Image {
public:
    // Larger images are refused before any pixel memory is taken: a small file may declare a huge size.
    static constexpr std::int64_t maxPixels = 8192LL * 8192;
    static constexpr int maxDimension = 32767;  // Cairo's limit per side

    // A resource image by name, decoded once per process (thread-safe). "x.png" at a preferred scale of 2
    // prefers "x@2x.png" (scale 2); a name without extension means ".png". Null when nothing decodes.
    static std::shared_ptr<const Image> named(std::string_view name);
    // The device scale that named() serves; 1 until set.
    static void setPreferredScale(float scale);
    static float preferredScale();
    static void clearNamedCache();

    // PNG or JPEG bytes, decoded within the limits: at the smallest size that covers the box they are drawn in
    // (a JPEG in TurboJPEG's 1/8 steps, averaged down further when that is still twice the box; a PNG averaged
    // down as its rows arrive), whole by default. An image decoded smaller keeps its size in points, at fewer
    // pixels per point. Anything else, broken or truncated data, a size over the limits above, or a decode that
    // would take more memory than the limits allow (judged from the header, before any is taken) gives null.
    static std::shared_ptr<const Image> fromData(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
    // The bytes of pixels that fromData() would hold for these bytes and limits, from the header alone; 0 when it
    // would give null for what the header says.
    static std::size_t decodedBytes(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
    // Reads and decodes a file; a name ending in "@2x" gives scale 2. Null on any failure.
    static std::shared_ptr<const Image> fromFile(const std::filesystem::path& path);
    // Premultiplied ARGB32 pixels, `stride` bytes per row.
    static std::shared_ptr<const Image> fromPixels(const std::uint32_t* argb, int width, int height,
                                                   std::size_t stride, float scale = 1);

    Size size() const;  // in points: pixels divided by the scale
    float scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    // The premultiplied ARGB32 value of one pixel, 0 outside the image.
    std::uint32_t pixel(int x, int y) const;

    // Drawn into a rectangle, the caps keep their size and the middle stretches.
    std::shared_ptr<const Image> resizable(EdgeInsets capInsets) const;
    // The older form: left and top caps, a middle of one point, the rest the right and bottom caps. A zero cap
    // leaves that direction stretched whole.
    std::shared_ptr<const Image> stretchable(int leftCapWidth, int topCapHeight) const;
    std::shared_ptr<const Image> withScale(float scale) const;
    const EdgeInsets& capInsets() const { return capInsets_; }
    bool isResizable() const { return resizable_; }

    _cairo_surface* cairoSurface() const { return surface_.get(); }

    struct Private;
    Image(std::shared_ptr<_cairo_surface> surface, float scale, Private);

private:
    std::shared_ptr<_cairo_surface> surface_;
    float scale_ = 1;
    EdgeInsets capInsets_;
    bool resizable_ = false;
};

}  // namespace ui
