#pragma once

#include "platform/media/Forward.h"
#include "platform/ui/ScrollView.h"

#include <map>
#include <memory>
#include <vector>

namespace media {

// A PDF's pages one under another at the view's width, scrolled. Only the pages on screen are rendered,
// when they come there, and at most kMaxPagesKept rendered pages are kept: those farthest from the
// screen go first.
class PdfPagesView : public ui::ScrollView {
public:
    static constexpr float kPageGap = 8;
    static constexpr std::size_t kMaxPagesKept = 6;

    PdfPagesView(const ui::Rect& frame, std::unique_ptr<PdfDocument> document);
    ~PdfPagesView() override;
    std::string_view className() const override { return "PdfPagesView"; }

    int pageCount() const;
    // Where page `index` lies in the content (after a layout).
    ui::Rect pageFrame(int index) const;
    // The rendered page's view, null while it is not rendered.
    std::shared_ptr<ui::ImageView> pageView(int index) const;
    std::size_t renderedPageCount() const { return rendered_.size(); }

protected:
    void layoutSubviews() override;

private:
    void layOutPages(float width);
    void evictFarthest(int firstVisible, int lastVisible);

    std::unique_ptr<PdfDocument> document_;
    std::vector<ui::Rect> frames_;
    float laidOutWidth_ = -1;
    std::map<int, std::shared_ptr<ui::ImageView>> rendered_;
};

}  // namespace media
