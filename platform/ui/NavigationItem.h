#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/detail/ChangeNotifier.h"

#include <memory>
#include <string>

namespace ui {

// What a navigation bar shows while its controller is on top: a title, or a view in the title's place,
// and a button at either side. Without a left button, and unless told to hide it, the bar shows a back
// button titled after the controller below (its back item's title, else its title, else "Back").
class NavigationItem : public detail::ChangeNotifier {
public:
    explicit NavigationItem(std::string title = {}) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // Shown centred at its own size, narrowed to the room between the buttons when it is wider.
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    // Its title names the back button that leads to this item's controller.
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);

private:
    std::string title_;
    std::shared_ptr<View> titleView_;
    std::shared_ptr<BarButtonItem> left_, right_, back_;
    bool hidesBackButton_ = false;
};

}  // namespace ui
