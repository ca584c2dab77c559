/*
 * Sends finger positions through a real window to a 40-point button and compares, in order, what
 * the button's actions wrote to one shared log. The fixture builds the window, the button at (100,
 * 100) and an owner for the actions. A test attaches actions, often one per event through watch(),
 * then plays touches with touch() or tap() and may move the clock with advance(). Because every
 * action appends to the same log, one comparison checks which events were sent, how often, in what
 * order and with what highlight.
 */
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <string>
#include <utility>

using namespace ui;

namespace {

struct EventName {
    ControlEvent event;
    const char* name;
};
// The names are the exact text the expected logs compare against, so a changed name breaks the
// tests that call watch().
const EventName kEvents[] = {
    {ControlEvent::TouchDown, "down"},         {ControlEvent::TouchDownRepeat, "down repeat"},
    {ControlEvent::TouchDragInside, "drag in"}, {ControlEvent::TouchDragOutside, "drag out"},
    {ControlEvent::TouchDragEnter, "enter"},   {ControlEvent::TouchDragExit, "exit"},
    {ControlEvent::TouchUpInside, "up in"},    {ControlEvent::TouchUpOutside, "up out"},
    {ControlEvent::TouchCancel, "cancel"},     {ControlEvent::ValueChanged, "value"},
};

// The owner of a button's actions, as a screen is: the button holds it only weakly.
struct Owner {
    // A reference, so entries from owners and from lambdas land in one log in the order the
    // actions ran.
    std::vector<std::string>& log;
    void tapped() { log.push_back("tapped"); }
    void tappedButton(Button& sender) { log.push_back(sender.isSelected() ? "tapped selected" : "tapped plain"); }
};

class Controls : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    std::shared_ptr<Button> button = Button::create({100, 100, 40, 40});
    // The fixture's only strong reference to the owner: resetting it ends the owner's life, as the
    // member action test needs.
    std::shared_ptr<Owner> owner = std::make_shared<Owner>(Owner{log});

    void SetUp() override {
        UiTest::SetUp();
        window->addSubview(button);
    }
    // One action per event, each logging the event's name and whether the button was highlighted.
    void watch(Control& control) {
        for (const EventName& e : kEvents) {
            std::string name = e.name;
            // The name is captured by value because the action runs long after the loop has ended.
            // The highlight is read during the call, so " (lit)" shows whether the button changed
            // its state before or after sending the event.
            control.addTarget(owner, [this, name](Control& c) {
                log.push_back(name + (c.isHighlighted() ? " (lit)" : ""));
            }, e.event);
        }
    }
    void touch(TouchPhase phase, Point p, int id = 1) { window->handleTouch(id, phase, p); }
    // No Moved phase comes between the two, so a tap never logs a drag event.
    void tap(Point p) {
        touch(TouchPhase::Began, p);
        touch(TouchPhase::Ended, p);
    }
};

TEST_F(Controls, TouchUpInsideFiresOnceOnReleaseInsideAndTheButtonIsLitMeanwhile) {
    watch(*button);
    touch(TouchPhase::Began, {120, 120});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(button->isTracking());
    touch(TouchPhase::Moved, {125, 118});
    touch(TouchPhase::Ended, {125, 118});
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FALSE(button->isTracking());
    // The actions of the release see the button at rest.
    EXPECT_EQ(log, (std::vector<std::string>{"down (lit)", "drag in (lit)", "up in"}));
}

TEST_F(Controls, TheFingerCountsAsInsideWithinSeventyPointsOfTheBounds) {
    watch(*button);
    touch(TouchPhase::Began, {120, 120});
    touch(TouchPhase::Moved, {209, 120});  // 69 points right of the edge at 140
    EXPECT_TRUE(button->isHighlighted());
    // 211 is 71 points past the right edge at 140, one more than the allowance.
    touch(TouchPhase::Moved, {211, 120});
    EXPECT_FALSE(button->isHighlighted());
    touch(TouchPhase::Moved, {120, 40});  // 60 points above: back inside
    EXPECT_TRUE(button->isHighlighted());
    touch(TouchPhase::Moved, {120, 260});
    touch(TouchPhase::Ended, {120, 260});
    // Each crossing logs two entries, the drag and then the enter or exit. The highlight changes
    // before both: the drag that comes back is already lit, the one that leaves already dark. The
    // last point, y 260, is 120 points below the bottom edge at 140, so the release counts as
    // outside.
    EXPECT_EQ(log, (std::vector<std::string>{"down (lit)", "drag in (lit)", "drag out", "exit", "drag in (lit)",
                                             "enter (lit)", "drag out", "exit", "up out"}));
}

TEST_F(Controls, MemberActionsReachALiveOwnerWithTheSenderTheyAskFor) {
    button->addTarget(owner, &Owner::tapped, ControlEvent::TouchUpInside);
    button->addTarget(owner, &Owner::tappedButton, ControlEvent::TouchUpInside);
    button->setSelected(true);
    tap({110, 110});
    EXPECT_EQ(log, (std::vector<std::string>{"tapped", "tapped selected"}));
    EXPECT_EQ(button->allControlEvents(), ControlEvent::TouchUpInside);

    // A gone owner is not called, and its actions are dropped.
    log.clear();
    // This drops the last strong reference; the button's weak one does not keep the owner alive.
    owner.reset();
    tap({110, 110});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(button->allControlEvents(), ControlEvent::None);
}

TEST_F(Controls, RemovedTargetsAreNotCalledEvenWhenRemovedDuringSending) {
    // Held until the test ends, so "second" can stay silent only because its target was removed,
    // not because its owner died.
    auto other = std::make_shared<Owner>(Owner{log});
    button->addTarget(owner, [&](Control& c) {
        log.push_back("first");
        c.removeTarget(other.get());
    }, ControlEvent::TouchUpInside);
    button->addTarget(other, [&](Control&) { log.push_back("second"); }, ControlEvent::TouchUpInside);
    button->addTarget({}, [&](Control&) { log.push_back("untargeted"); },
                      ControlEvent::TouchUpInside | ControlEvent::TouchDown);
    tap({110, 110});
    // The touch down logs the first "untargeted". On release the actions run in the order they
    // were added: "first" removes the other owner, "second" is skipped although the sending has
    // already begun, and "untargeted" still runs.
    EXPECT_EQ(log, (std::vector<std::string>{"untargeted", "first", "untargeted"}));

    // Removing some events keeps the others; removing the rest drops the action.
    log.clear();
    // Null names the action added with an empty target. It keeps TouchUpInside, so the next tap
    // logs it once instead of twice.
    button->removeTarget(nullptr, ControlEvent::TouchDown);
    tap({110, 110});
    EXPECT_EQ(log, (std::vector<std::string>{"first", "untargeted"}));
    button->removeTarget(owner.get());
    button->removeTarget(nullptr);
    EXPECT_EQ(button->allControlEvents(), ControlEvent::None);
}

TEST_F(Controls, AnActionMayTakeTheButtonAwayForGood) {
    // As a back button that pops the screen owning it: the last reference goes inside the action.
    std::weak_ptr<Button> weak = button;
    // The screen starts at the window's origin, so the button inside it still covers 100 to 140
    // and the tap at (110, 110) hits it.
    auto screen = View::create({0, 0, 320, 480});
    window->addSubview(screen);
    screen->addSubview(button);
    button->addTarget(owner, [&](Control&) {
        screen->removeFromSuperview();
        screen.reset();
        log.push_back("popped");
    }, ControlEvent::TouchUpInside);
    button->addTarget(owner, [&](Control&) { log.push_back("after"); }, ControlEvent::TouchUpInside);
    // From here only the screen's subview list keeps the button alive, and the first action lets
    // go of the screen. The button must still last until the second action has run, and be gone
    // once the tap returns.
    button.reset();
    tap({110, 110});
    EXPECT_EQ(log, (std::vector<std::string>{"popped", "after"}));
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(window->activeTouchCount(), 0u);
}

TEST_F(Controls, ADisabledControlSendsNothingAndPassesItsTouchesOn) {
    // Stands behind the button as its superview and logs the touches that the button passes on.
    struct Catcher : View {
        std::vector<std::string>& log;
        Catcher(std::vector<std::string>& l) : View({0, 0, 320, 480}), log(l) {}
        void touchesBegan(const TouchSet&) override { log.push_back("behind began"); }
        void touchesEnded(const TouchSet&) override { log.push_back("behind ended"); }
    };
    auto behind = std::make_shared<Catcher>(log);
    window->addSubview(behind);
    behind->addSubview(button);
    watch(*button);
    button->setEnabled(false);
    EXPECT_EQ(button->state(), ControlState::Disabled);
    tap({110, 110});
    EXPECT_EQ(log, (std::vector<std::string>{"behind began", "behind ended"}));

    // Turned off in the middle of a touch, the control lets it go unlit and reports no release.
    log.clear();
    // A full second keeps the next touch apart from the tap before it; the last test shows that a
    // touch 0.1 seconds after a tap counts as a repeat.
    advance(1);
    button->setEnabled(true);
    touch(TouchPhase::Began, {110, 110});
    button->setEnabled(false);
    EXPECT_FALSE(button->isHighlighted());
    touch(TouchPhase::Ended, {110, 110});
    // Disabling logs no cancel event. The release goes to the view behind, which therefore sees an
    // end without a beginning.
    EXPECT_EQ(log, (std::vector<std::string>{"down (lit)", "behind ended"}));
}

TEST_F(Controls, ARecogniserThatTakesTheTouchCancelsTheButtonsTracking) {
    auto recognizer = std::make_shared<TapGestureRecognizer>();
    recognizer->addTarget({}, [&](GestureRecognizer&) { log.push_back("tap recognised"); });
    // The recogniser sits on the window, not on the button, and still takes the touch that the
    // button is tracking.
    window->addGestureRecognizer(recognizer);
    watch(*button);
    tap({110, 110});
    // The view's touches are cancelled as the recogniser recognises, before its action.
    EXPECT_EQ(log, (std::vector<std::string>{"down (lit)", "cancel", "tap recognised"}));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FALSE(button->isTracking());
}

TEST_F(Controls, ASecondQuickTapIsATouchDownRepeatAndASecondFingerIsIgnored) {
    watch(*button);
    tap({110, 110});
    advance(0.1);
    touch(TouchPhase::Began, {112, 110});
    touch(TouchPhase::Began, {130, 130}, 2);  // another finger on the same button
    touch(TouchPhase::Ended, {130, 130}, 2);
    EXPECT_TRUE(button->isHighlighted());
    touch(TouchPhase::Ended, {112, 110});
    // The second tap sends both "down" and "down repeat". The finger with id 2 adds no entry, and
    // its release does not end the first finger's tracking.
    EXPECT_EQ(log, (std::vector<std::string>{"down (lit)", "up in", "down (lit)", "down repeat (lit)", "up in"}));
}

}  // namespace
