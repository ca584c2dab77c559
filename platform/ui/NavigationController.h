#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

// A stack of controllers, the top one's view shown under the navigation bar (and over the toolbar when
// that is shown). The controller owns the controllers on its stack; a popped one is handed back to the
// caller, and kept until its slide is over.
//
// The view holds, back to front: the content (the top's view, sized to the room the bars leave), the
// navigation bar (kBarHeight high at the top) and the toolbar (at the bottom, hidden at first). The top
// gets the whole view when it wants a full-screen layout, and the room under a translucent bar; with a
// full-screen top the bar sits under the status bar.
class NavigationController : public ViewController {
public:
    static constexpr core::TimeInterval kTransitionDuration = 0.3;  // a push or a pop slides this long
    static constexpr core::TimeInterval kHideShowBarDuration = 0.2;
    static constexpr float kBarHeight = 44;
    static constexpr float kToolbarHeight = 44;

    NavigationController();
    // The platform's initWithRootViewController. A root that already belongs elsewhere is refused.
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;
    std::string_view className() const override { return "NavigationController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    // Replaces the stack at once (no slide); controllers that belong elsewhere are left out.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    // The top, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    // Refused for none, for a controller on this stack and for one that belongs elsewhere.
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // The popped controller; none when only the root is left.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    // Nothing when `controller` is not on the stack.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);

    const std::shared_ptr<NavigationBar>& navigationBar() const { return navigationBar_; }
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    // Animated, the bar slides up out of the view (or back) inside a view animation of
    // kHideShowBarDuration while the content follows; it is hidden once the slide is over.
    void setNavigationBarHidden(bool hidden, bool animated);
    const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated);

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The top's answers, or the platform's defaults without one.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const override;
    InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    bool wantsFullScreenLayout() const override;

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;
    void prepareChildrenForAppearance() override;

private:
    void showTopView();
    void layoutContent();
    Rect contentFrame(const Rect& bounds) const;
    float barTop() const;
    void updateBars();
    void setBarHidden(View& bar, bool NavigationController::*flag, bool hidden, bool animated);
    void slide(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool forward,
               bool animated);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> navigationBar_;
    std::shared_ptr<Toolbar> toolbar_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<ViewController> leaving_;  // popped, its slide not over yet
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    bool navigationBarHidden_ = false;
    bool toolbarHidden_ = true;
};

}  // namespace ui
