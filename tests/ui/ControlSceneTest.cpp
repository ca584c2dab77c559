/*
 * Builds one catalogue tile out of real controls, draws it offscreen and checks it by its pixels,
 * then taps its star through the window's touch handling. The fixture measures the caption and
 * places the row below it from the result, so the tests compute their sample points from the same
 * values. Each render flushes layout first and therefore shows the state left by the latest touch.
 */
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include "tests/ui/ControlTestSupport.h"
#include "tests/ui/TestImages.h"

#include <cmath>

using namespace ui;
using namespace controltest;

namespace {

// Two different opaque colours, so one pixel tells which of the star's images was drawn.
constexpr std::uint32_t kStar = opaque(0xffcc00), kStarSelected = opaque(0xff6600);

// A tile as the catalogue grid shows one at 148 points: rounded thumbnail, caption, view count, star.
class TileScene : public UiTest {
protected:
    // The card sits at the window's origin, so points in the card are also points in the window,
    // for touches and pixels alike.
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 160, 240));
    std::shared_ptr<View> card = View::create({0, 0, 148, 200});
    std::shared_ptr<ImageView> thumbnail = ImageView::create();
    std::shared_ptr<Label> caption = Label::create(), views = Label::create();
    std::shared_ptr<Button> star = Button::create();
    Font ten = Font::named("HelveticaNeue", 10);
    // Size of the wrapped caption text alone, without the 8 points its frame adds.
    Size captionSize;
    float attributes = 0;  // top of the star's row

    void SetUp() override {
        UiTest::SetUp();
        card->setBackgroundColor(Color::whiteColor());
        thumbnail->setClipsToBounds(true);
        thumbnail->layer().setCornerRadius(3);
        thumbnail->setImage(solid(16, 14, kBlue));
        for (auto& label : {caption, views}) {
            label->setFont(ten);
            label->setNumberOfLines(0);
            label->setBackgroundColor(Color::clear());
        }
        views->setTextColor(Color::white(0.67f));
        star->setClipsToBounds(true);
        star->setImage(solid(25, 25, kStar), ControlState::Normal);
        star->setImage(solid(25, 25, kStarSelected), ControlState::Selected);
        star->setTag(1234);
        // Flips the selection on release inside the star, so pressing alone leaves it as it was.
        star->addTarget({}, [](Control& c) { c.setSelected(!c.isSelected()); }, ControlEvent::TouchUpInside);
        // The list's type is spelled out because the views have different classes, from which no
        // common element type could be deduced.
        for (auto view : std::initializer_list<std::shared_ptr<View>>{thumbnail, caption, views, star})
            card->addSubview(view);
        window->addSubview(card);

        caption->setText("Sunset over the harbour, filmed from the lighthouse at dusk");
        views->setText("1234");
        thumbnail->setFrame({0, 0, 148, 129});
        // Wraps at 140 points, the card's 148 less 4 on each side, with no limit on height or
        // lines.
        captionSize = ten.measure(caption->text(), {140, Font::unbounded}, caption->lineBreakMode(), 0);
        caption->setFrame({4, 129, captionSize.width, captionSize.height + 8});
        // Bottom of the caption's frame plus a gap of 2. A caption 24 high would put the star at
        // 163 and the count at 170.5.
        attributes = 129 + captionSize.height + 8 + 2;
        star->setFrame({0, attributes, 25, 25});
        views->setFrame({28, attributes + 7.5f, 59, 12});
    }

    // Scale is pixels per point. The ground is filled with white because the ink checks look for
    // pixels that differ from it.
    std::unique_ptr<GraphicsContext> render(float scale) {
        View::flushPendingLayouts();
        auto gc = std::make_unique<GraphicsContext>(Size{160, 240}, scale);
        gc->fill({0, 0, 160, 240}, Color::whiteColor());
        drawTree(*gc, *window);
        return gc;
    }
};

TEST_F(TileScene, DrawsThumbnailCaptionCountAndStarInPlace) {
    // A caption of one line would pass the checks below without testing the wrapping.
    ASSERT_GE(captionSize.height, 2 * ten.lineHeight());  // the caption wraps
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        auto gc = render(scale);
        // Takes points and reads pixels: (74, 64) at scale 2 reads pixel (148, 128).
        auto at = [&](float x, float y) { return gc->pixel(int(x * scale), int(y * scale)); };
        EXPECT_EQ(at(74, 64), kBlue);
        EXPECT_NE(at(0, 0), kBlue);  // the rounded corner is cut
        EXPECT_EQ(at(3, 3), kBlue);
        // The caption's ink sits in its frame, its block centred in the 8 spare points.
        Box ink = inkBox(*gc, kWhite, {4 * scale, 129 * scale, 144 * scale, (captionSize.height + 8) * scale});
        ASSERT_FALSE(ink.empty());
        // The frame starts at 129 and half of the 8 spare points lies above the text, giving 133.
        // Rounding outwards allows for partly covered pixels.
        EXPECT_GE(ink.minY, std::floor(133 * scale));
        EXPECT_LE(ink.maxY, std::ceil((133 + captionSize.height) * scale));
        EXPECT_LE(ink.maxX, std::ceil((4 + captionSize.width) * scale));
        // The view count is light grey, the star yellow.
        Box count = inkBox(*gc, kWhite, {28 * scale, (attributes + 7.5f) * scale, 59 * scale, 12 * scale});
        ASSERT_FALSE(count.empty());
        // Near the middle of the 25 point star, well away from its edges.
        EXPECT_EQ(at(12, attributes + 12), kStar);
    }
}

TEST_F(TileScene, TappingTheStarTogglesItsImage) {
    window->handleTouch(1, TouchPhase::Began, {12, attributes + 12});
    EXPECT_LT(testimages::green(render(1)->pixel(12, int(attributes + 12))), 0xcc);  // pressed: darker
    window->handleTouch(1, TouchPhase::Ended, {12, attributes + 12});
    // The release ran the star's handler and ended the press, so the selected image is drawn in
    // its exact colour, no longer darkened.
    EXPECT_TRUE(star->isSelected());
    EXPECT_EQ(render(1)->pixel(12, int(attributes + 12)), kStarSelected);
    // A tap on the thumbnail goes to the card (the image view takes no touches), not to the star.
    EXPECT_EQ(window->hitTest({74, 64}).get(), card.get());
    // A second tap under another touch number takes the star back to its first image.
    window->handleTouch(2, TouchPhase::Began, {12, attributes + 12});
    window->handleTouch(2, TouchPhase::Ended, {12, attributes + 12});
    EXPECT_FALSE(star->isSelected());
    EXPECT_EQ(render(1)->pixel(12, int(attributes + 12)), kStar);
    // The search starts at the window and finds the star inside the card by its tag.
    EXPECT_EQ(window->viewWithTag(1234).get(), star.get());
}

}  // namespace
