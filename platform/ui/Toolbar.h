#pragma once

#include "platform/ui/BarStyle.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

namespace detail {
class BarButtonView;
}

// A bar of items, left to right: buttons at their own sizes kItemSpacing apart and kEdgeMargin in from
// the edges; flexible spaces share what is left equally, fixed spaces take their width. Plain items show
// only their image or title; bordered and done items a button shape in the tint colour.
class Toolbar : public View {
public:
    static constexpr float kHeight = 44;
    static constexpr float kEdgeMargin = 5;
    static constexpr float kItemSpacing = 8;

    explicit Toolbar(const Rect& frame = {0, 0, 320, kHeight});
    ~Toolbar() override;
    std::string_view className() const override { return "Toolbar"; }

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    // The view that shows each item, in item order; nullptr for a space.
    std::vector<std::shared_ptr<View>> itemViews() const { return views_; }

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);

    void draw(GraphicsContext& context, const Rect& rect) override;
    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }

protected:
    void layoutSubviews() override;

private:
    void showItems();
    void placeItems();

    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<View>> views_;
    std::map<const View*, Size> customSizes_;
    std::optional<Color> tintColor_;
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = false;
};

}  // namespace ui
