#include "platform/ui/detail/ImageDecoder.h"

#include "platform/ui/Image.h"

#include <cairo.h>
#include <spng.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

namespace ui::detail {

namespace {

// Metadata chunks (text, ICC profiles) are skipped past these sizes instead of being held in memory.
constexpr std::size_t pngChunkLimit = 16u << 20;
constexpr std::size_t pngChunkCacheLimit = 64u << 20;
// A reduced-scale decode still needs memory for the whole source (all coefficients of a progressive file).
constexpr long long jpegSourcePixelLimit = 4 * Image::maxPixels;

bool withinLimits(long long width, long long height) {
    return width > 0 && height > 0 && width <= Image::maxDimension && height <= Image::maxDimension &&
           width * height <= Image::maxPixels;
}

std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }

// RGBA bytes (straight alpha) to native-endian premultiplied ARGB32, in place.
void rgbaToArgb(std::uint8_t* row, int width) {
    for (int x = 0; x < width; ++x) {
        std::uint8_t* p = row + x * 4;
        std::uint8_t r = p[0], g = p[1], b = p[2], a = p[3];
        std::uint32_t v = (std::uint32_t(a) << 24) | (std::uint32_t(premultiply(r, a)) << 16) |
                          (std::uint32_t(premultiply(g, a)) << 8) | premultiply(b, a);
        std::memcpy(p, &v, 4);
    }
}

std::shared_ptr<_cairo_surface> decodePng(std::span<const std::uint8_t> bytes) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx) return nullptr;
    spng_set_image_limits(ctx.get(), Image::maxDimension, Image::maxDimension);
    spng_set_chunk_limits(ctx.get(), pngChunkLimit, pngChunkCacheLimit);
    if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) return nullptr;
    spng_ihdr ihdr;
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0 || !withinLimits(ihdr.width, ihdr.height)) return nullptr;
    std::size_t needed = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &needed) != 0) return nullptr;
    auto surface = makeSurface(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height));
    if (!surface) return nullptr;
    std::uint8_t* data = cairo_image_surface_get_data(surface.get());
    std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
    // ARGB32 rows are exactly four bytes a pixel, so the RGBA8 image decodes straight into the surface.
    if (stride * ihdr.height != needed) return nullptr;
    cairo_surface_flush(surface.get());
    // Every colour type, bit depth and palette comes out as 8-bit RGBA, with tRNS applied.
    if (spng_decode_image(ctx.get(), data, needed, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) return nullptr;
    for (std::uint32_t y = 0; y < ihdr.height; ++y) rgbaToArgb(data + y * stride, static_cast<int>(ihdr.width));
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

struct Tj {
    tjhandle handle = tjInitDecompress();
    ~Tj() {
        if (handle) tjDestroy(handle);
    }
};

tjscalingfactor chooseScale(int width, int height, int maxPixelSize) {
    tjscalingfactor one{1, 1};
    if (maxPixelSize <= 0) return one;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor best{0, 0}, smallest = one;
    for (int i = 0; i < count; ++i) {
        const tjscalingfactor& f = factors[i];
        if (f.num > f.denom) continue;  // never enlarge
        if (f.num * smallest.denom < smallest.num * f.denom) smallest = f;
        int longer = std::max(TJSCALED(width, f), TJSCALED(height, f));
        if (longer <= maxPixelSize && (best.denom == 0 || f.num * best.denom > best.num * f.denom)) best = f;
    }
    return best.denom ? best : smallest;
}

// The decoder reports a cut-off file only as a warning, after filling the rest of the image with grey.
bool acceptable(tjhandle handle) {
    if (tjGetErrorCode(handle) != TJERR_WARNING) return false;
    const char* message = tjGetErrorStr2(handle);
    return !message || (!std::strstr(message, "Premature end") && !std::strstr(message, "premature end"));
}

std::shared_ptr<_cairo_surface> decodeJpeg(std::span<const std::uint8_t> bytes, int maxPixelSize) {
    Tj tj;
    if (!tj.handle || bytes.size() > static_cast<std::size_t>(ULONG_MAX)) return nullptr;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) != 0)
        return nullptr;
    if (static_cast<long long>(width) * height > jpegSourcePixelLimit) return nullptr;
    tjscalingfactor factor = chooseScale(width, height, maxPixelSize);
    int w = TJSCALED(width, factor), h = TJSCALED(height, factor);
    auto surface = makeSurface(w, h);
    if (!surface) return nullptr;
    std::uint8_t* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    // A scan limit keeps a hostile progressive file from taking minutes.
    int flags = TJFLAG_LIMITSCANS;
    bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    // Cairo's ARGB32 is BGRA in memory on little-endian machines; CMYK files decode as CMYK and are converted.
    int format = cmyk ? TJPF_CMYK : (std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB);
    cairo_surface_flush(surface.get());
    if (tjDecompress2(tj.handle, bytes.data(), bytes.size(), data, w, stride, h, format, flags) != 0 &&
        !acceptable(tj.handle))
        return nullptr;
    if (cmyk) {
        // Such files are written by Adobe software, whose CMYK values are stored inverted.
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = row + x * 4;
                std::uint32_t k = p[3];
                std::uint32_t v = 0xff000000u | ((p[0] * k / 255) << 16) | ((p[1] * k / 255) << 8) | (p[2] * k / 255);
                std::memcpy(p, &v, 4);
            }
        }
    } else {
        // The decoder leaves the alpha bytes as they were: make every pixel opaque.
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
            for (int x = 0; x < w; ++x) row[x] |= 0xff000000u;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

}  // namespace

std::shared_ptr<_cairo_surface> makeSurface(int width, int height) {
    if (!withinLimits(width, height)) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return std::shared_ptr<_cairo_surface>(s, cairo_surface_destroy);
}

std::shared_ptr<_cairo_surface> decodeImage(std::span<const std::uint8_t> bytes, int maxPixelSize) {
    static constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0) return decodePng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) return decodeJpeg(bytes, maxPixelSize);
    return nullptr;
}

}  // namespace ui::detail
