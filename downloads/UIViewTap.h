#pragma once

#include "platform/ui/View.h"

#include <memory>

class UIViewTapDelegate;

// A plain view that reports single, double and triple taps to its tap delegate, without delaying or
// cancelling any: a double tap reports a single tap at its first touch and a double tap at its second.
class UIViewTap : public ui::View {
public:
    explicit UIViewTap(const ui::Rect& frame = {});
    std::string_view className() const override { return "UIViewTap"; }

    void touchesEnded(const ui::TouchSet& touches) override;
    void handleSingleTap(const ui::Touch& touch);
    void handleDoubleTap(const ui::Touch& touch);
    void handleTripleTap(const ui::Touch& touch);

    std::shared_ptr<UIViewTapDelegate> tapDelegate() const { return tapDelegate_.lock(); }
    void setTapDelegate(std::weak_ptr<UIViewTapDelegate> delegate) { tapDelegate_ = std::move(delegate); }

private:
    std::weak_ptr<UIViewTapDelegate> tapDelegate_;
};
