#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace poppler {
class document;
}

namespace media {

// A PDF file opened with poppler: its pages' sizes up front, each page's pixels on demand. Used on one
// thread at a time.
class PdfDocument {
public:
    // A rendered page never takes more pixels than this, whatever size the page claims.
    static constexpr std::int64_t kMaxPixelsPerPage = 2048LL * 2048;
    // Pages past this many are not shown: a page tree can claim far more than is worth laying out.
    static constexpr int kMaxPages = 5000;

    // Null when the file is no PDF, is damaged past reading, is locked by a password or has no page.
    static std::unique_ptr<PdfDocument> open(const std::filesystem::path& path);
    ~PdfDocument();

    int pageCount() const { return static_cast<int>(pageSizes_.size()); }
    // In points; a page with no usable size counts as a letter page.
    ui::Size pageSize(int index) const { return pageSizes_.at(static_cast<std::size_t>(index)); }
    // The page at `pixelWidth` pixels across (fewer when the pixel bound says so), as an image of the given
    // scale; null when poppler cannot draw it.
    std::shared_ptr<const ui::Image> renderPage(int index, int pixelWidth, float scale) const;

private:
    explicit PdfDocument(std::unique_ptr<poppler::document> document);

    std::unique_ptr<poppler::document> document_;
    std::vector<ui::Size> pageSizes_;
};

}  // namespace media
