#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

// Tabs of controllers. Its view holds exactly two subviews, in this order: the content view, which shows
// the selected controller's view at the content view's size, and the tab bar, kTabBarHeight high along
// the bottom; both follow the view's size. It owns its controllers. A tap on a tab selects its
// controller; a tap on the selected tab of a navigation controller pops it to its root.
//
// Orientation: the selected controller's answers by default. The application may answer for every
// tab-bar controller of the process through the two hooks.
class TabBarController : public ViewController {
public:
    static constexpr float kTabBarHeight = 49;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    using OrientationsHook = std::function<InterfaceOrientationMask(const TabBarController&)>;
    using AutorotateHook = std::function<bool(const TabBarController&)>;

    TabBarController();
    ~TabBarController() override;
    std::string_view className() const override { return "TabBarController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    // Each controller's tab item goes to the tab bar. The selection stays with its controller when that
    // stays, else it moves to the first; controllers that belong elsewhere are left out.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::size_t selectedIndex() const { return selected_; }
    // Out of range selects nothing new.
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }

    // Process-wide; a null hook gives the question back to the selected controller.
    static void setSupportedInterfaceOrientationsHook(OrientationsHook hook);
    static void setShouldAutorotateHook(AutorotateHook hook);
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const override;
    InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;
    void prepareChildrenForAppearance() override;

private:
    class TabBarListener;
    void showSelectedView();
    void tabTapped(std::size_t index);

    std::vector<std::shared_ptr<ViewController>> controllers_;
    std::size_t selected_ = kNone;
    std::shared_ptr<TabBar> tabBar_;
    std::shared_ptr<TabBarListener> listener_;
    std::shared_ptr<View> contentView_;
};

}  // namespace ui
