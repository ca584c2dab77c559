#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

// The row of tabs at the bottom of a tab-bar controller: one slot of equal width per item (at most
// kMaximumSlotWidth, the row centred), the image above the title. A tap that goes down and up on the
// same enabled item selects it and tells the delegate.
//
// The background is the tint colour over the view's own background colour (either may be a pattern),
// or the standard dark look without a tint. The selected item shows its selected image, or its image,
// filled with the selected-image tint colour when there is one; without that colour a selected image of
// its own is drawn as it is and a plain image in the standard blue. Unselected items show their
// unselected image as it is, or their image in grey. Titles take the items' attributes for the normal
// state, and for the highlighted state when selected.
class TabBar : public View {
public:
    static constexpr float kHeight = 49;
    static constexpr float kMaximumSlotWidth = 160;

    explicit TabBar(const Rect& frame = {0, 0, 320, kHeight});
    ~TabBar() override;
    std::string_view className() const override { return "TabBar"; }

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    // The selection stays when its item stays, else there is none.
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    const std::shared_ptr<TabBarItem>& selectedItem() const { return selected_; }
    // An item that is not one of the bar's selects nothing.
    void setSelectedItem(std::shared_ptr<TabBarItem> item);

    std::shared_ptr<TabBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TabBarDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);
    const std::optional<Color>& selectedImageTintColor() const { return selectedImageTintColor_; }
    void setSelectedImageTintColor(std::optional<Color> color);

    // Where item `index` sits, in the bar's bounds.
    Rect rectForItemAtIndex(std::size_t index) const;
    // The item under a point of the bar's bounds, or items().size() for none.
    std::size_t indexOfItemAt(Point point) const;

    void draw(GraphicsContext& context, const Rect& rect) override;
    void touchesBegan(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

protected:
    void describeContent(std::string& out) const override;  // the items' titles

private:
    void drawItem(GraphicsContext& context, const TabBarItem& item, const Rect& slot, bool selected);

    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::shared_ptr<TabBarItem> selected_;
    std::weak_ptr<TabBarDelegate> delegate_;
    std::optional<Color> tintColor_, selectedImageTintColor_;
    std::size_t pressed_ = 0;
    bool pressing_ = false;
};

}  // namespace ui
