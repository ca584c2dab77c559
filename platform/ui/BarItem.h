#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/detail/ChangeNotifier.h"

#include <map>
#include <memory>
#include <string>

namespace ui {

// What bar button items and tab items share: a title, an image, enabled, a tag, and title text
// attributes per control state. The bar that shows an item follows its changes.
class BarItem : public detail::ChangeNotifier {
public:
    virtual ~BarItem() = default;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<const Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const Image> image);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Set for exactly that state, as on the platform; empty attributes take the state out again.
    void setTitleTextAttributes(const TextAttributes& attributes, ControlState state);
    // What was set for exactly `state`: empty when nothing was.
    TextAttributes titleTextAttributes(ControlState state) const;

private:
    std::string title_;
    std::shared_ptr<const Image> image_;
    std::map<unsigned, TextAttributes> attributes_;
    int tag_ = 0;
    bool enabled_ = true;
};

}  // namespace ui
