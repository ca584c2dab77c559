/*
 * Checks a slider's range, its reports while the thumb is dragged and where the thumb is placed.
 * The fixture sets a range of 0.5 to 2.0 and logs each ValueChanged as text with two decimals, so
 * an empty log means that nothing was reported. Drags start from the thumb's current rectangle,
 * which follows the value, so a test sets the value before it works out the touch points.
 */
#include "UiTest.h"

#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include <cstdio>

using namespace ui;

namespace {

// Has no content; an instance is passed as the target when the action is registered, and the
// fixture holds on to it.
struct Owner {};

// The playback-rate slider's shape: 0.5 to 2.0, starting at 1.0.
class Sliders : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    std::shared_ptr<Slider> slider = Slider::create({20, 300, 280, 20});
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    TestDriver driver{window, 1};

    void SetUp() override {
        UiTest::SetUp();
        // The range is in place before the value is set, because setting a value clamps it to the
        // range.
        slider->setMaximumValue(2.0f);
        slider->setMinimumValue(0.5f);
        slider->setValue(1.0f);
        window->addSubview(slider);
        slider->addTarget(owner, [this](Control& c) {
            char text[16];
            std::snprintf(text, sizeof text, "%.2f", double(static_cast<Slider&>(c).value()));
            log.push_back(text);
        }, ControlEvent::ValueChanged);
    }
    Point thumbCentre() const { return {slider->thumbRect().midX(), slider->thumbRect().midY()}; }
    // Drags the thumb by `dx` points in steps, then lets it go.
    void dragThumb(float dx) {
        // Builds five points for four moves: with dx 80 the offsets are 0, 20, 40, 60 and 80. The
        // first only takes hold of the thumb, so a continuous slider reports four times.
        Point from = thumbCentre();
        std::vector<Point> path;
        for (int step = 0; step <= 4; ++step) path.push_back({from.x + dx * float(step) / 4, from.y});
        driver.drag(slider.get(), path);
    }
};

}  // namespace

TEST_F(Sliders, KeepsTheValueInsideTheRange) {
    struct Case {
        float set, kept;
    };
    for (Case c : {Case{1.5f, 1.5f}, Case{3.0f, 2.0f}, Case{0.1f, 0.5f}, Case{-1.0f, 0.5f}}) {
        slider->setValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.kept) << c.set;
    }
    slider->setValue(1.8f);
    // Moving a limit drags the rest along. A maximum of 1.2 pulls the value down from 1.8; a
    // minimum of 1.5, above that maximum, then lifts both the maximum and the value to 1.5.
    slider->setMaximumValue(1.2f);
    EXPECT_FLOAT_EQ(slider->value(), 1.2f);
    slider->setMinimumValue(1.5f);
    EXPECT_FLOAT_EQ(slider->maximumValue(), 1.5f);
    EXPECT_FLOAT_EQ(slider->value(), 1.5f);
    EXPECT_TRUE(log.empty());  // setting the value sends nothing
}

TEST_F(Sliders, ANonContinuousSliderReportsOnlyWhenTheThumbIsLetGo) {
    slider->setContinuous(false);
    struct Case {
        float dx;
        std::vector<std::string> reported;
    };
    const std::vector<Case> cases = {
        {400, {"2.00"}},   // past the right end
        {-400, {"0.50"}},  // past the left end
        {0, {}},           // let go where it was taken
    };
    for (const auto& c : cases) {
        log.clear();
        // Every case starts from 1.0, and the thumb's centre is read afterwards because the
        // previous case moved it. Setting the value reports nothing, so the log stays empty.
        slider->setValue(1.0f);
        Point from = thumbCentre();
        Point to{from.x + c.dx, from.y};
        window->handleTouch(1, TouchPhase::Began, slider->convertPointTo(from, nullptr));
        window->handleTouch(1, TouchPhase::Moved, slider->convertPointTo({from.x + c.dx / 2, from.y}, nullptr));
        window->handleTouch(1, TouchPhase::Moved, slider->convertPointTo(to, nullptr));
        EXPECT_TRUE(log.empty()) << c.dx;  // the thumb moves, nothing is reported
        // Letting go reports once, and only if the value changed. A dx of 400 is more than the
        // slider's width of 280, so the value stops at the limit.
        window->handleTouch(1, TouchPhase::Ended, slider->convertPointTo(to, nullptr));
        EXPECT_EQ(log, c.reported) << c.dx;
    }
}

TEST_F(Sliders, AContinuousSliderReportsEveryMoveAndTheTrackAloneDoesNothing) {
    dragThumb(80);
    EXPECT_EQ(log.size(), 4u);  // one per step that moved it
    EXPECT_GT(slider->value(), 1.0f);

    log.clear();
    float before = slider->value();
    // Whether the thumb is held is decided where the touch begins. The earlier drag left the thumb
    // to the right, so a touch at x 2 misses it, and the later moves change nothing.
    driver.drag(slider.get(), {{2, 10}, {60, 10}, {120, 10}});  // begins on the track far from the thumb
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(slider->value(), before);
}

TEST_F(Sliders, TheThumbFollowsTheValueAndALabelCanRideOnTheSlider) {
    slider->setValue(0.5f);
    // The thumb's edges, not its centre, meet the ends of the slider: its left edge is at 0 for
    // the minimum and its right edge at the full width for the maximum.
    EXPECT_FLOAT_EQ(slider->thumbRect().minX(), 0);
    slider->setValue(2.0f);
    EXPECT_FLOAT_EQ(slider->thumbRect().maxX(), slider->bounds().width());
    auto label = Label::create({0, -15, 80, 15});
    label->setTag(12345);
    slider->addSubview(label);
    EXPECT_EQ(slider->subviews().size(), 1u);  // track and thumb are drawn, not views
    EXPECT_EQ(slider->viewWithTag(12345), label);
}
