#pragma once

#include "platform/ui/Button.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class BarButtonItem;
}

namespace ui::detail {

// The button a bar makes for an item without a custom view, and the navigation bar's back button.
// Bordered buttons (every item of a navigation bar, the bordered and done items of a toolbar) draw a
// rounded shape in the bar's tint unless the item gives a background image; plain ones draw only
// their image or title.
class BarButtonView : public Button {
public:
    static constexpr float kBorderedHeight = 30;
    static constexpr float kMinimumBorderedWidth = 48;

    BarButtonView();
    std::string_view className() const override { return "BarButton"; }

    // Takes the item's look and sends the item's action on a tap. A navigation bar borders every item.
    void configure(const std::shared_ptr<BarButtonItem>& item, bool inNavigationBar,
                   const std::optional<Color>& barTint);
    // A back button: an arrow-shaped bordered button with `title` that runs `action` on a tap.
    void configureBack(const std::string& title, const std::optional<Color>& barTint, std::function<void()> action);
    std::shared_ptr<BarButtonItem> item() const { return item_.lock(); }
    bool isBack() const { return back_; }

    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    void applyTitleAttributes(const BarButtonItem& item);

    std::weak_ptr<BarButtonItem> item_;
    std::function<void()> backAction_;
    std::optional<Color> tint_;
    bool bordered_ = false;
    bool back_ = false;
    bool done_ = false;
    bool actionGlyph_ = false;
};

}  // namespace ui::detail
