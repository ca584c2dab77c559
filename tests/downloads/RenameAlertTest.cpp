/*
 * Checks the rename prompt from both ends: show() puts up an alert with a text field placed inside
 * it, and asksToSave() decides from an alert and a button index whether the rename should go
 * ahead. The first test needs a window and a clock, the second only alerts that are never shown.
 */
#include "downloads/RenameAlert.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

namespace {

// Ignores the click; the test needs a delegate only to see that show() passes it to the alert.
class NoOne : public ui::AlertViewDelegate {
public:
    void clickedButtonAtIndex(ui::AlertView&, int) override {}
};

}  // namespace

TEST(RenameAlert, ShowsItsEmptyFieldWithTheKeyboardOverTheMessage) {
    FreshProcess::useManualClock();
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto delegate = std::make_shared<NoOne>();
    auto shown = RenameAlert::show(delegate);
    // Brings the alert's appearance to its end before its state is read.
    ui::View::finishAllAnimations();
    ASSERT_TRUE(shown.alert->isVisible());
    EXPECT_EQ(shown.alert->title(), "Rename");
    EXPECT_EQ(shown.alert->message(), "Please Enter The New File Name\n with an Extension\n\n");
    EXPECT_EQ(shown.alert->delegate(), delegate);
    EXPECT_EQ(shown.alert->buttonTitleAtIndex(shown.alert->cancelButtonIndex()), "Cancel");
    EXPECT_EQ(shown.alert->buttonTitleAtIndex(1), "Save");
    EXPECT_EQ(shown.textField->superview(), shown.alert);
    EXPECT_EQ(shown.textField->frame(), ui::Rect(12, 93, 260, 25));
    EXPECT_EQ(shown.textField->text(), "");
    EXPECT_EQ(shown.textField->backgroundColor(), ui::Color::whiteColor());
    EXPECT_TRUE(shown.textField->isFirstResponder());
    // Takes the alert down without animation, so it is not left showing when the test ends.
    shown.alert->dismissWithClickedButtonIndex(0, false);
}

TEST(RenameAlert, OnlySaveAsksForTheMove) {
    auto alert = ui::AlertView::create("Rename", std::nullopt, {}, "Cancel", {"Save"});
    // Here "Save" is the cancel button at index 0 and "Other" is at index 1. Both answers are no,
    // so neither the title "Save" nor index 1 is enough by itself.
    auto saveAsCancel = ui::AlertView::create("Rename", std::nullopt, {}, "Save", {"Other"});
    struct Case {
        const ui::AlertView& alert;
        int index;
        bool asks;
    };
    // Index 2 is past the last button of a two-button alert and must simply answer no.
    const Case cases[] = {
        {*alert, 1, true}, {*alert, 0, false}, {*alert, 2, false}, {*saveAsCancel, 0, false}, {*saveAsCancel, 1, false},
    };
    for (const auto& c : cases) EXPECT_EQ(RenameAlert::asksToSave(c.alert, c.index), c.asks) << c.index;
}
