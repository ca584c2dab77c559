/*
 * Checks a segmented control built from two images: its size, which segment a point falls in,
 * selection by touch and the storage of appearance images. The fixture sends touches to the window
 * rather than calling the control, and a ValueChanged action counts the reports. Comparing that
 * count with the selected index tells a change made by touch from one made in code.
 */
#include "ControlTestSupport.h"
#include "UiTest.h"

#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"

#include <memory>

namespace {

using controltest::solid;

class SegmentedControlTest : public UiTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::SegmentedControl> control =
        ui::SegmentedControl::create({solid(20, 20, controltest::kRed), solid(30, 16, controltest::kBlue)});
    int changes = 0;

    void SetUp() override {
        UiTest::SetUp();
        window->addSubview(control);
        window->makeKeyAndVisible();
        control->addTarget({}, [this](ui::Control&) { ++changes; }, ui::ControlEvent::ValueChanged);
    }
    // Touch down only: the selection follows the beginning of a touch.
    void touchDown(int segment) {
        // The segment's rectangle is in the control's coordinates while the touch goes to the
        // window, so the centre is converted first.
        const ui::Rect r = control->rectForSegment(segment);
        window->handleTouch(1, ui::TouchPhase::Began, control->convertPointTo({r.midX(), r.midY()}, nullptr));
    }
    // The place of the lift does not matter, because the selection was already made when the touch
    // began.
    void lift() { window->handleTouch(1, ui::TouchPhase::Ended, {0, 0}); }
};

TEST_F(SegmentedControlTest, SizedByItsWidestImageAndStyle) {
    // The widest image, 30, plus 20 sets the width of both segments, so the narrower one gets 50
    // as well. The Bar style changes only the height.
    EXPECT_EQ(control->frame().size, (ui::Size{2 * (30 + 20), 44}));
    control->setSegmentedControlStyle(ui::SegmentedControl::Style::Bar);
    EXPECT_EQ(control->frame().size, (ui::Size{100, 30}));
    EXPECT_EQ(control->rectForSegment(1), ui::Rect(50, 0, 50, 30));
    // A segment includes its left edge but not its right: x 49 is in the first, 50 starts the
    // second, and 100 is past the end and gives -1.
    EXPECT_EQ(control->segmentAtPoint({49, 5}), 0);
    EXPECT_EQ(control->segmentAtPoint({50, 5}), 1);
    EXPECT_EQ(control->segmentAtPoint({100, 5}), -1);
}

TEST_F(SegmentedControlTest, ATouchSelectsAtOnceAndReportsOnlyAChange) {
    touchDown(1);
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 1);
    lift();
    touchDown(1);
    lift();
    EXPECT_EQ(changes, 1);
    touchDown(0);
    lift();
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    EXPECT_EQ(changes, 2);
    // Set from code: no report; anything outside the segments is none.
    control->setSelectedSegmentIndex(5);
    EXPECT_EQ(control->selectedSegmentIndex(), -1);
    EXPECT_EQ(changes, 2);
    control->setEnabled(false);
    touchDown(1);
    EXPECT_EQ(control->selectedSegmentIndex(), -1);
}

TEST_F(SegmentedControlTest, AppearanceImagesAreKeptPerStateAndMetrics) {
    auto image = solid(4, 4, controltest::kWhite);
    control->setBackgroundImage(image, ui::ControlState::Normal, ui::BarMetrics::Default);
    control->setDividerImage(image, ui::ControlState::Normal, ui::ControlState::Selected, ui::BarMetrics::Default);
    EXPECT_EQ(control->backgroundImage(ui::ControlState::Normal, ui::BarMetrics::Default), image);
    // A lookup does not fall back to another state or other metrics: an image set for one
    // combination is absent from the rest. A divider is found by the pair of states at its two
    // sides.
    EXPECT_FALSE(control->backgroundImage(ui::ControlState::Normal, ui::BarMetrics::LandscapePhone));
    EXPECT_FALSE(control->backgroundImage(ui::ControlState::Selected, ui::BarMetrics::Default));
    EXPECT_EQ(control->dividerImage(ui::ControlState::Normal, ui::ControlState::Selected, ui::BarMetrics::Default), image);
    EXPECT_FALSE(control->dividerImage(ui::ControlState::Normal, ui::ControlState::Normal, ui::BarMetrics::Default));
}

}  // namespace
