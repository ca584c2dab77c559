/*
 * Serves as one reusable button for bar items and for the back button, with a tap handler that
 * looks at back_ to decide what runs. configure and configureBack store the role, border, tint and
 * glyph flags and hand title, images and insets to Button. sizeThatFits and draw later read those
 * flags, and both skip the bordered look while a background image is current, so measured size and
 * drawn shape agree.
 */
#include "platform/ui/detail/BarButtonView.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/detail/BarLook.h"

#include <algorithm>
#include <cmath>

namespace ui::detail {

namespace {

constexpr float kCornerRadius = 5;
constexpr float kBackArrowWidth = 10;
// Both configure functions write a background image for each of these, so one set for an earlier
// item is replaced; a state left out would keep it.
constexpr ControlState kStates[] = {ControlState::Normal, ControlState::Highlighted, ControlState::Disabled,
                                    ControlState::Selected};

}  // namespace

BarButtonView::BarButtonView() : Button(Rect{}) {
    titleLabel()->setFont(Font::boldSystemFont(12));
    setTitleColor(Color::white(1, 0.5f), ControlState::Disabled);
    setTitleShadowColor(Color::white(0, 0.5f), ControlState::Normal);
    // Back and forth between configurations, the button is told apart from its target by this view.
    addTarget(std::weak_ptr<const void>(), [](Control& sender) {
        // The constructor registers this handler on the view itself, so the sender is a
        // BarButtonView and the cast holds.
        auto& self = static_cast<BarButtonView&>(sender);
        if (self.back_) {
            // A copy runs, so the action may reconfigure this view and replace backAction_ without
            // destroying the function being called.
            if (auto action = self.backAction_) action();
        } else if (auto item = self.item_.lock()) {
            item->sendAction();
        }
    }, ControlEvent::TouchUpInside);
}

void BarButtonView::configure(const std::shared_ptr<BarButtonItem>& item, bool inNavigationBar,
                              const std::optional<Color>& barTint) {
    // Held weakly: once the item is gone, a tap does nothing and its width no longer counts in
    // sizeThatFits.
    item_ = item;
    back_ = false;
    backAction_ = nullptr;
    bordered_ = inNavigationBar || item->style() != BarButtonItem::Style::Plain;
    done_ = item->style() == BarButtonItem::Style::Done;
    tint_ = item->tintColor() ? item->tintColor() : barTint;
    actionGlyph_ = item->systemItem() == BarButtonItem::SystemItem::Action;
    setTitle(item->title().empty() ? std::nullopt : std::optional<std::string>(item->title()), ControlState::Normal);
    setImage(item->image(), ControlState::Normal);
    for (ControlState state : kStates) setBackgroundImage(item->backgroundImage(state), state);
    applyTitleAttributes(*item);
    setContentEdgeInsets(bordered_ ? EdgeInsets{0, 10, 0, 10} : EdgeInsets{0, 6, 0, 6});
    setEnabled(item->isEnabled());
    setNeedsDisplay();
}

void BarButtonView::configureBack(const std::string& title, const std::optional<Color>& barTint,
                                  std::function<void()> action) {
    item_.reset();
    back_ = true;
    backAction_ = std::move(action);
    bordered_ = true;
    done_ = false;
    actionGlyph_ = false;
    tint_ = barTint;
    setTitle(title, ControlState::Normal);
    setImage(nullptr, ControlState::Normal);
    for (ControlState state : kStates) setBackgroundImage(nullptr, state);
    // The arrow's side gets 6 + 10 = 16, keeping the title clear of the point; the other side gets
    // 8.
    setContentEdgeInsets({0, 6 + kBackArrowWidth, 0, 8});
    setEnabled(true);
    setNeedsDisplay();
}

void BarButtonView::applyTitleAttributes(const BarButtonItem& item) {
    for (ControlState state : kStates) {
        TextAttributes attributes = item.titleTextAttributes(state);
        // The label has one font and one shadow offset for all states, so only the Normal ones are
        // used, while colours are set per state.
        if (attributes.font && state == ControlState::Normal) titleLabel()->setFont(*attributes.font);
        if (attributes.textColor) setTitleColor(attributes.textColor, state);
        if (attributes.textShadowColor) setTitleShadowColor(attributes.textShadowColor, state);
        if (attributes.textShadowOffset && state == ControlState::Normal) {
            titleLabel()->setShadowOffset(*attributes.textShadowOffset);
        }
    }
}

Size BarButtonView::sizeThatFits(Size size) const {
    Size fits = Button::sizeThatFits(size);
    // A positive item width replaces the measured one before the minimums apply, so a bordered
    // item asking for 30 still gets 48.
    if (auto item = item_.lock(); item && item->width() > 0) fits.width = item->width();
    if (actionGlyph_) fits.width = std::max(fits.width, 40.0f);
    if (bordered_ && !currentBackgroundImage()) {
        fits.height = kBorderedHeight;
        fits.width = std::max(fits.width, back_ ? 0.0f : kMinimumBorderedWidth);
    }
    return {std::ceil(fits.width), std::ceil(fits.height)};
}

void BarButtonView::draw(GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    if (bordered_ && !currentBackgroundImage()) {
        Color fill = done_ ? Color::rgba(0.2f, 0.4f, 0.85f) : BarLook::baseColor(BarStyle::Default, tint_);
        Rect shape = back_ ? Rect{b.x() + kBackArrowWidth / 2, b.y(), b.width() - kBackArrowWidth / 2, b.height()} : b;
        context.fillRounded(shape, kCornerRadius, Color::white(0, 0.45f));
        // The fill sits one unit inside the dark shape, leaving a rim that wide; the radius drops
        // from 5 to 4 to follow it round the corners.
        Rect inner = shape.inset({1, 1, 1, 1});
        context.fillRounded(inner, kCornerRadius - 1, fill);
        context.fillRounded({inner.x(), inner.y(), inner.width(), inner.height() / 2}, kCornerRadius - 1,
                            Color::white(1, 0.15f));
        if (back_) {  // the point of the arrow
            float midY = b.midY();
            context.strokeLine({b.x() + 1, midY}, {shape.x() + 1, b.y() + 2}, 2, Color::white(0, 0.45f));
            context.strokeLine({b.x() + 1, midY}, {shape.x() + 1, b.maxY() - 2}, 2, Color::white(0, 0.45f));
        }
        if (isHighlighted()) context.fillRounded(shape, kCornerRadius, Color::white(0, 0.25f));
    }
    if (actionGlyph_) {  // a box with an arrow leaving it
        Color ink = isEnabled() ? Color::whiteColor() : Color::white(1, 0.5f);
        // With cy at 15 the box spans 13 to 23, and the arrow runs from 18, inside it, up to its
        // tip at 6.
        float cx = b.midX(), cy = b.midY();
        context.strokeRect({cx - 7, cy - 2, 14, 10}, 1.5f, ink);
        context.strokeLine({cx, cy + 3}, {cx, cy - 9}, 1.5f, ink);
        context.strokeLine({cx - 3, cy - 6}, {cx, cy - 9}, 1.5f, ink);
        context.strokeLine({cx + 3, cy - 6}, {cx, cy - 9}, 1.5f, ink);
    }
}

}  // namespace ui::detail
