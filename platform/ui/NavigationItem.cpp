/*
 * Stores what a navigation item offers the bar; each setter ignores a value equal to the current
 * one, and otherwise stores it before calling changed(), so whoever is told reads the new value.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace ui {

void NavigationItem::setTitle(std::string title) {
    if (title == title_) return;
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    // Compares pointers, not contents: altering the same view in place and setting it again does
    // not reach changed(). Null removes the view.
    if (view == titleView_) return;
    titleView_ = std::move(view);
    changed();
}

// Buttons change at once; the bar has no cross-fade.
void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
    if (item == left_) return;
    left_ = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
    if (item == right_) return;
    right_ = std::move(item);
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    if (item == back_) return;
    back_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    if (hides == hidesBackButton_) return;
    hidesBackButton_ = hides;
    changed();
}

}  // namespace ui
