/*
 * Stores a tab's title, images and tag; the two image setters compare pointers and call changed()
 * only for a different image, so setting the same one again costs nothing.
 */
#include "platform/ui/TabBarItem.h"

namespace ui {

TabBarItem::TabBarItem(std::string title, std::shared_ptr<const Image> image, int tag) {
    setTitle(std::move(title));
    setImage(std::move(image));
    setTag(tag);
}

void TabBarItem::setSelectedImage(std::shared_ptr<const Image> image) {
    if (image == selectedImage_) return;
    selectedImage_ = std::move(image);
    changed();
}

void TabBarItem::setUnselectedImage(std::shared_ptr<const Image> image) {
    if (image == unselectedImage_) return;
    unselectedImage_ = std::move(image);
    changed();
}

}  // namespace ui
