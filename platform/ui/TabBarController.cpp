/*
 * Keeps a list of child controllers in step with a tab bar and shows the view of one of them. A
 * tap goes from the bar through the listener to tabTapped, and from there to setSelectedIndex.
 * Whatever changes the selection updates selected_ first, then the bar's selected item, and last
 * hands swapAtOnce a callback to showSelectedView, which reads selected_ to find the view to show.
 * The bar exists from construction on, the content view only once loadView has run, so controllers
 * can be set and selected before there is a view.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarDelegate.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/detail/Frames.h"

#include <algorithm>

namespace ui {

namespace {

// A static inside the function is constructed on first use, so a hook can be set even during
// static initialisation elsewhere. An empty function means that no hook is set.
TabBarController::OrientationsHook& orientationsHook() {
    static TabBarController::OrientationsHook hook;
    return hook;
}

TabBarController::AutorotateHook& autorotateHook() {
    static TabBarController::AutorotateHook hook;
    return hook;
}

}  // namespace

// The tab bar's delegate; it lives and dies with its controller.
class TabBarController::TabBarListener : public TabBarDelegate {
public:
    explicit TabBarListener(TabBarController& owner) : owner_(owner) {}
    // The bar reports an item while the controller works with indexes, so the item is looked up by
    // identity. One that is no longer in the bar is ignored.
    void didSelectItem(TabBar& tabBar, TabBarItem& item) override {
        auto& items = tabBar.items();
        auto it = std::find_if(items.begin(), items.end(), [&](auto& i) { return i.get() == &item; });
        if (it != items.end()) owner_.tabTapped(std::size_t(it - items.begin()));
    }

private:
    TabBarController& owner_;
};

// The bar holds its delegate weakly, so listener_ is what keeps the listener alive.
TabBarController::TabBarController() {
    tabBar_ = std::make_shared<TabBar>(Rect{0, 0, 320, kTabBarHeight});
    listener_ = std::make_shared<TabBarListener>(*this);
    tabBar_->setDelegate(listener_);
}

TabBarController::~TabBarController() {
    // The children are shared and can outlive this controller, so each one is released from it
    // here.
    for (auto& controller : controllers_) releaseChild(*controller);
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    // kNone is the largest std::size_t and fails this test for any list, so no selection gives
    // null.
    return selected_ < controllers_.size() ? controllers_[selected_] : nullptr;
}

void TabBarController::loadView() {
    Rect frame = Application::sharedApplication()->applicationFrame();
    auto view = View::create(frame);
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // With a frame 320 wide and 460 high the content view is 411 high and the bar starts at y 411.
    contentView_ = View::create({0, 0, frame.width(), frame.height() - kTabBarHeight});
    contentView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    tabBar_->setFrame({0, frame.height() - kTabBarHeight, frame.width(), kTabBarHeight});
    tabBar_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    view->addSubview(contentView_);
    view->addSubview(tabBar_);
    setView(view);
    showSelectedView();
}

// The selected controller's view alone in the content view, at its size.
void TabBarController::showSelectedView() {
    // contentView_ is null until loadView has made it; loadView calls this again at its end.
    if (!isViewLoaded()) return;
    auto selected = selectedViewController();
    detail::showAlone(*contentView_, selected ? selected->view() : nullptr);
}

void TabBarController::prepareChildrenForAppearance() { showSelectedView(); }

std::vector<std::shared_ptr<ViewController>> TabBarController::visibleChildren() const {
    if (auto selected = selectedViewController()) return {selected};
    return {};
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    // Holds the controller for the length of the call, in case a callback drops the last other
    // reference. Unlike shared_from_this, this gives null and does not throw when no shared_ptr
    // owns the object.
    auto self = weak_from_this().lock();
    auto oldSelected = selectedViewController();
    // The items are built from the list that replaceChildren returns, not from the argument, so
    // that positions in items and controllers_ agree.
    controllers_ = replaceChildren(controllers_, controllers);
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& c : controllers_) items.push_back(c->tabBarItem());
    tabBar_->setItems(items);

    // With B selected in A, B, C, a new list B, D gives index 0 and still B; a new list D, E gives
    // index 0 and so D.
    auto it = std::find(controllers_.begin(), controllers_.end(), oldSelected);
    if (it != controllers_.end()) {
        selected_ = std::size_t(it - controllers_.begin());
    } else {
        selected_ = controllers_.empty() ? kNone : 0;
    }
    tabBar_->setSelectedItem(selected_ == kNone ? nullptr : items[selected_]);
    swapAtOnce(oldSelected, selectedViewController(), isShowing(), [this] { showSelectedView(); });
}

void TabBarController::setSelectedIndex(std::size_t index) {
    // kNone is out of range too, so the selection cannot be cleared this way.
    if (index >= controllers_.size() || index == selected_) return;
    auto self = weak_from_this().lock();
    auto oldSelected = selectedViewController();
    auto newSelected = controllers_[index];
    selected_ = index;
    tabBar_->setSelectedItem(newSelected->tabBarItem());
    swapAtOnce(oldSelected, newSelected, isShowing(), [this] { showSelectedView(); });
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end()) setSelectedIndex(std::size_t(it - controllers_.begin()));
}

// A tap on the tab already selected changes no selection; it only matters to a navigation
// controller.
void TabBarController::tabTapped(std::size_t index) {
    auto self = weak_from_this().lock();
    if (index == selected_) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
            navigation->popToRootViewControllerAnimated(true);
        }
        return;
    }
    setSelectedIndex(index);
}

// --- orientation

void TabBarController::setSupportedInterfaceOrientationsHook(OrientationsHook hook) {
    orientationsHook() = std::move(hook);
}

void TabBarController::setShouldAutorotateHook(AutorotateHook hook) { autorotateHook() = std::move(hook); }

bool TabBarController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    // With an orientations hook set, its mask answers this question as well, so the two answers
    // cannot disagree.
    if (orientationsHook()) return maskContains(supportedInterfaceOrientations(), orientation);
    auto selected = selectedViewController();
    return selected ? selected->shouldAutorotateToInterfaceOrientation(orientation)
                    : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

InterfaceOrientationMask TabBarController::supportedInterfaceOrientations() const {
    if (auto& hook = orientationsHook()) return hook(*this);
    auto selected = selectedViewController();
    return selected ? selected->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

bool TabBarController::shouldAutorotate() const {
    if (auto& hook = autorotateHook()) return hook(*this);
    auto selected = selectedViewController();
    return selected ? selected->shouldAutorotate() : ViewController::shouldAutorotate();
}

}  // namespace ui
