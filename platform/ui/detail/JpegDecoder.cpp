#include "platform/ui/detail/JpegDecoder.h"

#include "platform/ui/detail/AreaReducer.h"
#include "platform/ui/detail/DecodePlan.h"
#include "platform/ui/detail/ImageDecoder.h"

#include <cairo.h>
#include <turbojpeg.h>

#include <bit>
#include <climits>
#include <cstring>

namespace ui::detail {

namespace {

struct Tj {
    tjhandle handle = tjInitDecompress();
    ~Tj() {
        if (handle) tjDestroy(handle);
    }
};

// The decoder reports a cut-off file only as a warning, after filling the rest of the image with grey.
bool acceptable(tjhandle handle) {
    if (tjGetErrorCode(handle) != TJERR_WARNING) return false;
    const char* message = tjGetErrorStr2(handle);
    return !message || (!std::strstr(message, "Premature end") && !std::strstr(message, "premature end"));
}

// CMYK to opaque ARGB32. Such files are written by Adobe software, whose CMYK values are stored inverted. The
// other formats need no pass: the decoder writes their alpha bytes as 0xff itself.
void cmykToArgb(std::uint8_t* data, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = row + x * 4;
            std::uint32_t k = p[3];
            std::uint32_t v = 0xff000000u | ((p[0] * k / 255) << 16) | ((p[1] * k / 255) << 8) | (p[2] * k / 255);
            std::memcpy(p, &v, 4);
        }
    }
}

}  // namespace

std::shared_ptr<_cairo_surface> decodeJpeg(std::span<const std::uint8_t> bytes, const DecodePlan& plan) {
    Tj tj;
    if (!tj.handle || bytes.size() > static_cast<std::size_t>(ULONG_MAX)) return nullptr;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // The header TurboJPEG reads must be the one the plan was made from.
    if (tjDecompressHeader3(tj.handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) != 0 ||
        width != plan.header.width || height != plan.header.height)
        return nullptr;
    const int w = plan.scaledWidth, h = plan.scaledHeight;
    auto surface = makeSurface(w, h);
    if (!surface) return nullptr;
    std::uint8_t* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // A scan limit keeps a hostile progressive file from taking minutes.
    const int flags = TJFLAG_LIMITSCANS;
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    // Cairo's ARGB32 is BGRA in memory on little-endian machines; CMYK files decode as CMYK and are converted.
    const int format = cmyk ? TJPF_CMYK : (std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB);
    cairo_surface_flush(surface.get());
    if (tjDecompress2(tj.handle, bytes.data(), bytes.size(), data, w, stride, h, format, flags) != 0 &&
        !acceptable(tj.handle))
        return nullptr;
    if (cmyk) cmykToArgb(data, w, h, stride);
    cairo_surface_mark_dirty(surface.get());
    if (!plan.reduce) return surface;
    auto reduced = makeSurface(plan.width, plan.height);
    if (!reduced) return nullptr;
    AreaReducer reducer(w, h, reduced.get());
    for (int y = 0; y < h; ++y)
        reducer.addArgbRow(reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride));
    return reduced;
}

}  // namespace ui::detail
