#include "platform/ui/detail/DecodePlan.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageLimits.h"
#include "platform/ui/detail/AreaReducer.h"
#include "platform/ui/detail/PngDecoder.h"
#include "platform/ui/detail/PngFastPath.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>

namespace ui::detail {

namespace {

// The decoders' own state: zlib's window, libspng's context, libjpeg's tables.
constexpr std::size_t decoderBytes = 2u << 20;
// A JPEG is decoded a band of rows at a time: a few rows of every component on the way to the output.
constexpr std::size_t jpegBandBytesPerColumn = 128;
// A reduced-scale decode still reads the whole source: more of it costs time, however small the result.
constexpr std::int64_t jpegSourcePixelLimit = 4 * Image::maxPixels;

bool surfaceFits(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= Image::maxDimension && height <= Image::maxDimension &&
           width * height <= Image::maxPixels;
}

std::size_t pixels(std::int64_t width, std::int64_t height) { return std::size_t(width) * std::size_t(height) * 4; }

// The factor that makes the image just cover the box, at most 1.
double coverFactor(int width, int height, const ImageLimits& limits) {
    double factor = 0;
    if (limits.drawnWidth > 0) factor = std::max(factor, double(limits.drawnWidth) / width);
    if (limits.drawnHeight > 0) factor = std::max(factor, double(limits.drawnHeight) / height);
    return factor <= 0 || factor >= 1 ? 1 : factor;
}

int scaledSide(int side, double factor) { return std::max(1, static_cast<int>(std::ceil(side * factor - 1e-9))); }

// The smallest of TurboJPEG's scales, at most 1, that still gives at least width × height.
tjscalingfactor jpegScale(int sourceWidth, int sourceHeight, int width, int height) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor best{1, 1};
    for (int i = 0; i < count; ++i) {
        const tjscalingfactor& f = factors[i];
        if (f.num > f.denom || TJSCALED(sourceWidth, f) < width || TJSCALED(sourceHeight, f) < height) continue;
        if (f.num * best.denom < best.num * f.denom) best = f;
    }
    return best;
}

}  // namespace

std::optional<DecodePlan> DecodePlan::make(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    std::optional<ImageHeader> header = ImageHeader::read(bytes);
    if (!header) return std::nullopt;
    const int w = header->width, h = header->height;
    DecodePlan plan;
    plan.header = *header;
    const double factor = coverFactor(w, h, limits);
    plan.width = scaledSide(w, factor);
    plan.height = scaledSide(h, factor);
    plan.bytes = decoderBytes;
    if (header->format == ImageHeader::Format::Png) {
        if (!surfaceFits(w, h)) return std::nullopt;
        plan.reduce = plan.width < w || plan.height < h;
        plan.scaledWidth = w;
        plan.scaledHeight = h;
        plan.bytes += 2 * pngMetadataLimit + 2 * (header->rowBytes + 1) + pixels(plan.width, plan.height);
        // A whole image may take the fast path, with its windows of rows.
        if (!plan.reduce) plan.bytes += pngFastPathBytes(header->rowBytes);
        // An interlaced image is whole only after its last pass, so it is decoded whole before it is reduced.
        if (plan.reduce)
            plan.bytes += AreaReducer::bytesFor(w, plan.width) + (header->interlaced ? pixels(w, h) : pixels(w, 1));
    } else {
        if (std::int64_t(w) * h > jpegSourcePixelLimit) return std::nullopt;
        tjscalingfactor scale = jpegScale(w, h, plan.width, plan.height);
        plan.scaledWidth = TJSCALED(w, scale);
        plan.scaledHeight = TJSCALED(h, scale);
        // TurboJPEG's smallest scale is 1/8: what is still twice the box or more is averaged down further.
        plan.reduce = plan.scaledWidth >= 2 * plan.width && plan.scaledHeight >= 2 * plan.height;
        if (!plan.reduce) {
            plan.width = plan.scaledWidth;
            plan.height = plan.scaledHeight;
        }
        if (!surfaceFits(plan.scaledWidth, plan.scaledHeight)) return std::nullopt;
        plan.bytes += header->coefficientBytes + std::size_t(w) * jpegBandBytesPerColumn +
                      pixels(plan.scaledWidth, plan.scaledHeight);
        if (plan.reduce) plan.bytes += AreaReducer::bytesFor(plan.scaledWidth, plan.width) + plan.pixelBytes();
    }
    if (!surfaceFits(plan.width, plan.height) || plan.bytes > limits.maxBytes) return std::nullopt;
    return plan;
}

}  // namespace ui::detail
