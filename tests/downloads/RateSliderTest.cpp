/*
 * Checks the slider that RateSlider lays out for an overlay, and the search for overlays that
 * still need one. make() takes its geometry from the overlay but leaves the adding to the caller;
 * once the slider is added, the search passes that overlay over.
 */
#include "downloads/RateSlider.h"

#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

TEST(RateSlider, SitsLowInTheOverlayAtOneWithItsLabel) {
    auto overlay = ui::View::create({0, 0, 480, 320});
    auto slider = RateSlider::make(*overlay);
    // The width is 480 less 20 at either side, and the top is at 70% of the height: 0.7 x 320 =
    // 224.
    EXPECT_EQ(slider->frame(), ui::Rect(20, 0.7f * 320, 440, 20));
    EXPECT_FLOAT_EQ(slider->minimumValue(), 0.5f);
    EXPECT_FLOAT_EQ(slider->maximumValue(), 2.0f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_FALSE(slider->isContinuous());
    EXPECT_EQ(slider->tag(), 18976);
    EXPECT_EQ(slider->autoresizingMask(), ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    auto label = std::dynamic_pointer_cast<ui::Label>(slider->viewWithTag(12345));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->frame(), ui::Rect(0, -15, 80, 15));
    EXPECT_EQ(label->text(), "1.00x");
    EXPECT_EQ(label->textColor(), ui::Color::whiteColor());
    EXPECT_TRUE(label->backgroundColor().isClear());
    EXPECT_EQ(slider->superview(), nullptr);

    for (auto [value, text] : {std::pair{2.0f, "2.00x"}, {0.5f, "0.50x"}, {1.5f, "1.50x"}}) {
        slider->setValue(value);
        // Rewrites the label from the slider's value with two decimals, so 1.5 reads "1.50x".
        RateSlider::showValue(*slider);
        EXPECT_EQ(label->text(), text);
    }
}

TEST(RateSlider, FindsTheOverlaysThreeLevelsDownThatHaveNoSliderYet) {
    auto root = ui::View::create({0, 0, 320, 480});
    auto level1 = ui::View::create(), level2 = ui::View::create();
    root->addSubview(level1);
    level1->addSubview(level2);
    auto overlay = ui::View::create({0, 0, 320, 480});
    overlay->setTag(1003);
    auto plain = ui::View::create();
    auto served = ui::View::create();
    served->setTag(1003);
    served->addSubview(RateSlider::make(*served));
    level2->addSubview(plain);
    level2->addSubview(overlay);
    level2->addSubview(served);
    // Carries the right tag but sits four levels below root, under overlay; tooHigh sits two
    // levels below. The search takes neither.
    auto tooDeep = ui::View::create();
    tooDeep->setTag(1003);
    overlay->addSubview(tooDeep);
    auto tooHigh = ui::View::create();
    tooHigh->setTag(1003);
    level1->addSubview(tooHigh);

    // Of the views at level three, plain lacks the tag and served already has its slider, which
    // leaves overlay alone.
    EXPECT_EQ(RateSlider::overlaysWithoutSlider(*root), std::vector<std::shared_ptr<ui::View>>{overlay});
    overlay->addSubview(RateSlider::make(*overlay));
    EXPECT_TRUE(RateSlider::overlaysWithoutSlider(*root).empty());
}
