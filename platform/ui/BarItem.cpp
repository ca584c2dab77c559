/*
 * Stores what bar items have in common and calls changed() after a change, so that the bar showing
 * the item can follow.
 */
#include "platform/ui/BarItem.h"

namespace ui {

void BarItem::setTitle(std::string title) {
    if (title == title_) return;
    title_ = std::move(title);
    changed();
}

void BarItem::setImage(std::shared_ptr<const Image> image) {
    // Compares pointers, not pixels: another object with the same picture counts as a change.
    if (image == image_) return;
    image_ = std::move(image);
    changed();
}

void BarItem::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    changed();
}

void BarItem::setTitleTextAttributes(const TextAttributes& attributes, ControlState state) {
    if (attributes == TextAttributes{}) {
        attributes_.erase(unsigned(state));
    } else {
        attributes_[unsigned(state)] = attributes;
    }
    // Reported even when the attributes equal those already stored.
    changed();
}

TextAttributes BarItem::titleTextAttributes(ControlState state) const {
    auto it = attributes_.find(unsigned(state));
    return it == attributes_.end() ? TextAttributes{} : it->second;
}

}  // namespace ui
