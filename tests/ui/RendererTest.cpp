/*
 * Checks the pixels the renderer puts into a frame, and when it draws a frame at all. Scene sets
 * its features side by side in views that do not overlap, so one sampled point answers for one
 * feature; three tests share it and the others build small windows of their own. Frames come from
 * a TestDriver, a HeadlessDisplay or runHeadless, and colours are compared as 0xAARRGGBB. Time
 * moves by advance(), so a test first advances and then asks for a frame to see an animation
 * further on.
 */
#include "UiTest.h"

#include "platform/core/Device.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include "tests/support/ExpectedFile.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/ui/TestImages.h"

#include <cmath>

using namespace ui;
using namespace testimages;

namespace {

const std::filesystem::path kFixtures = TOVIX_TEST_FIXTURES;

// The OR forces the top byte to full alpha whatever the argument holds there, so opaque(0) is
// solid black and not a clear pixel.
constexpr std::uint32_t opaque(std::uint32_t rgb) { return 0xff000000u | rgb; }
constexpr std::uint32_t kRed = opaque(0xff0000), kBlue = opaque(0x0000ff), kWhite = opaque(0xffffff);

// Two greys in 2-point squares, so a pattern's anchor shows in the pixels.
std::shared_ptr<const Image> checker() {
    std::vector<std::uint32_t> px(16);
    // Integer division groups the pixels in pairs: (1, 1) gives 0 + 0, the light grey, and (3, 1)
    // gives 1 + 0, the dark one. The pattern repeats every 4 points both ways, which is why points
    // 4 or 8 apart can be compared with each other in the tests.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px[y * 4 + x] = ((x / 2 + y / 2) % 2) ? opaque(0x404040) : opaque(0xc0c0c0);
    return Image::fromPixels(px.data(), 4, 4, 16);
}

std::shared_ptr<View> box(Rect frame, Color color) {
    auto v = View::create(frame);
    v->setBackgroundColor(color);
    return v;
}

// Everything the renderer composes, in 160 by 120 points.
struct Scene {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 160, 120));
    std::shared_ptr<View> rounded, clipped, card, group, hidden, framed;
    std::shared_ptr<ScrollView> scroll;

    // Three columns start at x 10, 62 and 114, and two rows at y 10 and 60. The sampled points
    // below are worked out from these frames, so moving a view means moving its points and
    // renewing the reference images too.
    Scene() {
        window->setBackgroundColor(Color::patternImage(checker()));
        // Rounded corners clipping a child that overhangs them.
        rounded = box({10, 10, 40, 40}, Color::blueColor());
        rounded->layer().setCornerRadius(12);
        rounded->setClipsToBounds(true);
        rounded->layer().setShadowOpacity(1);  // masked away with the rest outside the bounds
        // Unmasked, this shadow would darken x 6 to 10 beside the view, where the test samples x
        // 8.5.
        rounded->layer().setShadowOffset({-4, 0});
        // In the window this child spans (30, 30) to (70, 70), well past the parent's edge at 50,
        // so both the straight edges and the rounded corner have something to cut.
        clipped = box({20, 20, 40, 40}, Color::rgba(1, 0, 0));
        rounded->addSubview(clipped);
        window->addSubview(rounded);
        // The video tile's card: white, rounded, not clipping, with a soft shadow.
        card = box({62, 10, 40, 40}, Color::whiteColor());
        card->layer().setCornerRadius(3);
        card->layer().setShadowOffset({-2, 1});
        card->layer().setShadowRadius(3);
        card->layer().setShadowOpacity(0.5);
        window->addSubview(card);
        // Half transparent as one group: where the yellow child covers the green, no green shows.
        group = box({114, 10, 36, 40}, Color::rgba(0, 1, 0));
        // The alpha belongs to the parent, so parent and child have to be blended with each other
        // first and faded once as a whole.
        group->setAlpha(0.5);
        group->addSubview(box({0, 20, 36, 20}, Color::rgba(1, 1, 0)));
        window->addSubview(group);
        hidden = box({10, 60, 40, 50}, Color::rgba(1, 0, 1));
        hidden->setHidden(true);
        window->addSubview(hidden);
        // Content stripes of 20 points, shown from offset 20: the second stripe on top.
        scroll = std::make_shared<ScrollView>(Rect(62, 60, 40, 50));
        scroll->setContentSize({40, 100});
        const Color stripes[] = {Color::rgba(1, 0, 0), Color::rgba(0, 0, 1), Color::rgba(1, 1, 0), Color::whiteColor(),
                                 Color::rgba(0, 1, 0)};
        // Five stripes of 20 points fill the content height of 100 exactly; 20.0f keeps the
        // product a float inside the braces, where narrowing is not allowed.
        for (int i = 0; i < 5; ++i) scroll->addSubview(box({0, 20.0f * i, 40, 20}, stripes[i]));
        scroll->setContentOffset({0, 20});
        window->addSubview(scroll);
        framed = box({114, 60, 36, 50}, Color::whiteColor());
        framed->layer().setBorderWidth(3);
        framed->layer().setBorderColor(Color::rgba(1, 0, 0));
        framed->layer().setCornerRadius(6);
        window->addSubview(framed);
    }
};

// Counts its draw() calls and keeps the last rectangle it was asked for.
class CountingView : public View {
public:
    using View::View;
    int draws = 0;
    Rect lastRect;
    // The counter and the rectangle are the evidence of the culling test: a view that was passed
    // over keeps draws at 0 and lastRect as it was built.
    void draw(GraphicsContext& gc, const Rect& rect) override {
        ++draws;
        lastRect = rect;
        gc.fill({0, 0, 10, 10}, Color::rgba(1, 0, 0));  // its own top-left corner
    }
};

using Rendering = UiTest;

}  // namespace

TEST_F(Rendering, SceneMatchesItsReferenceAtBothScales) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // A fresh scene for each scale, so nothing drawn or cached in the views at scale 1 can
        // carry over into scale 2.
        Scene scene;
        TestDriver driver(scene.window, scale);
        // EXPECT and not ASSERT, so the points below are still checked when the image differs and
        // help to tell which feature moved.
        EXPECT_TRUE(ExpectedFile(kFixtures / (scale == 1 ? "scene@1x.png" : "scene@2x.png")).matchesFrame(driver));

        // The points that make each feature, whatever the reference says.
        const GraphicsContext& frame = driver.display().frame();
        // Takes points and truncates to pixels: 49.5 is pixel 49 at scale 1 and pixel 99 at scale
        // 2.
        auto at = [&](float x, float y) { return frame.pixel(int(x * scale), int(y * scale)); };
        EXPECT_EQ(at(1, 1), opaque(0xc0c0c0)) << "the pattern starts at the window's corner";
        EXPECT_EQ(at(3, 1), opaque(0x404040));
        EXPECT_EQ(at(20, 20), kBlue);
        EXPECT_EQ(at(40, 40), kRed) << "the child inside the rounded view";
        // The corner's circle has its centre at (38, 38) and radius 12; this point is about 16
        // away from that centre, so it lies outside the rounding though still inside the frame.
        EXPECT_NE(at(49.5f, 49.5f), kRed) << "the rounded corner clips the child";
        EXPECT_NE(at(55, 40), kRed) << "the bounds clip the child";
        // Both points have the same place in the pattern, as x 8.5 and 0.5 are two repeats apart,
        // so they are equal just when no shadow falls on the first.
        EXPECT_EQ(at(8.5f, 30), at(0.5f, 30)) << "and the shadow of the view that masks";
        EXPECT_EQ(at(82, 30), kWhite);
        EXPECT_LT(red(at(60.5f, 30)), red(at(52.5f, 30)) - 10) << "the shadow falls to the left of the card";
        EXPECT_EQ(at(106, 30), at(106, 34)) << "and not to its right";
        // Green at half alpha over the pattern on top; below, the yellow child alone at half alpha.
        std::uint32_t top = at(116, 12), bottom = at(116, 44);
        // Both samples lie on the light grey, 0xc0. Faded as a group, the yellow half has red (255
        // + 192) / 2 = 223. Were each view faded by itself, the green would first bring red down
        // to 96 and yellow over it would give about 175. The tolerance of 2 leaves room for
        // rounding.
        EXPECT_NEAR(green(top), (0xff + 0xc0) / 2, 2);
        EXPECT_NEAR(red(top), 0xc0 / 2, 2);
        EXPECT_NEAR(red(bottom), (0xff + 0xc0) / 2, 2);
        EXPECT_NEAR(blue(bottom), 0xc0 / 2, 2);
        EXPECT_EQ(at(30, 80), opaque(0x404040)) << "the hidden view leaves the pattern";
        // Window y 65 is 5 points into the scroll view, so content y 25, in the blue stripe from
        // 20 to 40. In the same way y 105 is content y 65, in the white stripe from 60 to 80.
        EXPECT_EQ(at(80, 65), kBlue) << "offset 20 shows the second stripe at the top";
        EXPECT_EQ(at(80, 105), kWhite);
        // The border covers x 114 to 117, so 115 is on it and 118 is just inside.
        EXPECT_EQ(at(115, 85), kRed) << "the border";
        EXPECT_EQ(at(118, 85), kWhite);
    }
}

TEST_F(Rendering, DrawsAFrameOnlyWhenSomethingChanged) {
    Scene scene;
    HeadlessDisplay display(scene.window, {160, 120}, 1);
    EXPECT_TRUE(display.renderIfNeeded()) << "the first frame";
    // Drawing has to clear the need for a frame, or an idle program would go on rendering.
    EXPECT_FALSE(display.renderIfNeeded());
    advance(1);
    EXPECT_FALSE(display.renderIfNeeded()) << "time alone changes nothing";

    scene.card->setBackgroundColor(Color::rgba(1, 0, 0));
    EXPECT_TRUE(display.renderIfNeeded());
    EXPECT_EQ(display.frame().pixel(82, 30), kRed);
    EXPECT_FALSE(display.renderIfNeeded());

    scene.card->layer().setCornerRadius(8);
    EXPECT_TRUE(display.renderIfNeeded());
    auto content = std::make_shared<CountingView>(Rect(0, 0, 20, 20));
    scene.window->addSubview(content);
    EXPECT_TRUE(display.renderIfNeeded());
    content->setNeedsDisplay();
    // Asking whether a frame is needed must not use up the need, as the next line still expects to
    // draw.
    EXPECT_TRUE(display.needsFrame());
    EXPECT_TRUE(display.renderIfNeeded());
    EXPECT_FALSE(content->needsDisplay()) << "drawn now";

    // A frame waits for no animation: each one shows where it is.
    View::animate(1, [&] { scene.card->setAlpha(0); });
    // These steps reach 0.3 of the 1 second, so the alpha differs each time and each step is worth
    // a frame.
    for (int i = 0; i < 3; ++i) {
        advance(0.1);
        EXPECT_TRUE(display.renderIfNeeded());
    }
    // This goes to 1.3 seconds, past the end: one last frame shows the final alpha, and after it
    // the display is quiet again.
    advance(1);
    EXPECT_TRUE(display.renderIfNeeded()) << "the end of the animation";
    EXPECT_FALSE(display.renderIfNeeded());
    // The first frame, the colour, the corner radius, the added view, its redraw, three animation
    // steps and the end make 9. The calls that returned false must not have counted.
    EXPECT_EQ(display.frameCount(), 9u);
}

TEST_F(Rendering, DrawsAnimationsWhereTheyAreNow) {
    auto window = std::make_shared<Window>(Rect(0, 0, 160, 40));
    window->setBackgroundColor(Color::whiteColor());
    auto mover = box({0, 10, 20, 20}, Color::rgba(1, 0, 0));
    auto fader = box({130, 10, 20, 20}, Color::blueColor());
    window->addSubview(mover);
    window->addSubview(fader);
    HeadlessDisplay display(window, {160, 40}, 1);
    AnimationOptions linear;
    // A linear curve makes half the time half the way, which the numbers below rely on.
    linear.curve = AnimationCurve::Linear;
    View::animate(1, linear, [&] {
        // The model frame changes at once while the picture travels from x 0 to 100, so drawing
        // from the model would put the view at 100 too early.
        mover->setFrame({100, 10, 20, 20});
        fader->setAlpha(0);
    });
    advance(0.5);
    display.renderIfNeeded();
    EXPECT_EQ(display.frame().pixel(60, 20), kRed) << "halfway: x 50 to 70";
    EXPECT_EQ(display.frame().pixel(45, 20), kWhite);
    EXPECT_EQ(display.frame().pixel(105, 20), kWhite) << "not yet at its model frame";
    // Blue at half alpha over white leaves red at about 255 / 2, which is 0x80.
    EXPECT_NEAR(red(display.frame().pixel(140, 20)), 0x80, 2) << "half faded";
    // 1.1 seconds in all, so the animation is over and the model values are what shows.
    advance(0.6);
    display.renderIfNeeded();
    EXPECT_EQ(display.frame().pixel(110, 20), kRed);
    EXPECT_EQ(display.frame().pixel(140, 20), kWhite);
}

TEST_F(Rendering, PassesOverWhatCannotShowButNotTheOverhangOfViewsThatDoNotClip) {
    auto window = std::make_shared<Window>(Rect(0, 0, 100, 100));
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 100, 100));
    scroll->setContentSize({100, 1000});
    window->addSubview(scroll);
    auto offscreen = std::make_shared<CountingView>(Rect(0, 500, 50, 50));
    auto partly = std::make_shared<CountingView>(Rect(40, 150, 50, 50));
    // A tile below the view whose label reaches up into it, as a duration label reaches past its tile.
    auto tile = View::create({0, 280, 50, 50});
    // Its content y is 280 - 80 = 200, inside the visible 170 to 270, although the tile itself
    // starts below at 280. Skipping a subtree by its parent's frame alone would lose it.
    auto overhang = std::make_shared<CountingView>(Rect(0, -80, 50, 30));
    tile->addSubview(overhang);
    // The same below a view that clips keeps the child from drawing.
    auto clipping = View::create({0, 280, 50, 50});
    clipping->setClipsToBounds(true);
    auto clippedAway = std::make_shared<CountingView>(Rect(0, -80, 50, 30));
    clipping->addSubview(clippedAway);
    for (auto& v : std::initializer_list<std::shared_ptr<View>>{offscreen, partly, tile, clipping}) scroll->addSubview(v);
    scroll->setContentOffset({0, 170});  // shows content y 170 to 270

    HeadlessDisplay display(window, {100, 100}, 2);
    // The display has scale 2, yet the rectangle passed to draw() is expected in points.
    display.render();
    EXPECT_EQ(offscreen->draws, 0);
    EXPECT_EQ(clippedAway->draws, 0);
    ASSERT_EQ(partly->draws, 1);
    // The view spans content y 150 to 200 and the visible part starts at 170, which leaves y 20 to
    // 50 of its own.
    EXPECT_EQ(partly->lastRect, (Rect{0, 20, 50, 30})) << "the part in view, in its own coordinates";
    ASSERT_EQ(overhang->draws, 1);
    // The red corner covers screen y 30 to 40, as 200 - 170 = 30; the point (5, 35) is doubled
    // into pixels.
    EXPECT_EQ(display.frame().pixel(2 * 5, 2 * 35), kRed) << "the overhang at content y 200";
    EXPECT_EQ(partly->needsDisplay(), false);
    // A view that was passed over keeps its flag, so it is drawn when it scrolls into view.
    EXPECT_EQ(offscreen->needsDisplay(), true) << "still waiting to be drawn";
}

TEST_F(Rendering, WritesTheScreenshotOfTheProgramAfterItsTime) {
    Scene scene;
    TemporaryFolder folder;
    // A manual clock runs no time of its own, so only a time of 0 comes due here.
    ASSERT_TRUE(runHeadless(scene.window, 0, folder / "shot.png"));
    auto shot = Image::fromFile(folder / "shot.png");
    // ASSERT, as the image is dereferenced from here on.
    ASSERT_TRUE(shot);
    auto screen = core::Device::current().mainScreenBounds();
    // The shot has the size of the device's screen in pixels, not that of the window.
    EXPECT_EQ(shot->pixelWidth(), int(screen.width * core::Device::current().mainScreenScale()));
    EXPECT_EQ(shot->pixel(20, 20), kBlue);
    EXPECT_EQ(shot->pixel(200, 200), opaque(0)) << "the screen beyond the window is black";
    // A file that cannot be written is reported through the return value.
    EXPECT_FALSE(runHeadless(scene.window, 0, "/nonexistent-folder/shot.png"));
}
