/*
 * Drives a navigation controller's stack and checks the order of appearance calls, the frames of
 * content and bars, and who keeps the controllers alive. Screens write to the fixture's log as
 * they load, appear and leave, so a test makes a change, lets its animation end and compares the
 * whole log. A change that is not animated finishes inside the call. An animated one logs its
 * "will" calls at once and its "did" calls when the slide ends, which advance or
 * View::finishAllAnimations brings about. Off screen the stack changes without touching views.
 */
#include "ControllerTestSupport.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/detail/BarButtonView.h"

using namespace ui;
using controllertest::ControllerTest;
using controllertest::Screen;
using Log = std::vector<std::string>;

namespace {

class Navigation : public ControllerTest {
protected:
    std::shared_ptr<Screen> a = screen("a");
    // Built from `a`, so it must stay declared after it: members are initialised in the order of
    // their declaration. The fixture keeps its own reference to `a` beside the one in the stack.
    std::shared_ptr<NavigationController> navigation = std::make_shared<NavigationController>(a);
};

// Notes whether it still has its navigation controller when it leaves.
class Leaving : public Screen {
public:
    using Screen::Screen;
    void viewWillDisappear(bool animated) override {
        // Read before the base class is called, so the flag holds the state at the moment the call
        // arrives.
        seenInWillDisappear = bool(navigationController());
        Screen::viewWillDisappear(animated);
    }
    void viewDidDisappear(bool animated) override {
        seenInDidDisappear = bool(navigationController());
        Screen::viewDidDisappear(animated);
    }
    // Both start at the opposite of what the test expects, so a call that never came would fail it
    // too.
    bool seenInWillDisappear = false, seenInDidDisappear = true;
};

// Writes into the same log as the screens, which makes the order between delegate calls and
// appearance calls visible.
class RecordingDelegate : public NavigationControllerDelegate {
public:
    explicit RecordingDelegate(Log& log) : log_(log) {}
    void willShowViewController(NavigationController&, ViewController& vc, bool) override {
        // Logs the controller's title, not the name a Screen logs under, so a test has to set the
        // title for it to be readable.
        log_.push_back("willShow " + vc.title());
    }
    void didShowViewController(NavigationController&, ViewController& vc, bool) override {
        log_.push_back("didShow " + vc.title());
    }

private:
    Log& log_;
};

TEST_F(Navigation, TheRootAppearsWithItsNavigationController) {
    // The steps are written out instead of calling show, so that the log can be checked between
    // setting the root and showing the window.
    window->setRootViewController(navigation);
    EXPECT_TRUE(log.empty()) << "nothing loads the root's view before the window shows";
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (Log{"a load", "a willAppear", "a didAppear"}));
    // The top 20 points of the 480-point window are left free, which leaves 460 for the navigation
    // view.
    EXPECT_EQ(navigation->view()->frame(), Rect(0, 20, 320, 460));
    EXPECT_EQ(navigation->navigationBar()->frame(), Rect(0, 0, 320, 44));
    // Converting to nullptr gives window coordinates: 20 above the navigation view plus 44 of bar
    // is 64, and 460 - 44 leaves 416.
    EXPECT_EQ(a->view()->convertRectTo(a->view()->bounds(), nullptr), Rect(0, 64, 320, 416))
        << "the content under the bar";
    // The order is fixed: content at index 0, then the bar, then the toolbar, which is present
    // even while hidden. Other tests here reach the content view through index 0.
    auto& layers = navigation->view()->subviews();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[1], navigation->navigationBar());
    EXPECT_EQ(layers[2], navigation->toolbar());
    EXPECT_TRUE(navigation->toolbar()->isHidden());
    EXPECT_EQ(a->navigationController(), navigation);
    EXPECT_EQ(a->parentViewController(), navigation);
}

TEST_F(Navigation, PushAndPopRunTheAppearanceCallsInOrder) {
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        std::string s = animated ? " animated" : "";
        // The comparisons below start at the push, so they rely on show leaving the log empty. The
        // second round reuses the same controller, which the pop of the first has brought back to
        // its root.
        show(navigation);
        auto b = std::make_shared<Leaving>("b", log);
        std::weak_ptr<ViewController> weakB = b;
        navigation->pushViewController(b, animated);
        EXPECT_EQ(navigation->topViewController(), b);
        EXPECT_EQ(navigation->viewControllers().size(), 2u);
        if (animated) {
            EXPECT_EQ(log, (Log{"b load", "a willDisappear" + s, "b willAppear" + s}));
            // Stops halfway to look at positions in mid-slide. The full duration added afterwards
            // makes one and a half in all, so the slide is certainly over.
            advance(NavigationController::kTransitionDuration / 2);
            // presentationFrame gives the place on screen during an animation, while frame already
            // holds the final value.
            float x = b->view()->presentationFrame().x();
            EXPECT_GT(x, 0);
            EXPECT_LT(x, 320) << "the new top slides in from the right";
            EXPECT_LT(a->view()->presentationFrame().x(), 0);
            advance(NavigationController::kTransitionDuration);
        }
        EXPECT_EQ(log, (Log{"b load", "a willDisappear" + s, "b willAppear" + s, "a didDisappear" + s,
                            "b didAppear" + s}));
        EXPECT_FALSE(a->view()->superview()) << "the covered view leaves the content";
        // Relative to the content view, which itself starts below the bar, hence y 0 and not 44 or
        // 64.
        EXPECT_EQ(b->view()->frame(), Rect(0, 0, 320, 416));

        log.clear();
        auto popped = navigation->popViewControllerAnimated(animated);
        EXPECT_EQ(popped, b);
        EXPECT_EQ(navigation->topViewController(), a);
        // Both of the test's own references must go, so that only the navigation controller can
        // still hold b. Without animation it is released at once; with animation it has to live on
        // to receive its didDisappear.
        popped.reset();
        b.reset();
        EXPECT_EQ(weakB.expired(), !animated) << "kept until its slide is over";
        // Does nothing in the round without animation, where the pop has already finished.
        View::finishAllAnimations();
        EXPECT_EQ(log, (Log{"b willDisappear" + s, "a willAppear" + s, "b didDisappear" + s, "a didAppear" + s}));
        EXPECT_TRUE(weakB.expired()) << "a popped controller is released";
        EXPECT_EQ(a->view()->superview(), navigation->view()->subviews()[0]);
        EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 416));
    }
}

TEST_F(Navigation, APoppedControllerKeepsItsNavigationControllerUntilItHasLeft) {
    show(navigation);
    auto b = std::make_shared<Leaving>("b", log);
    navigation->pushViewController(b, false);
    navigation->popViewControllerAnimated(true);
    View::finishAllAnimations();
    // The link is still there when b is told it will leave and is gone by the time it has left.
    // The test keeps its own reference to b so that the flags can be read afterwards.
    EXPECT_TRUE(b->seenInWillDisappear);
    EXPECT_FALSE(b->seenInDidDisappear);
    EXPECT_FALSE(b->navigationController());
}

TEST_F(Navigation, PopToRootSkipsTheControllersBetween) {
    show(navigation);
    auto b = screen("b"), c = screen("c");
    navigation->pushViewController(b, false);
    navigation->pushViewController(c, false);
    log.clear();
    // The removed controllers come back in stack order, lowest first. Though b is removed too, it
    // was covered and so gets no appearance calls.
    EXPECT_EQ(navigation->popToRootViewControllerAnimated(true), (std::vector<std::shared_ptr<ViewController>>{b, c}));
    View::finishAllAnimations();
    EXPECT_EQ(log, (Log{"c willDisappear animated", "a willAppear animated", "c didDisappear animated",
                        "a didAppear animated"}));
    EXPECT_FALSE(b->parentViewController());
    // At the root a pop returns null and a pop to the root returns an empty list, with the stack
    // unchanged.
    EXPECT_FALSE(navigation->popViewControllerAnimated(true)) << "the root stays";
    EXPECT_TRUE(navigation->popToRootViewControllerAnimated(true).empty());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(Navigation, APushDuringASlideFinishesTheSlideFirst) {
    show(navigation);
    auto b = screen("b"), c = screen("c");
    navigation->pushViewController(b, true);
    advance(0.1);
    navigation->pushViewController(c, true);
    View::finishAllAnimations();
    // The "did" calls of the first slide come before "c load": the second push completes the
    // running slide before it starts its own, so calls of two transitions never mix.
    EXPECT_EQ(log, (Log{"b load", "a willDisappear animated", "b willAppear animated", "a didDisappear animated",
                        "b didAppear animated", "c load", "b willDisappear animated", "c willAppear animated",
                        "b didDisappear animated", "c didAppear animated"}));
    // With the slides over, the covered views must be gone and c's view be the single one in the
    // content.
    ASSERT_EQ(navigation->view()->subviews()[0]->subviews().size(), 1u);
    EXPECT_EQ(navigation->view()->subviews()[0]->subviews()[0], c->view());
}

TEST_F(Navigation, PushRefusesControllersThatBelongElsewhere) {
    auto b = screen("b");
    navigation->pushViewController(b, false);
    // This push and the next three are refused and leave the stack as it is: b is already in it,
    // nullptr is no controller, the next one belongs to another stack, and the last would put the
    // controller inside itself.
    navigation->pushViewController(b, false);
    navigation->pushViewController(nullptr, false);
    auto other = std::make_shared<NavigationController>(screen("x"));
    navigation->pushViewController(other->topViewController(), false);
    navigation->pushViewController(navigation, false);
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{a, b}));
}

TEST_F(Navigation, OffScreenTheStackChangesAndOnlyTheTopComesUpLater) {
    auto b = screen("b"), c = screen("c");
    // Animation is asked for, but with no window there is nothing to slide, so neither views nor
    // animations are started. The stack goes a, b, then a, b, c, then back to a, b, which is why b
    // alone loads later, without "animated".
    navigation->pushViewController(b, true);
    navigation->pushViewController(c, true);
    navigation->popViewControllerAnimated(true);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(View::animationsRunning());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (Log{"b load", "b willAppear", "b didAppear"}));
}

TEST_F(Navigation, TheDelegateHearsAroundEachShownController) {
    auto delegate = std::make_shared<RecordingDelegate>(log);
    navigation->setDelegate(delegate);
    show(navigation);
    auto b = screen("b");
    b->setTitle("b");
    navigation->pushViewController(b, true);
    View::finishAllAnimations();
    // The delegate hears first even before b's view is loaded, and last after b has fully
    // appeared.
    EXPECT_EQ(log, (Log{"willShow b", "b load", "a willDisappear animated", "b willAppear animated",
                        "a didDisappear animated", "b didAppear animated", "didShow b"}));
}

TEST_F(Navigation, SetViewControllersSwapsTheTopAtOnce) {
    show(navigation);
    auto b = screen("b"), c = screen("c");
    // The repeated c and the nullptr are dropped, leaving b and c. The covered b does not load its
    // view, while a leaves the stack and loses its navigation controller.
    navigation->setViewControllers({b, c, c, nullptr});
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{b, c}));
    EXPECT_FALSE(a->navigationController());
    EXPECT_EQ(log, (Log{"a willDisappear", "c load", "c willAppear", "a didDisappear", "c didAppear"}));
}

TEST_F(Navigation, TheBarHidesAnimatedAndTheContentTakesItsRoom) {
    show(navigation);
    navigation->setNavigationBarHidden(true, true);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(navigation->navigationBar()->isHidden()) << "visible while it slides away";
    // The frame jumps to its goal at once while the presentation frame still starts from the old
    // place. The content likewise has its full 460 points from the start, and the hidden flag
    // waits for the end of the slide.
    EXPECT_EQ(navigation->navigationBar()->frame(), Rect(0, -44, 320, 44));
    EXPECT_EQ(navigation->navigationBar()->presentationFrame(), Rect(0, 0, 320, 44));
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 460));
    advance(NavigationController::kHideShowBarDuration);
    EXPECT_TRUE(navigation->navigationBar()->isHidden());

    navigation->setNavigationBarHidden(false, true);
    EXPECT_FALSE(navigation->navigationBar()->isHidden()) << "shown at once, from above the view";
    EXPECT_EQ(navigation->navigationBar()->presentationFrame(), Rect(0, -44, 320, 44));
    advance(NavigationController::kHideShowBarDuration);
    EXPECT_EQ(navigation->navigationBar()->frame(), Rect(0, 0, 320, 44));
    // The content gives the room back: it starts at 44 in the navigation view and is 460 - 44 =
    // 416 tall again.
    EXPECT_EQ(a->view()->convertRectTo(a->view()->bounds(), navigation->view().get()), Rect(0, 44, 320, 416));

    navigation->setNavigationBarHidden(true, false);
    EXPECT_TRUE(navigation->navigationBar()->isHidden());
    EXPECT_FALSE(View::animationsRunning());
}

// The catalogue screens hide both bars from inside one animation block of their own.
TEST_F(Navigation, TheBarHidesInsideACallersAnimationBlock) {
    show(navigation);
    View::beginAnimations();
    navigation->setNavigationBarHidden(true, true);
    View::commitAnimations();
    // The slide must run as part of the caller's block, and its end must still set the hidden
    // flag, as checked after the animations finish.
    EXPECT_TRUE(View::animationsRunning());
    View::finishAllAnimations();
    EXPECT_TRUE(navigation->navigationBar()->isHidden());
    EXPECT_EQ(navigation->navigationBar()->frame(), Rect(0, -44, 320, 44));
}

TEST_F(Navigation, TheNavigationViewFollowsItsNewSizeWithTheBarsInPlace) {
    show(navigation);
    navigation->setNavigationBarHidden(true, false);
    // With the bar hidden the content takes all 509 points. The bar has to stay parked at -44
    // through the resize, ready to slide back in.
    navigation->view()->setFrame({0, 20, 320, 509});
    EXPECT_EQ(navigation->navigationBar()->frame(), Rect(0, -44, 320, 44));
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 509));
}

TEST_F(Navigation, TheToolbarShowsTheTopsItemsAtTheBottom) {
    auto flexible = [] { return BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace); };
    // 400 white pixels make 20 by 20, and 80 is the length of a row in bytes: 20 pixels of 4
    // bytes.
    auto arrow = Image::fromPixels(std::vector<std::uint32_t>(400, 0xffffffffu).data(), 20, 20, 80);
    auto previous = BarButtonItem::withImage(arrow, BarButtonItem::Style::Plain);
    auto next = BarButtonItem::withImage(arrow, BarButtonItem::Style::Plain);
    a->setToolbarItems({flexible(), previous, flexible(), next, flexible()});
    show(navigation);
    navigation->setToolbarHidden(false, false);
    auto& toolbar = navigation->toolbar();
    EXPECT_FALSE(toolbar->isHidden());
    // The toolbar takes the last 44 of the 460 points, so it starts at 416, and the content
    // between the bars shrinks to 416 - 44 = 372.
    EXPECT_EQ(toolbar->frame(), Rect(0, 416, 320, 44));
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 372));
    auto views = toolbar->itemViews();
    ASSERT_EQ(views.size(), 5u);
    // There is one entry per item, in the same order, and a space has a null one; the two arrows
    // are therefore at 1 and 3.
    EXPECT_FALSE(views[0]);
    ASSERT_TRUE(views[1] && views[3]);
    // The three spaces share the free width equally, so the arrows mirror each other about x 160
    // and their centres add up to 320.
    EXPECT_NEAR(views[1]->frame().midX() + views[3]->frame().midX(), 320, 1) << "placed evenly";
    EXPECT_LT(views[1]->frame().midX(), 120);
    EXPECT_FLOAT_EQ(views[1]->frame().midY(), 22);

    std::vector<std::string> taps;
    next->setAction([&](BarButtonItem&) { taps.push_back("next"); });
    std::static_pointer_cast<Control>(views[3])->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    next->setEnabled(false);
    EXPECT_EQ(toolbar->itemViews()[3], views[3]) << "a change keeps the item's button";
    EXPECT_FALSE(std::static_pointer_cast<Control>(views[3])->isEnabled());
    // A disabled button must not pass the event on, so taps keeps its single entry.
    std::static_pointer_cast<Control>(views[3])->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(taps, std::vector<std::string>{"next"});
}

TEST_F(Navigation, TheBackButtonCarriesThePreviousTitleAndPops) {
    a->setTitle("Feed");
    show(navigation);
    auto b = screen("b");
    navigation->pushViewController(b, false);
    auto back = std::dynamic_pointer_cast<detail::BarButtonView>(navigation->navigationBar()->leftView());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isBack());
    EXPECT_EQ(back->titleForState(ControlState::Normal), "Feed");
    EXPECT_FLOAT_EQ(back->frame().x(), NavigationBar::kEdgeMargin);

    back->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // The stack changes as soon as the button is pressed, while the slide is still running.
    EXPECT_EQ(navigation->topViewController(), a);
    EXPECT_TRUE(View::animationsRunning()) << "the back button pops animated";
    View::finishAllAnimations();
    EXPECT_FALSE(navigation->navigationBar()->leftView()) << "no back button at the root";

    // A popped controller is free again and can be pushed a second time.
    navigation->pushViewController(b, false);
    b->navigationItem()->setHidesBackButton(true);
    EXPECT_FALSE(navigation->navigationBar()->leftView());
}

TEST_F(Navigation, TitleViewAndCustomButtonsArePlacedAtTheirOwnSizes) {
    show(navigation);
    auto& bar = navigation->navigationBar();
    auto title = Label::create({0, 0, 320, 44});
    auto help = View::create({0, 2, 35, 30});
    auto& item = a->navigationItem();
    item->setTitleView(title);
    item->setRightBarButtonItem(BarButtonItem::withCustomView(help));
    EXPECT_EQ(help->superview(), bar);
    // The view keeps its size but not its origin: x is 320 - 5 - 35 = 280 and y is (44 - 30) / 2 =
    // 7.
    EXPECT_EQ(help->frame(), Rect(280, 7, 35, 30)) << "at the right edge, centred in height";
    // The room runs from the 5-point margin to 5 points before the button, so from 5 to 275, which
    // is 270 wide.
    EXPECT_EQ(title->frame(), Rect(5, 0, 270, 44)) << "narrowed to the room the button leaves";

    auto backButton = View::create({0, 2, 42, 31});
    item->setLeftBarButtonItem(BarButtonItem::withCustomView(backButton));
    // Half of 44 - 31 is 6.5, which is rounded down to a whole point.
    EXPECT_EQ(backButton->frame(), Rect(5, 6, 42, 31));
    // The left button ends at 47, so with a gap of 5 the title starts at 52 and keeps its right
    // end at 275: 223 wide.
    EXPECT_EQ(title->frame(), Rect(52, 0, 223, 44));

    auto small = View::create({0, 0, 100, 30});
    item->setTitleView(small);
    EXPECT_FALSE(title->superview());
    // Centred on the whole bar, (320 - 100) / 2 = 110, and not on the room between the buttons;
    // 110 to 210 lies within 52 to 275.
    EXPECT_EQ(small->frame(), Rect(110, 7, 100, 30)) << "centred on the bar when it fits";

    // The custom view has to go first; then the bar makes a label of its own for the text title.
    item->setTitleView(nullptr);
    item->setTitle("Tovix");
    auto label = std::dynamic_pointer_cast<Label>(bar->titleView());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Tovix");
    EXPECT_NEAR(label->frame().midX(), 160, 0.5);
}

TEST_F(Navigation, OrientationAnswersComeFromTheTop) {
    struct Limited : NavigationController {
        using NavigationController::NavigationController;
        InterfaceOrientationMask supportedInterfaceOrientations() const override {
            return OrientationMask::Portrait | OrientationMask::PortraitUpsideDown;
        }
    };
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), OrientationMask::Portrait);
    a->rotatesEverywhere = true;
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), OrientationMask::All);
    EXPECT_TRUE(navigation->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));
    // The screen inside is left at its default, which is portrait alone, yet upside down is
    // allowed: allowsRotationTo goes by the mask the subclass returns.
    auto limited = std::make_shared<Limited>(screen("b"));
    EXPECT_TRUE(limited->allowsRotationTo(InterfaceOrientation::PortraitUpsideDown));
    EXPECT_FALSE(limited->allowsRotationTo(InterfaceOrientation::LandscapeLeft));
}

TEST_F(Navigation, ANavigationControllerOwnsItsStack) {
    auto b = screen("b");
    std::weak_ptr<ViewController> weakA = a, weakB = b;
    // Moving b in leaves the stack as its owner, and the reset of `a` does the same for the root.
    navigation->pushViewController(std::move(b), false);
    a.reset();
    EXPECT_FALSE(weakA.expired());
    // Both are freed together with the controller, which also shows that the links from the
    // children back to it do not keep it alive.
    navigation.reset();
    EXPECT_TRUE(weakA.expired());
    EXPECT_TRUE(weakB.expired());
}

}  // namespace
