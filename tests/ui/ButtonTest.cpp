/*
 * Checks which image, background, title and colour a button shows in each control state, then how
 * it lays those parts out and how it draws them when pressed or disabled. Values are set per state
 * and looked up through the button's current state. The tests compare the lookup with what the
 * image view and label really hold. Frames are read after pending layouts are flushed, and the
 * drawing test reads pixels from an offscreen context.
 */
#include "UiTest.h"

#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include "tests/ui/ControlTestSupport.h"
#include "tests/ui/TestImages.h"

#include <map>
#include <string>

using namespace ui;
using namespace controltest;

namespace {

using S = ControlState;
constexpr S kSelectedHighlighted = S::Selected | S::Highlighted;

// The 40 by 40 frame matters to the drawing test, which picks its sample points from it.
class Buttons : public UiTest {
protected:
    std::shared_ptr<Button> button = Button::create({0, 0, 40, 40});

    // Sets all three flags on every call, so nothing is left over from the state before. Normal
    // has none of the bits and gives an enabled, unselected, unhighlighted button.
    void setState(S state) {
        button->setEnabled(!any(state & S::Disabled));
        button->setSelected(any(state & S::Selected));
        button->setHighlighted(any(state & S::Highlighted));
    }
};

TEST_F(Buttons, StatesFallBackToNormalAsOnThePlatform) {
    // Images are told apart by pointer, not by colour, so each name needs an object of its own.
    std::map<std::string, std::shared_ptr<const Image>> images = {
        {"N", solid(2, 2, kRed)}, {"H", solid(2, 2, kBlue)}, {"S", solid(2, 2, kWhite)}, {"SH", solid(2, 2, 0)}};
    auto nameOf = [&](const std::shared_ptr<const Image>& image) -> std::string {
        for (auto& [name, i] : images)
            if (i == image) return name;
        // Stands for no image, and also for one that is not in the table.
        return "-";
    };
    struct Case {
        std::vector<std::pair<std::string, S>> set;
        // What normal, highlighted, selected, selected+highlighted and disabled show.
        std::string normal, highlighted, selected, selectedHighlighted, disabled;
    };
    // A state shows its own value or else the normal one, with no step between. With N and H set,
    // selected and highlighted together shows N, not H. The last row has no normal value, so every
    // state but highlighted comes out as "-".
    const Case cases[] = {
        {{{"N", S::Normal}}, "N", "N", "N", "N", "N"},
        // The favourite star: pressing a selected star shows the normal image (darkened).
        {{{"N", S::Normal}, {"S", S::Selected}}, "N", "N", "S", "N", "N"},
        {{{"N", S::Normal}, {"S", S::Selected}, {"SH", kSelectedHighlighted}}, "N", "N", "S", "SH", "N"},
        {{{"N", S::Normal}, {"H", S::Highlighted}}, "N", "H", "N", "N", "N"},
        {{{"H", S::Highlighted}}, "-", "H", "-", "-", "-"},
    };
    for (const Case& c : cases) {
        button = Button::create();
        std::string label;
        for (auto& [name, state] : c.set) {
            // One name serves as image, background and title, so a single expected string checks
            // three separate lookups.
            button->setImage(images[name], state);
            button->setBackgroundImage(images[name], state);
            button->setTitle(name, state);
            label += name + " ";
        }
        SCOPED_TRACE(label);
        const std::pair<S, std::string> expected[] = {{S::Normal, c.normal},
                                                      {S::Highlighted, c.highlighted},
                                                      {S::Selected, c.selected},
                                                      {kSelectedHighlighted, c.selectedHighlighted},
                                                      {S::Disabled, c.disabled}};
        for (auto& [state, name] : expected) {
            setState(state);
            // Makes sure the flags combined into the intended state before anything is looked up
            // for it.
            ASSERT_EQ(button->state(), state);
            EXPECT_EQ(nameOf(button->currentImage()), name) << unsigned(state);
            EXPECT_EQ(nameOf(button->currentBackgroundImage()), name) << unsigned(state);
            EXPECT_EQ(button->currentTitle().value_or("-"), name) << unsigned(state);
            // The parts show what the state looks up.
            EXPECT_EQ(nameOf(button->imageView()->image()), name) << unsigned(state);
            // A missing title is no value in the lookup but empty text in the label.
            EXPECT_EQ(button->titleLabel()->text(), name == "-" ? "" : name) << unsigned(state);
        }
    }
    // Clearing a state's value lets it fall back again.
    button = Button::create();
    button->setImage(images["N"], S::Normal);
    button->setImage(images["S"], S::Selected);
    button->setSelected(true);
    // Null removes the selected entry instead of storing an empty image, so the button, still
    // selected, shows the normal one.
    button->setImage(nullptr, S::Selected);
    EXPECT_EQ(button->currentImage(), images["N"]);
}

TEST_F(Buttons, TitleColoursFallBackAndDefaultToWhiteWithoutShadow) {
    EXPECT_EQ(button->currentTitleColor(), Color::whiteColor());
    EXPECT_TRUE(button->currentTitleShadowColor().isClear());
    button->setTitle("Cancel", S::Normal);
    button->setTitleColor(Color::blackColor(), S::Normal);
    button->setTitleColor(Color::blueColor(), S::Highlighted);
    button->setTitleShadowColor(Color::clear(), S::Normal);
    // Fetched once and kept: the later checks show that state changes recolour this same label.
    auto label = button->titleLabel();
    label->setFont(Font::named("HelveticaNeue-Bold", 12));
    EXPECT_EQ(label->textColor(), Color::blackColor());
    button->setHighlighted(true);
    EXPECT_EQ(label->textColor(), Color::blueColor());
    button->setSelected(true);  // selected and highlighted: nothing of its own, so normal
    EXPECT_EQ(label->textColor(), Color::blackColor());
    // The label is the button's, drawn on nothing, one line truncated in the middle.
    EXPECT_TRUE(label->backgroundColor().isClear());
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_EQ(label->lineBreakMode(), LineBreakMode::MiddleTruncation);
    EXPECT_EQ(label->superview().get(), button.get());
}

TEST_F(Buttons, TheBackButtonCentresItsImageOverItsStretchedBackground) {
    // 42 by 31 with a stretchable background and a 12 by 20 arrow, as the category screens make it.
    auto back = Button::create({0, 2, 42, 31});
    auto background = solid(20, 31, kBlue)->resizable({16, 14, 16, 4});
    back->setBackgroundImage(background, S::Normal);
    back->setImage(solid(12, 20, kWhite), S::Normal);
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    window->addSubview(back);
    View::flushPendingLayouts();
    ASSERT_EQ(back->subviews().size(), 2u);
    EXPECT_EQ(back->subviews()[0]->frame(), Rect(0, 0, 42, 31));  // the background, at the back
    EXPECT_EQ(back->subviews()[1].get(), back->imageView().get());
    // The arrow is centred and rounded down to whole points: (42 - 12) / 2 = 15 across, and (31 -
    // 20) / 2 = 5.5 becomes 5 down.
    EXPECT_EQ(back->imageView()->frame(), Rect(15, 5, 12, 20));
    EXPECT_EQ(back->imageRectForBounds(back->bounds()), Rect(15, 5, 12, 20));

    // Image and title lie side by side, centred together; insets narrow the room.
    back->setTitle("Back", S::Normal);
    // Measured apart from the button, so the frames expected below also fix the default title font
    // as bold system 15.
    Size title = Font::boldSystemFont(15).measure("Back");
    back->setFrame({0, 2, 80, 31});
    back->setContentEdgeInsets({0, 10, 0, 0});
    View::flushPendingLayouts();
    // The left inset of 10 leaves 70 of the 80 points for image and title together. A title 36
    // wide would give 10 + floor(22 / 2) = 21 for the image and 33 for the title.
    float left = 10 + std::floor((70 - 12 - title.width) / 2);
    EXPECT_EQ(back->imageView()->frame().x(), left);
    EXPECT_EQ(back->titleLabel()->frame(), Rect(left + 12, std::floor((31 - title.height) / 2), title.width,
                                                 title.height));
    EXPECT_EQ(back->subviews().back().get(), back->titleLabel().get());
    // Now only 80 - 40 = 40 points remain. The image keeps its 12 and the title has to make do
    // with 28.
    back->setContentEdgeInsets({0, 40, 0, 0});
    View::flushPendingLayouts();
    EXPECT_EQ(back->titleLabel()->frame().width(), 40 - 12);  // squeezed into what the image leaves

    // Without the insets, the fitted width is just the image and the title.
    back->setContentEdgeInsets({});
    back->sizeToFit();
    EXPECT_EQ(back->frame().size, (Size{12 + title.width, 31}));  // the background's height
    // The parts take no touches: the button does.
    EXPECT_EQ(window->hitTest({6, 18}).get(), back.get());
}

TEST_F(Buttons, WithoutImagesOfTheirOwnPressedButtonsDrawDarkerAndDisabledOnesLighter) {
    button->setImage(solid(10, 10, kRed), S::Normal);
    button->setBackgroundImage(solid(10, 10, kBlue), S::Normal);
    // Lays out and draws the button afresh after each change. The 10 by 10 image is centred and
    // covers 15 to 25, so (20, 20) lies in it and (2, 2) shows only background. Changes add up
    // from one call to the next: the button stays highlighted until the disabled step.
    auto drawn = [&](const std::function<void()>& prepare) {
        prepare();
        View::flushPendingLayouts();
        GraphicsContext gc({40, 40}, 1);
        drawTree(gc, *button);
        return std::pair{gc.pixel(20, 20), gc.pixel(2, 2)};  // image, background
    };
    auto plain = drawn([] {});
    EXPECT_EQ(plain.first, kRed);
    EXPECT_EQ(plain.second, kBlue);

    auto pressed = drawn([&] { button->setHighlighted(true); });
    // A range instead of an exact shade: darker than 191 of 255, but still above 127.
    EXPECT_LT(testimages::red(pressed.first), 0xff * 3 / 4);
    EXPECT_GT(testimages::red(pressed.first), 0xff / 2);
    EXPECT_LT(testimages::blue(pressed.second), 0xff * 3 / 4);

    // Still pressed; only the adjustment is off, so the red comes back unchanged.
    auto unadjusted = drawn([&] { button->setAdjustsImageWhenHighlighted(false); });
    EXPECT_EQ(unadjusted.first, kRed);

    // Image and background are judged apart. The image has a highlighted version and is drawn as
    // it is, while the background falls back to normal and is darkened.
    auto ownImage = drawn([&] {
        button->setAdjustsImageWhenHighlighted(true);
        button->setImage(solid(10, 10, kWhite), S::Highlighted);
    });
    EXPECT_EQ(ownImage.first, kWhite);                                // its own image, as it is
    EXPECT_LT(testimages::blue(ownImage.second), 0xff * 3 / 4);       // the fallen-back background darkened

    // The highlight is cleared first so that disabled stands alone; the image is then the normal
    // red again. Lightening raises its green and leaves its red at full.
    auto disabled = drawn([&] {
        button->setHighlighted(false);
        button->setEnabled(false);
    });
    EXPECT_GT(testimages::green(disabled.first), 0x40);  // red towards white
    EXPECT_EQ(testimages::red(disabled.first), 0xff);
}

TEST_F(Buttons, ADetailDisclosureButtonBringsItsOwnImage) {
    // Created without a frame, so the size checked below comes from the image that the type brings
    // along.
    auto disclosure = Button::create(Button::Type::DetailDisclosure);
    EXPECT_EQ(disclosure->buttonType(), Button::Type::DetailDisclosure);
    // Has to stop the test here, since the next check dereferences the image.
    ASSERT_TRUE(disclosure->currentImage());
    EXPECT_EQ(disclosure->frame().size, disclosure->currentImage()->size());
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    window->addSubview(disclosure);
    View::flushPendingLayouts();
    EXPECT_EQ(disclosure->imageView()->frame(), disclosure->bounds());
    EXPECT_EQ(disclosure->imageView()->image(), disclosure->currentImage());
}

}  // namespace
