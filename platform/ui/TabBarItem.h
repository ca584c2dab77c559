#pragma once

#include "platform/ui/BarItem.h"

#include <memory>
#include <string>

namespace ui {

// One tab of a tab bar. Without images of its own for the two states the tab bar tints the item's image:
// with its selected-image tint colour when selected, grey otherwise.
class TabBarItem : public BarItem {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, std::shared_ptr<const Image> image, int tag = 0);

    const std::shared_ptr<const Image>& selectedImage() const { return selectedImage_; }
    void setSelectedImage(std::shared_ptr<const Image> image);
    const std::shared_ptr<const Image>& unselectedImage() const { return unselectedImage_; }
    void setUnselectedImage(std::shared_ptr<const Image> image);

private:
    std::shared_ptr<const Image> selectedImage_, unselectedImage_;
};

}  // namespace ui
