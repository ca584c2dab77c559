#include "platform/ui/detail/ImageDecoder.h"

#include "platform/ui/Image.h"
#include "platform/ui/detail/DecodePlan.h"
#include "platform/ui/detail/JpegDecoder.h"
#include "platform/ui/detail/PngDecoder.h"

#include <cairo.h>

namespace ui::detail {

std::shared_ptr<_cairo_surface> makeSurface(int width, int height) {
    if (width <= 0 || height <= 0 || width > Image::maxDimension || height > Image::maxDimension ||
        static_cast<long long>(width) * height > Image::maxPixels)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return std::shared_ptr<_cairo_surface>(s, cairo_surface_destroy);
}

std::shared_ptr<_cairo_surface> decodeImage(std::span<const std::uint8_t> bytes, const DecodePlan& plan) {
    return plan.header.format == ImageHeader::Format::Png ? decodePng(bytes, plan) : decodeJpeg(bytes, plan);
}

}  // namespace ui::detail
