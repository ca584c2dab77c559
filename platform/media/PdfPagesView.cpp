/*
 * Shows a PDF as one column of pages in a scroll view, with images only for pages on or near the
 * screen. layoutSubviews() does the work: a new width recomputes every page's frame, then the
 * visible pages that lack an image are drawn, then the surplus is dropped. frames_ has an entry
 * for each page, while rendered_ maps a page's index to its view only as long as that view is
 * kept.
 */
#include "platform/media/PdfPagesView.h"

#include "platform/media/PdfDocument.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace media {

PdfPagesView::PdfPagesView(const ui::Rect& frame, std::unique_ptr<PdfDocument> document)
    : ui::ScrollView(frame), document_(std::move(document)) {
    setBackgroundColor(ui::Color::white(0.5f));
    setAlwaysBounceVertical(true);
}

PdfPagesView::~PdfPagesView() = default;

int PdfPagesView::pageCount() const { return document_->pageCount(); }

// Empty for an index out of range and before the first layout, when no frames exist yet.
ui::Rect PdfPagesView::pageFrame(int index) const {
    return index >= 0 && std::size_t(index) < frames_.size() ? frames_[std::size_t(index)] : ui::Rect{};
}

// Null means the page has no view at the moment; a page that could not be drawn still has one.
std::shared_ptr<ui::ImageView> PdfPagesView::pageView(int index) const {
    const auto found = rendered_.find(index);
    return found == rendered_.end() ? nullptr : found->second;
}

void PdfPagesView::layOutPages(float width) {
    laidOutWidth_ = width;
    // Existing views were drawn for the old width, so all go and the visible ones are drawn again.
    for (auto& [index, view] : rendered_) view->removeFromSuperview();
    rendered_.clear();
    frames_.clear();
    // At least 1 even in a view narrower than its two gaps, so no frame gets a negative width.
    const float pageWidth = std::max(1.f, width - 2 * kPageGap);
    float y = kPageGap;
    for (int i = 0; i < document_->pageCount(); ++i) {
        const ui::Size size = document_->pageSize(i);
        // Keeps the page's proportions: a 612 by 792 page laid out 306 wide is 396 high.
        const float height = std::max(1.f, std::round(pageWidth * size.height / size.width));
        frames_.push_back({kPageGap, y, pageWidth, height});
        y += height + kPageGap;
    }
    setContentSize({width, y});
}

void PdfPagesView::layoutSubviews() {
    // The origin of the bounds is the scroll position, so this rectangle can be compared with the
    // page frames directly.
    const ui::Rect visible = bounds();
    if (visible.width() != laidOutWidth_) layOutPages(visible.width());
    if (visible.width() <= 0 || visible.height() <= 0) return;

    // Frames grow downwards, so the pages on screen are one run found by binary search.
    const auto first = std::lower_bound(frames_.begin(), frames_.end(), visible.minY(),
                                        [](const ui::Rect& frame, float top) { return frame.maxY() <= top; });
    // Starting one before the first makes an empty run when no page is on screen, and the loop
    // below then draws nothing.
    int firstVisible = int(first - frames_.begin()), lastVisible = firstVisible - 1;
    for (auto it = first; it != frames_.end() && it->minY() < visible.maxY(); ++it) ++lastVisible;

    const float scale = ui::Image::preferredScale();
    for (int i = firstVisible; i <= lastVisible; ++i) {
        if (rendered_.count(i)) continue;
        const ui::Rect frame = frames_[std::size_t(i)];
        auto view = ui::ImageView::create(frame);
        // A page poppler cannot draw stays blank paper.
        view->setBackgroundColor(ui::Color::whiteColor());
        // Rounded up to whole pixels so the image is not short of its frame: 300.3 wide at scale 2
        // asks for 601 pixels.
        view->setImage(document_->renderPage(i, static_cast<int>(std::ceil(frame.width() * scale)), scale));
        addSubview(view);
        rendered_[i] = std::move(view);
    }
    evictFarthest(firstVisible, lastVisible);
}

void PdfPagesView::evictFarthest(int firstVisible, int lastVisible) {
    // Counts pages away from the visible run: with 4 to 6 on screen, page 1 is 3 away, page 8 is 2
    // away and page 5 is 0.
    const auto distance = [&](int index) { return index < firstVisible ? firstVisible - index : std::max(0, index - lastVisible); };
    while (rendered_.size() > kMaxPagesKept) {
        auto farthest = std::max_element(rendered_.begin(), rendered_.end(), [&](const auto& a, const auto& b) {
            return distance(a.first) < distance(b.first);
        });
        if (distance(farthest->first) == 0) break;  // a screen taller than the bound keeps what it shows
        // The scroll view holds the page's view as well, so erasing the entry alone would leave it
        // in the tree.
        farthest->second->removeFromSuperview();
        rendered_.erase(farthest);
    }
}

}  // namespace media
