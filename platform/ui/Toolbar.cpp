/*
 * Shows bar button items as subviews in a row. New items, a change reported by an item and a new
 * tint go through showItems, which rebuilds views_ and customSizes_ to match items_ and then calls
 * placeItems; a layout pass runs placeItems alone. items_ and views_ run in parallel by index,
 * with a null view for a space, so they must be replaced together.
 */
#include "platform/ui/Toolbar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/detail/BarButtonView.h"
#include "platform/ui/detail/BarLook.h"
#include "platform/ui/detail/Frames.h"

#include <algorithm>
#include <cmath>

namespace ui {

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

Toolbar::~Toolbar() {
    // Items are shared and can outlive the bar, so its handlers are taken off them.
    for (auto& item : items_) item->setChangeHandler(nullptr);
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    // Comes before the new handlers are set; the other way round, an item in both lists would lose
    // its handler.
    for (auto& item : items_) item->setChangeHandler(nullptr);
    // The loops over items_ dereference without a check, so null entries must not get in.
    std::erase(items, nullptr);
    items_ = std::move(items);
    // Weak, because the bar holds the items and the items hold the handler; a strong pointer would
    // close a cycle.
    std::weak_ptr<View> weak = weak_from_this();
    for (auto& item : items_) {
        item->setChangeHandler([weak] {
            if (auto self = std::static_pointer_cast<Toolbar>(weak.lock())) self->showItems();
        });
    }
    showItems();
}

void Toolbar::setBarStyle(BarStyle style) {
    barStyle_ = style;
    // The other styles leave the translucency as it was set.
    if (style == BarStyle::BlackTranslucent) translucent_ = true;
    setNeedsDisplay();
}

void Toolbar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    setNeedsDisplay();
}

void Toolbar::setTintColor(std::optional<Color> color) {
    if (color == tintColor_) return;
    tintColor_ = std::move(color);
    // The buttons receive the tint in configure, so they must be configured again; the redraw
    // below covers the background.
    showItems();
    setNeedsDisplay();
}

// Keeps the button of an item that stays, so a change of one item leaves the others' views alone; a
// custom view keeps the size it came with.
void Toolbar::showItems() {
    auto self = weak_from_this().lock();
    std::vector<std::shared_ptr<View>> views;
    std::map<const View*, Size> sizes;
    for (auto& item : items_) {
        std::shared_ptr<View> view;
        if (auto& custom = item->customView()) {
            view = custom;
            auto known = customSizes_.find(custom.get());
            // placeItems may shrink the view's frame to the bar's height, so the size is read once
            // and then carried over. A view 50 high in a bar of 44 is framed at 44 but still
            // remembered as 50.
            sizes[custom.get()] = known != customSizes_.end() ? known->second : custom->frame().size;
        } else if (!item->isSpace()) {
            std::shared_ptr<detail::BarButtonView> button;
            for (auto& old : views_) {
                auto candidate = std::dynamic_pointer_cast<detail::BarButtonView>(old);
                if (candidate && candidate->item() == item) button = candidate;
            }
            if (!button) button = std::make_shared<detail::BarButtonView>();
            button->configure(item, false, tintColor_);
            view = button;
        }
        views.push_back(view);
    }
    for (auto& old : views_) {
        // A view that has meanwhile been given another superview is left there.
        if (old && std::find(views.begin(), views.end(), old) == views.end() && old->superview().get() == this) {
            old->removeFromSuperview();
        }
    }
    views_ = std::move(views);
    customSizes_ = std::move(sizes);
    for (auto& view : views_) {
        if (view && view->superview().get() != this) addSubview(view);
    }
    placeItems();
}

void Toolbar::layoutSubviews() { placeItems(); }

// The first pass measures everything but the flexible spaces; the second shares out the rest and
// sets the frames.
void Toolbar::placeItems() {
    Rect b = bounds();
    std::vector<float> widths(items_.size());
    std::vector<Size> sizes(items_.size());
    float used = 0;
    int flexible = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        if (item->systemItem() == BarButtonItem::SystemItem::FlexibleSpace) {
            ++flexible;
            continue;
        }
        if (item->systemItem() == BarButtonItem::SystemItem::FixedSpace) {
            widths[i] = item->width();
        } else {
            sizes[i] = item->customView() ? customSizes_[views_[i].get()] : views_[i]->sizeThatFits(b.size);
            widths[i] = sizes[i].width;
        }
        used += widths[i];
    }
    float gaps = items_.size() > 1 ? kItemSpacing * float(items_.size() - 1) : 0;
    // With a width of 320 and items of 60, a flexible space and 40, the room is 320 - 10 - 16 -
    // 100 = 194. The last item then starts at 5 + 60 + 8 + 194 + 8 = 275 and ends at 315, 5 from
    // the edge.
    float room = b.width() - 2 * kEdgeMargin - gaps - used;
    // When the items need more than the bar has, flexible spaces shrink to 0 and the row runs on
    // past the right margin.
    float share = flexible > 0 && room > 0 ? room / float(flexible) : 0;
    float x = kEdgeMargin;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->systemItem() == BarButtonItem::SystemItem::FlexibleSpace) widths[i] = share;
        if (auto& view = views_[i]) {
            float height = std::min(sizes[i].height, b.height());
            // Only the frame's origin is rounded down; x keeps its fraction, so rounding does not
            // add up along the row.
            detail::setFrameIfChanged(*view, {std::floor(x), std::floor((b.height() - height) / 2), widths[i], height});
        }
        x += widths[i] + kItemSpacing;
    }
}

void Toolbar::draw(GraphicsContext& context, const Rect&) {
    detail::BarLook::drawBackground(context, bounds(), barStyle_, tintColor_, translucent_);
}

}  // namespace ui
