#pragma once

#include "platform/ui/ImageView.h"

#include <memory>

class UIImageViewTapDelegate;

// An image view that takes touches and reports single, double and triple taps to its tap delegate, as
// UIViewTap does.
class UIImageViewTap : public ui::ImageView {
public:
    explicit UIImageViewTap(const ui::Rect& frame = {});
    explicit UIImageViewTap(std::shared_ptr<const ui::Image> image,
                            std::shared_ptr<const ui::Image> highlightedImage = nullptr);
    std::string_view className() const override { return "UIImageViewTap"; }

    void touchesEnded(const ui::TouchSet& touches) override;
    void handleSingleTap(const ui::Touch& touch);
    void handleDoubleTap(const ui::Touch& touch);
    void handleTripleTap(const ui::Touch& touch);

    std::shared_ptr<UIImageViewTapDelegate> tapDelegate() const { return tapDelegate_.lock(); }
    void setTapDelegate(std::weak_ptr<UIImageViewTapDelegate> delegate) { tapDelegate_ = std::move(delegate); }

private:
    std::weak_ptr<UIImageViewTapDelegate> tapDelegate_;
};
