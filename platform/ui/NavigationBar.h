#pragma once

#include "platform/ui/BarStyle.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

namespace detail {
class BarButtonView;
}

// The bar at the top of a navigation controller's view. It shows its top item: the left button (or a
// back button to the item below), the title (a label, or the item's title view) and the right button.
// Buttons sit kEdgeMargin in from the edges, vertically centred, at their own sizes; the title is centred
// on the bar within the room the buttons leave.
//
// Drawing comes in two steps that the application may replace for every bar of the process: the bar's
// own draw() (by default nothing) and, under the items, its background view, which shows its image when
// it has one and otherwise runs the background-drawing step (by default the standard look in the tint
// colour). A look that paints in the draw hook replaces the background step by an empty one.
class NavigationBar : public View {
public:
    static constexpr float kHeight = 44;
    static constexpr float kEdgeMargin = 5;

    using DrawHook = std::function<void(NavigationBar& bar, GraphicsContext& context, const Rect& rect)>;
    using DrawBackgroundHook =
        std::function<void(NavigationBar& bar, GraphicsContext& context, const Rect& rect, BarStyle style)>;

    explicit NavigationBar(const Rect& frame = {0, 0, 320, kHeight});
    ~NavigationBar() override;
    std::string_view className() const override { return "NavigationBar"; }

    BarStyle barStyle() const { return barStyle_; }
    // BlackTranslucent also makes the bar translucent.
    void setBarStyle(BarStyle style);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    // No tint colour: the style's standard colour.
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);

    // The bar's first subview, as wide and high as the bar: the view the platform keeps at
    // "_backgroundView". The screens give it an image and add views to it.
    const std::shared_ptr<ImageView>& backgroundView();

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
    std::shared_ptr<NavigationItem> popNavigationItemAnimated(bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const;
    std::shared_ptr<NavigationItem> backItem() const;
    // What a tap on the back button does; a navigation controller pops. Without it the bar pops its item.
    void setBackButtonAction(std::function<void()> action) { backAction_ = std::move(action); }

    // The views shown for the top item now (nullptr where there is none): the left button or the back
    // button, the title view or label, the right button.
    std::shared_ptr<View> leftView() const;
    std::shared_ptr<View> titleView() const { return title_; }
    std::shared_ptr<View> rightView() const { return right_; }

    // Process-wide: a set hook replaces the step for every bar; a null one brings the standard back.
    static void setDrawHook(DrawHook hook);
    static void setDrawBackgroundHook(DrawBackgroundHook hook);

    void draw(GraphicsContext& context, const Rect& rect) override;
    // The background-drawing step, in the bar's bounds coordinates.
    void drawBackground(GraphicsContext& context, const Rect& rect, BarStyle style);
    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }

protected:
    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    void ensureBackground();
    void showTopItem();
    void placeItems();
    void listenTo(const std::shared_ptr<NavigationItem>& item);
    void backTapped();
    std::shared_ptr<View> buttonFor(const std::shared_ptr<BarButtonItem>& item,
                                    std::shared_ptr<detail::BarButtonView>& button);

    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::shared_ptr<ImageView> background_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<detail::BarButtonView> leftButton_, rightButton_, backButton_;
    std::shared_ptr<View> left_, title_, right_;   // what is shown now
    Size leftSize_, titleSize_, rightSize_;       // their sizes when they were put up
    std::vector<std::weak_ptr<NavigationItem>> listened_;
    std::vector<std::weak_ptr<BarButtonItem>> listenedButtons_;
    std::function<void()> backAction_;
    std::optional<Color> tintColor_;
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = false;
};

}  // namespace ui
