/*
 * Builds bar button items and runs their actions. The factories fill a fresh item before anyone
 * can observe it, so some write fields directly; the setters afterwards report through changed(),
 * in most cases only when the value differs. A tap ends in sendAction(), which checks that the
 * item is enabled and that a target, if one was given, still lives.
 */
#include "platform/ui/BarButtonItem.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<const Image> image, Style style) {
    auto item = std::make_shared<BarButtonItem>();
    item->setImage(std::move(image));
    item->style_ = style;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Style style) {
    auto item = std::make_shared<BarButtonItem>();
    item->setTitle(std::move(title));
    item->style_ = style;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(SystemItem systemItem) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem_ = systemItem;
    // The starting point for system items; the switch overrides it for Done, Save and the two
    // spaces.
    item->style_ = Style::Bordered;
    switch (systemItem) {
        case SystemItem::Done:
            item->setTitle("Done");
            item->style_ = Style::Done;
            break;
        case SystemItem::Cancel: item->setTitle("Cancel"); break;
        case SystemItem::Edit: item->setTitle("Edit"); break;
        case SystemItem::Save:
            item->setTitle("Save");
            item->style_ = Style::Done;
            break;
        case SystemItem::FlexibleSpace:
        case SystemItem::FixedSpace: item->style_ = Style::Plain; break;
        // The remaining items, such as Add or Trash, get no title and stay bordered; systemItem()
        // is what identifies them.
        default: break;
    }
    return item;
}

void BarButtonItem::setStyle(Style style) {
    if (style == style_) return;
    style_ = style;
    changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
    if (view == customView_) return;
    customView_ = std::move(view);
    changed();
}

void BarButtonItem::setWidth(float width) {
    if (width == width_) return;
    width_ = width;
    changed();
}

void BarButtonItem::setTintColor(std::optional<Color> color) {
    if (color == tintColor_) return;
    tintColor_ = std::move(color);
    changed();
}

void BarButtonItem::setBackgroundImage(std::shared_ptr<const Image> image, ControlState state) {
    // A null image removes the state's entry.
    if (image) {
        backgroundImages_[unsigned(state)] = std::move(image);
    } else {
        backgroundImages_.erase(unsigned(state));
    }
    changed();
}

// Looks at exactly this state, without the fallback to Normal that Button's lookup has.
std::shared_ptr<const Image> BarButtonItem::backgroundImage(ControlState state) const {
    auto it = backgroundImages_.find(unsigned(state));
    return it == backgroundImages_.end() ? nullptr : it->second;
}

void BarButtonItem::setTarget(std::weak_ptr<const void> target, Action action) {
    target_ = std::move(target);
    // Remembers that a target was given, since an expired weak pointer looks the same as one that
    // was never set.
    hasTarget_ = true;
    action_ = std::move(action);
}

void BarButtonItem::setAction(Action action) {
    target_.reset();
    hasTarget_ = false;
    action_ = std::move(action);
}

void BarButtonItem::sendAction() {
    if (!isEnabled() || !action_) return;
    // The action may drop the last outside reference to the item. Locking the weak pointer gives
    // null, not an exception, when no shared_ptr owns the item.
    auto keepAlive = weak_from_this().lock();
    // Holding the strong reference keeps the target alive while the action runs.
    auto target = target_.lock();
    if (hasTarget_ && !target) return;
    auto action = action_;  // the action may replace itself
    action(*this);
}

}  // namespace ui
