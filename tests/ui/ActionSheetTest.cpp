/*
 * Checks how an action sheet numbers its buttons, what it tells its delegate, how long it lives
 * and how it looks. The tests create a sheet, show it in a host view inside a 320 by 480 window
 * and tap its buttons through a driver that also runs the animations out. The delegate writes into
 * the log that the tests compare, so one string covers the call, the index and the title. Before a
 * tap, the show animation is finished and pending layout flushed, because the tap point comes from
 * the button's laid out bounds.
 */
#include "UiTest.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/ExpectedFile.h"

using namespace ui;

namespace {

// Logs each call with the index and the title the sheet gives for it.
class Chooser : public ActionSheetDelegate {
public:
    explicit Chooser(std::vector<std::string>& log) : log_(log) {}
    void clickedButtonAtIndex(ActionSheet& sheet, int index) override { note("clicked", sheet, index); }
    void willDismissWithButtonIndex(ActionSheet& sheet, int index) override { note("willDismiss", sheet, index); }
    void didDismissWithButtonIndex(ActionSheet& sheet, int index) override { note("didDismiss", sheet, index); }

private:
    // The title is asked for during the callback, so the sheet must still know its buttons while
    // it is being dismissed.
    void note(const std::string& what, ActionSheet& sheet, int index) {
        log_.push_back(what + " " + std::to_string(index) + " " + sheet.buttonTitleAtIndex(index));
    }
    // Refers to the fixture's log, which can therefore still be read after the delegate is gone.
    std::vector<std::string>& log_;
};

class Sheet : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    // Starts 20 points down so that its frame and its bounds differ; a sheet placed by the host's
    // frame would fail the comparison with the bounds.
    std::shared_ptr<View> host = View::create(Rect(0, 20, 320, 460));
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>(log);
    // Takes the window, so it must stay declared after it: members are initialised in declaration
    // order.
    TestDriver driver{window, 1};

    void SetUp() override {
        UiTest::SetUp();
        window->addSubview(host);
    }
    // The assertion leaves only this helper, so after a missing button the calling test is marked
    // as failed but runs on.
    void tapButton(const ActionSheet& sheet, int index) {
        auto button = sheet.buttonAtIndex(index);
        ASSERT_NE(button, nullptr);
        driver.tap(button.get(), {button->bounds().midX(), button->bounds().midY()});
    }
};

}  // namespace

TEST_F(Sheet, NumbersTheDestructiveButtonFirstAndTheCancelButtonLast) {
    using Titles = std::vector<std::string>;
    struct Case {
        std::optional<std::string> cancel, destructive;
        Titles others, order;
        int cancelIndex, destructiveIndex;
    };
    // The expected order is destructive, others, cancel, with -1 for a button that was not given.
    // In the third row Delete is 0, Share is 1 and Cancel is 2.
    const std::vector<Case> cases = {
        {"Cancel", std::nullopt, {"Unzip"}, {"Unzip", "Cancel"}, 1, -1},
        {"Cancel", std::nullopt, {"Play on iPhone", "Save to Photo Library", "Rename"},
         {"Play on iPhone", "Save to Photo Library", "Rename", "Cancel"}, 3, -1},
        {"Cancel", "Delete", {"Share"}, {"Delete", "Share", "Cancel"}, 2, 0},
        {std::nullopt, "Delete", {}, {"Delete"}, -1, 0},
        {std::nullopt, std::nullopt, {"A", "B"}, {"A", "B"}, -1, -1},
    };
    for (const auto& c : cases) {
        auto sheet = ActionSheet::create("Options", chooser, c.cancel, c.destructive, c.others);
        Titles order;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) order.push_back(sheet->buttonTitleAtIndex(i));
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
        // One past the last index and -1 both give an empty title instead of failing.
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->numberOfButtons()), "");
        EXPECT_EQ(sheet->buttonTitleAtIndex(-1), "");
    }
}

TEST_F(Sheet, ATappedButtonTellsTheDelegateItsIndexThenTheSheetLeaves) {
    for (int index = 0; index < 4; ++index) {
        // The log is shared by the rounds, and the comparison below takes it whole.
        log.clear();
        auto sheet = ActionSheet::create("Options", chooser, "Cancel", std::nullopt,
                                         {"Play on iPhone", "Save to Photo Library", "Rename"});
        sheet->setActionSheetStyle(ActionSheet::Style::BlackTranslucent);
        sheet->showInView(host);
        driver.finishAnimations();
        ASSERT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->superview(), host);
        EXPECT_EQ(sheet->frame(), host->bounds());
        View::flushPendingLayouts();
        tapButton(*sheet, index);
        std::string title = sheet->buttonTitleAtIndex(index);
        std::string i = std::to_string(index);
        // Comparing the whole log also proves that didDismiss has not been sent yet; it comes only
        // once the animation has run out.
        EXPECT_EQ(log, (std::vector<std::string>{"clicked " + i + " " + title, "willDismiss " + i + " " + title}));
        EXPECT_EQ(sheet->superview(), host);  // on its way out
        driver.finishAnimations();
        EXPECT_EQ(log.back(), "didDismiss " + i + " " + title);
        EXPECT_EQ(sheet->superview(), nullptr);
        EXPECT_FALSE(sheet->isVisible());
    }
}

TEST_F(Sheet, StaysAliveWhileShownAndOutlivesItsDelegate) {
    std::weak_ptr<ActionSheet> weak;
    {
        auto sheet = ActionSheet::create(std::nullopt, chooser, "Cancel", std::nullopt, {"Unzip"});
        sheet->showInView(host);
        // After this scope the test holds no strong reference, so the sheet survives only if
        // showing it keeps it alive.
        weak = sheet;
    }
    driver.finishAnimations();
    View::flushPendingLayouts();
    auto sheet = weak.lock();
    ASSERT_NE(sheet, nullptr);
    // Drops the fixture's reference. If the sheet owned its delegate, the tap below would still be
    // logged.
    chooser.reset();
    tapButton(*sheet, 0);
    driver.finishAnimations();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(sheet->superview(), nullptr);
    // The locked pointer is itself an owner, so it has to go before the weak one can expire.
    sheet.reset();
    EXPECT_TRUE(weak.expired());
}

// The panel of buttons at the bottom of the dimmed view, the cancel button apart.
TEST_F(Sheet, LooksLikeThePlatformsBlackTranslucentSheet) {
    // The sheet is translucent, so what lies behind it is part of the compared picture and has to
    // be fixed.
    window->setBackgroundColor(Color::whiteColor());
    host->setBackgroundColor(Color::whiteColor());
    auto sheet = ActionSheet::create("Options", chooser, "Cancel", std::nullopt,
                                     {"Play on iPhone", "Save to Photo Library", "Rename"});
    sheet->setActionSheetStyle(ActionSheet::Style::BlackTranslucent);
    sheet->showInView(host);
    driver.finishAnimations();
    View::flushPendingLayouts();
    EXPECT_TRUE(ExpectedFile(std::filesystem::path(TOVIX_TEST_FIXTURES) / "action-sheet@1x.png").matchesFrame(driver));
}
