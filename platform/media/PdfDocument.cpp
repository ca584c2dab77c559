/*
 * Reads the page sizes of a PDF once, when it is opened, and draws single pages through poppler on
 * request. open() is where bad input is sorted out: it limits the page count and replaces unusable
 * sizes, so the later arithmetic can divide by a page's width. The list of sizes also sets the
 * page count, so its indices must stay those of poppler's pages.
 */
#include "platform/media/PdfDocument.h"

#include "platform/ui/Image.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace media {

namespace {

// In points, 72 to the inch: 8.5 by 11 inches.
constexpr ui::Size kLetterPage{612, 792};
// Sides of a page beyond this (in points) are taken as damage, not as a page.
constexpr double kMaxPageSide = 14400;

// Damaged files make poppler write to stderr for every object it cannot read; the outcome is what counts.
void silencePoppler() {
    // The error function is one for the whole process, so it is set once, even if several threads
    // open documents at the same time.
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

}  // namespace

PdfDocument::PdfDocument(std::unique_ptr<poppler::document> document) : document_(std::move(document)) {}

PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::open(const std::filesystem::path& path) {
    silencePoppler();
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.string()));
    // A file locked by a password still loads as a document, so it needs its own check.
    if (!document || document->is_locked()) return nullptr;
    const int pages = std::min(document->pages(), kMaxPages);
    if (pages <= 0) return nullptr;
    std::unique_ptr<PdfDocument> pdf(new PdfDocument(std::move(document)));
    pdf->pageSizes_.reserve(static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<poppler::page> page(pdf->document_->create_page(i));
        // A page that cannot be made still gets an entry; skipping it would shift the index of
        // every page after it.
        ui::Size size = kLetterPage;
        if (page) {
            const poppler::rectf box = page->page_rect(poppler::crop_box);
            double width = box.width(), height = box.height();
            const auto orientation = page->orientation();
            // The box is given unrotated. A page turned by a quarter swaps its sides: 612 by 792
            // becomes 792 by 612.
            if (orientation == poppler::page::landscape || orientation == poppler::page::seascape) std::swap(width, height);
            if (std::isfinite(width) && std::isfinite(height) && width >= 1 && height >= 1 && width <= kMaxPageSide &&
                height <= kMaxPageSide)
                size = {static_cast<float>(width), static_cast<float>(height)};
        }
        pdf->pageSizes_.push_back(size);
    }
    return pdf;
}

std::shared_ptr<const ui::Image> PdfDocument::renderPage(int index, int pixelWidth, float scale) const {
    // Must come before pageSize(), which throws for an index out of range.
    if (index < 0 || index >= pageCount() || pixelWidth <= 0) return nullptr;
    std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) return nullptr;
    const ui::Size size = pageSize(index);
    // A page 612 points wide asked for at 1224 pixels gives 2 pixels per point, hence 144 dpi
    // below.
    double pixelsPerPoint = double(pixelWidth) / size.width;
    const double pixels = size.width * size.height * pixelsPerPoint * pixelsPerPoint;
    // The pixel count grows with the square of the scale, hence the root: a square page asked for
    // at 8192 across has 16 times the allowed pixels, so its scale is divided by 4 and it comes
    // out 2048 across.
    if (pixels > double(kMaxPixelsPerPage)) pixelsPerPoint *= std::sqrt(double(kMaxPixelsPerPage) / pixels);
    // Rounds down, as rounding up could pass the bound; a sliver of a page still gets one pixel.
    const int width = std::max(1, static_cast<int>(size.width * pixelsPerPoint));
    const int height = std::max(1, static_cast<int>(size.height * pixelsPerPoint));

    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_argb32);
    const double dpi = 72 * pixelsPerPoint;
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi, 0, 0, width, height);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0) return nullptr;
    // The paper is opaque, so poppler's ARGB32 is already what Cairo calls premultiplied.
    return ui::Image::fromPixels(reinterpret_cast<const std::uint32_t*>(image.const_data()), image.width(), image.height(),
                                 static_cast<std::size_t>(image.bytes_per_row()), scale * float(width) / float(pixelWidth));
}

}  // namespace media
