#include "platform/ui/detail/ImageDecoder.h"

#include "platform/ui/Image.h"
#include "platform/ui/detail/DecodePlan.h"
#include "platform/ui/detail/JpegDecoder.h"
#include "platform/ui/detail/PngDecoder.h"

#include <cairo.h>
#include <sys/mman.h>

#include <cstdint>
#include <memory>

namespace ui::detail {

namespace {

// A photo's pixels are tens of megabytes written once from end to end: on huge pages the decoder takes a
// page fault per 2 MiB instead of one per 4 KiB. Smaller images stay on cairo's own allocation.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugePagesFrom = 4 * kHugePage;

struct Mapping {
    unsigned char* at;
    std::size_t size;
    Mapping(unsigned char* at, std::size_t size) : at(at), size(size) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() { ::munmap(at, size); }
};
const cairo_user_data_key_t kMappingKey{};

// Fresh anonymous memory, so the pixels start transparent black as cairo's own surfaces do.
std::unique_ptr<Mapping> mapOnHugePages(std::size_t bytes) {
    const std::size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // Mapped with a huge page to spare, then trimmed to start on a huge-page boundary.
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* start = static_cast<unsigned char*>(mapped);
    const std::size_t lead = (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
    if (lead) ::munmap(start, lead);
    if (kHugePage - lead) ::munmap(start + lead + size, kHugePage - lead);
    auto mapping = std::make_unique<Mapping>(start + lead, size);
    ::madvise(mapping->at, size, MADV_HUGEPAGE);
    return mapping;
}

cairo_surface_t* surfaceOnHugePages(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const std::size_t bytes = std::size_t(stride) * std::size_t(height);
    if (stride <= 0 || bytes < kHugePagesFrom) return nullptr;
    auto mapping = mapOnHugePages(bytes);
    if (!mapping) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create_for_data(mapping->at, CAIRO_FORMAT_ARGB32, width, height, stride);
    auto destroy = [](void* m) { delete static_cast<Mapping*>(m); };
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &kMappingKey, mapping.get(), destroy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    mapping.release();  // the surface's now
    return s;
}

}  // namespace

std::shared_ptr<_cairo_surface> makeSurface(int width, int height) {
    if (width <= 0 || height <= 0 || width > Image::maxDimension || height > Image::maxDimension ||
        static_cast<long long>(width) * height > Image::maxPixels)
        return nullptr;
    cairo_surface_t* s = surfaceOnHugePages(width, height);
    if (!s) s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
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
