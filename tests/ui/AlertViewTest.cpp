/*
 * Checks an alert's button numbering, its delegate calls, its text field and keyboard focus, its
 * lifetime and when it refuses to show. Unlike a sheet, which is given a host view, an alert finds
 * its place through the key window, so the fixture makes its window key before each test. Most of
 * the tests use the rename alert, with Cancel at 0 and Save at 1. The delegate logs its calls, and
 * a tap is followed by finishing the animations to reach the last of them.
 */
#include "UiTest.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/ExpectedFile.h"

using namespace ui;

namespace {

// Logs each call with the index, the title the alert gives for it and the cancel index; `field`, when
// set, is read as the alert's delegate reads its text field.
class Asker : public AlertViewDelegate {
public:
    explicit Asker(std::vector<std::string>& log) : log_(log) {}
    void clickedButtonAtIndex(AlertView& alert, int index) override {
        note("clicked", alert, index);
        // Read inside the click callback, which proves that the typed text is still there when the
        // delegate needs it. Without a field nothing extra is logged.
        if (auto f = field.lock()) log_.push_back("field [" + f->text() + "]");
    }
    void willDismissWithButtonIndex(AlertView& alert, int index) override { note("willDismiss", alert, index); }
    void didDismissWithButtonIndex(AlertView& alert, int index) override { note("didDismiss", alert, index); }
    // Weak, so that the delegate does not keep the field alive.
    std::weak_ptr<TextField> field;

private:
    void note(const std::string& what, AlertView& alert, int index) {
        log_.push_back(what + " " + std::to_string(index) + " " + alert.buttonTitleAtIndex(index) + " cancel " +
                       std::to_string(alert.cancelButtonIndex()));
    }
    std::vector<std::string>& log_;
};

// The line breaks at the end are needed: they make the alert tall enough for a field between the
// text and the buttons.
const char* const kRenameMessage = "Please Enter The New File Name\n with an Extension\n\n";

class Alerts : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    std::shared_ptr<Asker> asker = std::make_shared<Asker>(log);
    // Takes the window, so it must stay declared after it.
    TestDriver driver{window, 1};

    void SetUp() override {
        UiTest::SetUp();
        // An alert shown without a key window stays invisible, so the tests depend on this call.
        window->makeKeyAndVisible();
    }
    std::shared_ptr<AlertView> renameAlert() {
        return AlertView::create("Rename", kRenameMessage, asker, "Cancel", {"Save"});
    }
    // The rename alert as the downloads screen makes it: its field laid over the message's blank lines.
    std::shared_ptr<TextField> addField(AlertView& alert) {
        // Covers 93 to 118 vertically in the alert's own coordinates; the layout test checks that
        // the buttons start below that.
        auto field = TextField::create({12, 93, 260, 25});
        field->setBackgroundColor(Color::whiteColor());
        alert.addSubview(field);
        // Asked for before the alert is in a window, so it cannot take effect yet; the alert has
        // to honour it when it is shown.
        field->becomeFirstResponder();
        return field;
    }
    void tapButton(const AlertView& alert, int index) {
        // The buttons need their final bounds before the middle of one is worked out.
        View::flushPendingLayouts();
        auto button = alert.buttonAtIndex(index);
        ASSERT_NE(button, nullptr);
        driver.tap(button.get(), {button->bounds().midX(), button->bounds().midY()});
    }
};

}  // namespace

TEST_F(Alerts, NumbersTheCancelButtonFirst) {
    using Titles = std::vector<std::string>;
    struct Case {
        std::optional<std::string> cancel;
        Titles others, order;
        int cancelIndex, firstOtherIndex;
    };
    // The cancel button comes first here, whereas a sheet puts it last. With Cancel and Save the
    // first other index is 1; without a cancel button it is 0, and without others it is -1.
    const std::vector<Case> cases = {
        {"Cancel", {"Save"}, {"Cancel", "Save"}, 0, 1},
        {"Cancel", {}, {"Cancel"}, 0, -1},
        {std::nullopt, {"OK", "Later"}, {"OK", "Later"}, -1, 0},
        {"No", {"A", "B"}, {"No", "A", "B"}, 0, 1},
    };
    for (const auto& c : cases) {
        auto alert = AlertView::create("Rename", std::nullopt, asker, c.cancel, c.others);
        Titles order;
        for (int i = 0; i < alert->numberOfButtons(); ++i) order.push_back(alert->buttonTitleAtIndex(i));
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(alert->firstOtherButtonIndex(), c.firstOtherIndex);
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->numberOfButtons()), "");
    }
}

TEST_F(Alerts, ATappedButtonTellsTheDelegateThenTheAlertLeavesTheWindow) {
    for (int index = 0; index < 2; ++index) {
        log.clear();
        auto alert = renameAlert();
        alert->show();
        driver.finishAnimations();
        ASSERT_TRUE(alert->isVisible());
        // The alert does not sit in the window directly but in a view that fills it. The pointer
        // is kept so that its removal can be checked after the dismissal.
        auto backdrop = alert->superview();
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(backdrop->superview(), window);
        EXPECT_EQ(backdrop->frame(), window->bounds());
        EXPECT_EQ(alert->frame().width(), AlertView::kWidth);
        EXPECT_FLOAT_EQ(alert->frame().midX(), window->bounds().midX());
        tapButton(*alert, index);
        std::string title = alert->buttonTitleAtIndex(index);
        std::string i = std::to_string(index);
        // The whole log is compared while the alert is still fading, so a didDismiss sent too
        // early would fail here.
        EXPECT_EQ(log, (std::vector<std::string>{"clicked " + i + " " + title + " cancel 0",
                                                 "willDismiss " + i + " " + title + " cancel 0"}));
        driver.finishAnimations();
        EXPECT_EQ(log.back(), "didDismiss " + i + " " + title + " cancel 0");
        EXPECT_EQ(backdrop->superview(), nullptr);
        EXPECT_FALSE(alert->isVisible());
    }
}

TEST_F(Alerts, ItsTextFieldHasTheKeyboardWhileItShowsAndTheDelegateReadsIt) {
    auto alert = renameAlert();
    auto field = addField(*alert);
    asker->field = field;
    EXPECT_FALSE(field->isFirstResponder());  // not in a window yet
    alert->show();
    EXPECT_TRUE(field->isFirstResponder());
    driver.finishAnimations();
    window->handleText("clip.mp4");
    // Removes the 4 of "clip.mp4"; the v that follows makes "clip.mpv", so both typing and
    // deleting must have reached the field.
    window->handleKey(Key::Backspace);
    window->handleText("v");
    tapButton(*alert, 1);
    // The click is logged before the field's text because the delegate notes the call first and
    // reads the field after it.
    EXPECT_EQ(log[0], "clicked 1 Save cancel 0");
    EXPECT_EQ(log[1], "field [clip.mpv]");
    // The keyboard goes with the tap, before the alert has faded out.
    EXPECT_EQ(window->firstResponder(), nullptr);
    // With no first responder the typed text has nowhere to go, so the field must stay as it was.
    window->handleText("x");
    EXPECT_EQ(field->text(), "clip.mpv");
}

TEST_F(Alerts, TheMessagesBlankLinesLeaveRoomForTheFieldAboveTheButtons) {
    auto alert = renameAlert();
    auto field = addField(*alert);
    alert->show();
    driver.finishAnimations();
    View::flushPendingLayouts();
    for (int i = 0; i < alert->numberOfButtons(); ++i) {
        // Both frames are in the alert's coordinates and can be compared directly. The index is
        // printed on failure to tell which button overlaps.
        EXPECT_GE(alert->buttonAtIndex(i)->frame().minY(), field->frame().maxY()) << i;
        EXPECT_LE(alert->buttonAtIndex(i)->frame().maxY(), alert->bounds().maxY()) << i;
    }
    // What the user sees: the field over the empty lines, Cancel and Save side by side.
    window->setBackgroundColor(Color::whiteColor());
    EXPECT_TRUE(ExpectedFile(std::filesystem::path(TOVIX_TEST_FIXTURES) / "rename-alert@1x.png").matchesFrame(driver));
}

TEST_F(Alerts, StaysAliveWhileShownAndOutlivesItsDelegate) {
    std::weak_ptr<AlertView> weak;
    {
        auto alert = renameAlert();
        alert->show();
        // From the end of this scope only the showing alert can keep itself alive, since the test
        // is left with a weak pointer.
        weak = alert;
    }
    driver.finishAnimations();
    auto alert = weak.lock();
    ASSERT_NE(alert, nullptr);
    // Releases the fixture's delegate while the alert is up. The tap must still dismiss the alert,
    // with nobody left to log it.
    asker.reset();
    tapButton(*alert, 0);
    driver.finishAnimations();
    EXPECT_TRUE(log.empty());
    // The locked pointer would otherwise keep the alert from expiring.
    alert.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(Alerts, IsRefusedWithoutAKeyWindowOrWhileShown) {
    auto alert = renameAlert();
    alert->show();
    // A second show must not add another backdrop, hence the single subview below.
    alert->show();
    EXPECT_EQ(window->subviews().size(), 1u);
    // Without animation both dismiss calls arrive before this returns. No click is logged, because
    // no button was tapped.
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(log, (std::vector<std::string>{"willDismiss 0 Cancel cancel 0", "didDismiss 0 Cancel cancel 0"}));
    EXPECT_TRUE(window->subviews().empty());

    // With the key window taken away, show has nowhere to put the alert and must leave it without
    // a superview.
    Application::sharedApplication()->setKeyWindow({});
    auto orphan = renameAlert();
    orphan->show();
    EXPECT_FALSE(orphan->isVisible());
    EXPECT_EQ(orphan->superview(), nullptr);
}
