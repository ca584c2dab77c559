#pragma once

#include "platform/web/detail/PageSnapshot.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace web::detail {

class WebImageStore;

// The page inside the web view's scroll view, as large as the page at its scale: draws the part that
// is on screen from the page's display list, highlights a link while a finger rests on it and follows
// it when the finger lifts there, unless the finger dragged or the touch was taken for a scroll.
class WebDocumentView : public ui::View {
public:
    // How far a target's boxes reach out to a finger, in points.
    static constexpr float kTouchSlop = 4;
    using Tapped = std::function<void(const PageSnapshot::Target&)>;

    WebDocumentView();
    std::string_view className() const override { return "WebDocumentView"; }

    void setPage(std::shared_ptr<const PageSnapshot> page, std::shared_ptr<const WebImageStore> images, float scale);
    const std::shared_ptr<const PageSnapshot>& page() const { return page_; }
    float scale() const { return scale_; }
    void setTapped(Tapped tapped) { tapped_ = std::move(tapped); }

    // The innermost target under `point` (this view's coordinates), or null.
    const PageSnapshot::Target* targetAt(ui::Point point) const;
    const PageSnapshot::Target* highlighted() const { return highlighted_; }

    void draw(ui::GraphicsContext& context, const ui::Rect& rect) override;
    void touchesBegan(const ui::TouchSet& touches) override;
    void touchesMoved(const ui::TouchSet& touches) override;
    void touchesEnded(const ui::TouchSet& touches) override;
    void touchesCancelled(const ui::TouchSet& touches) override;

private:
    void highlight(const PageSnapshot::Target* target);

    std::shared_ptr<const PageSnapshot> page_;
    std::shared_ptr<const WebImageStore> images_;
    float scale_ = 1;
    Tapped tapped_;
    const PageSnapshot::Target* highlighted_ = nullptr;  // into page_
    ui::Point touchStart_;
};

}  // namespace web::detail
