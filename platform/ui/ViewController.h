#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/InterfaceOwner.h"
#include "platform/ui/Responder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Manages one screen's view. The view loads on first access: loadView makes it (from the interface file
// resources/NAME.json when a nib name was given, or when a file is named after className(); else a
// plain view of the application frame), then viewDidLoad runs. Controllers live in shared_ptrs.
//
// Appearance: a controller whose view comes on screen gets viewWillAppear then viewDidAppear, one going
// off screen viewWillDisappear then viewDidDisappear, each once per trip, with the animated flag of the
// change that causes it. Containers pass them on to the child they show, after their own. In a push, a
// pop, a tab switch, a modal presentation and a dismissal the order is: the leaving controller's
// willDisappear, the coming one's willAppear (its view loaded before), then the leaving one's
// didDisappear and the coming one's didAppear once the change (and its animation) is over.
//
// Ownership: a container owns its children, a presenter the controller it presents until the dismissal
// is over. The back references (parent, presenter) are plain pointers that the owner clears.
class ViewController : public Responder, public InterfaceOwner, public std::enable_shared_from_this<ViewController> {
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    // A modal controller slides up from the bottom edge of the window, and back down, in this time.
    static constexpr core::TimeInterval kModalTransitionDuration = 0.3;

    ViewController();
    explicit ViewController(std::string nibName);
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The class's own name: plain construction loads the interface file of this name when there is one.
    virtual std::string_view className() const { return "ViewController"; }
    const std::string& nibName() const { return nibName_; }

    // --- the view
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Why the interface file of the last load could not be used (the view is then a plain one); empty
    // when it loaded or none was asked for.
    const std::string& interfaceError() const { return interfaceError_; }
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    // Runs for the application's memory warning once the view has loaded. By default lets the view go
    // when it is in no window and the controller is off screen: the view is dropped with its outlets and
    // viewDidUnload runs; the next access loads it again.
    virtual void didReceiveMemoryWarning();

    // --- appearance
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    Appearance appearance() const { return appearance_; }
    // On screen or on its way there.
    bool isShowing() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }
    // For containers: the two halves of a trip on or off screen. A repeated call, or an end without a
    // beginning, does nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // One controller's view in place of another's at once: `from` begins to disappear, `change` puts
    // `to`'s view up, `to` begins to appear, then both end. Off screen only `change` runs.
    static void swapAtOnce(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                           bool onScreen, const std::function<void()>& change);

    // --- title and bar items
    const std::string& title() const { return title_; }
    // Also the navigation item's title and the tab item's (and, for the root of a navigation
    // controller, the navigation controller's tab item's).
    virtual void setTitle(std::string title);
    const std::shared_ptr<NavigationItem>& navigationItem();
    // Made on first use, titled after the controller.
    virtual const std::shared_ptr<TabBarItem>& tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
    // Shown by the navigation controller's toolbar while this controller is on top.
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    // Lays the view out over the whole window, under the status bar, when presented or at the root.
    virtual bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }

    // --- editing
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    // A bordered "Edit" button that toggles editing, reading "Done" while editing.
    const std::shared_ptr<BarButtonItem>& editButtonItem();

    // --- containers and presentation
    std::shared_ptr<ViewController> parentViewController() const;
    // The nearest navigation (tab-bar) controller among this controller and its ancestors' parents.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;
    // Shows `controller` over the window (below the status bar, or over all of it for a full-screen
    // layout), sliding up when animated, and keeps it until it is dismissed. The controllers it covers
    // (this one's topmost container and what that shows) disappear and their view is hidden meanwhile.
    // Refused (false) for none, for this controller itself, while this controller presents another, for
    // a controller that is already presented or a child of a container, and with no window on screen.
    bool presentModalViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Called on a presenter, ends its presentation (and whatever that one presents); on a presented
    // controller or a child of one, ends the presentation it belongs to.
    void dismissModalViewControllerAnimated(bool animated);
    const std::shared_ptr<ViewController>& presentedViewController() const { return presented_; }
    const std::shared_ptr<ViewController>& modalViewController() const { return presented_; }
    // The controller that presented this one, or this one's container.
    std::shared_ptr<ViewController> presentingViewController() const;

    // --- rotation
    // Portrait only, as the platform's default.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    // By default, the orientations shouldAutorotateToInterfaceOrientation allows.
    virtual InterfaceOrientationMask supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const { return true; }
    // Whether the interface may turn to `orientation` while this controller decides.
    bool allowsRotationTo(InterfaceOrientation orientation) const;
    InterfaceOrientation interfaceOrientation() const;
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation orientation, core::TimeInterval duration) {
        (void)orientation, (void)duration;
    }
    // Inside the rotation's animation block, the views already at their new sizes.
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                           core::TimeInterval duration) {
        (void)orientation, (void)duration;
    }
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) { (void)from; }

    // --- interface file owner: outlets are kept by name until the view goes
    void setOutlet(const std::string& name, std::shared_ptr<View> view) override;
    std::shared_ptr<View> outlet(std::string_view name) const;
    void performAction(const std::string& action, Control& sender) override { (void)action, (void)sender; }

    // The view's superview, after the view.
    std::shared_ptr<Responder> nextResponder() const override;

protected:
    // Containers call these for the controllers they take and let go; the container owns the child. A
    // controller that is already a child or presented, or this one or an ancestor of it, is refused.
    bool adoptChild(ViewController& child);
    void releaseChild(ViewController& child);
    // The children on screen while this controller is: appearance and rotation calls go on to them.
    virtual std::vector<std::shared_ptr<ViewController>> visibleChildren() const { return {}; }
    // Before the appearance calls go on to the children: a container puts up its children's views.
    virtual void prepareChildrenForAppearance() {}
    // A container's new list of children: `wanted` without nulls and repeats, of which only the current
    // children and free controllers are taken; current children left out are let go.
    std::vector<std::shared_ptr<ViewController>> replaceChildren(const std::vector<std::shared_ptr<ViewController>>& current,
                                                                 const std::vector<std::shared_ptr<ViewController>>& wanted);

    // Runs `finish` after `animations` have animated over `duration`, or both at once. A new transition
    // of this controller first finishes the one still running, so each ends exactly once.
    void runTransition(bool animated, core::TimeInterval duration, std::function<void()> animations,
                       std::function<void()> finish);
    void finishTransition();

private:
    friend class Application;
    friend class Window;

    std::shared_ptr<View> makePlainView() const;
    void unloadView();
    void observeMemoryWarnings();
    ViewController* presentationContext();
    std::shared_ptr<Window> presentationWindow();
    void dismissPresented(bool animated);
    void forwardWillRotate(InterfaceOrientation orientation, core::TimeInterval duration);
    void forwardWillAnimateRotation(InterfaceOrientation orientation, core::TimeInterval duration);
    void forwardDidRotate(InterfaceOrientation from);

    std::string nibName_;
    std::string title_;
    std::string interfaceError_;
    std::shared_ptr<View> view_;
    std::map<std::string, std::shared_ptr<View>, std::less<>> outlets_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    std::shared_ptr<BarButtonItem> editButtonItem_;
    std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
    ViewController* parent_ = nullptr;
    ViewController* presenting_ = nullptr;
    std::shared_ptr<ViewController> presented_;
    std::function<void()> pendingFinish_;
    std::uint64_t transitionSerial_ = 0;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    bool loading_ = false;
    bool observingMemoryWarnings_ = false;
    bool editing_ = false;
    bool wantsFullScreenLayout_ = false;
};

}  // namespace ui
