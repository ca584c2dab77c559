#include "UiTest.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

#include "tests/ui/ControlTestSupport.h"

using namespace ui;
using namespace controltest;

namespace {

TEST(ImageView, ContentModesPlaceTheImageInTheBounds) {
    // Left half red, right half blue, 4 by 2, drawn into an 8 by 8 view at (2, 2) of a 12 by 12 surface.
    auto image = imageOf(4, 2, {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue});
    constexpr std::uint32_t none = 0;
    struct Probe {
        int x, y;
        std::uint32_t expected;
    };
    struct Case {
        ContentMode mode;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // Probes keep away from the red-blue edge, which scaling blends.
        {ContentMode::ScaleToFill, {{2, 2, kRed}, {3, 9, kRed}, {8, 2, kBlue}, {9, 9, kBlue}}},
        // 8 by 4, centred: rows 4 to 7 of the surface.
        {ContentMode::ScaleAspectFit, {{3, 3, none}, {3, 5, kRed}, {8, 6, kBlue}, {8, 8, none}}},
        // 16 by 8, centred: columns -2 to 13; the sides reach out of the view.
        {ContentMode::ScaleAspectFill, {{1, 5, kRed}, {3, 2, kRed}, {9, 9, kBlue}, {11, 5, kBlue}}},
        {ContentMode::Center, {{4, 4, none}, {4, 5, kRed}, {7, 6, kBlue}, {8, 6, none}}},
        {ContentMode::TopLeft, {{2, 2, kRed}, {5, 3, kBlue}, {6, 2, none}, {2, 4, none}}},
        {ContentMode::BottomRight, {{6, 8, kRed}, {9, 9, kBlue}, {5, 9, none}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        auto view = ImageView::create({2, 2, 8, 8});
        view->setImage(image);
        view->setContentMode(c.mode);
        GraphicsContext gc({12, 12}, 1);
        drawTree(gc, *view);
        for (const Probe& p : c.probes) EXPECT_EQ(gc.pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
    }
    // Clipping is the view's flag, honoured by whoever paints it: aspect fill stays inside.
    auto clipped = ImageView::create({2, 2, 8, 8});
    clipped->setImage(image);
    clipped->setContentMode(ContentMode::ScaleAspectFill);
    clipped->setClipsToBounds(true);
    GraphicsContext gc({12, 12}, 1);
    drawTree(gc, *clipped);
    EXPECT_EQ(gc.pixel(1, 5), none);
}

TEST(ImageView, ShowsItsHighlightedImageWhileHighlightedAndSizesToItsImage) {
    auto normal = solid(16, 14, kRed), lit = solid(8, 8, kBlue, 2);
    auto view = ImageView::create(normal, lit);
    EXPECT_EQ(view->frame(), Rect(0, 0, 16, 14));
    EXPECT_EQ(view->currentImage(), normal);
    view->setHighlighted(true);
    EXPECT_EQ(view->currentImage(), lit);
    view->sizeToFit();
    EXPECT_EQ(view->frame().size, (Size{4, 4}));  // in points, at the image's scale
    view->setHighlightedImage(nullptr);
    EXPECT_EQ(view->currentImage(), normal);
    view->setImage(nullptr);
    view->sizeToFit();
    EXPECT_EQ(view->frame().size, (Size{0, 0}));
    view->clearNeedsDisplay();
    view->setImage(normal);
    EXPECT_TRUE(view->needsDisplay());
}

TEST_F(UiTest, AnImageViewLetsTouchesThroughUntilToldOtherwise) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    auto card = View::create({0, 0, 160, 200});
    auto thumbnail = ImageView::create({0, 0, 160, 140});
    window->addSubview(card);
    card->addSubview(thumbnail);
    EXPECT_EQ(window->hitTest({80, 70}).get(), card.get());
    thumbnail->setUserInteractionEnabled(true);  // as a tap view does
    EXPECT_EQ(window->hitTest({80, 70}).get(), thumbnail.get());
}

}  // namespace

namespace {

// A large image shown small is drawn from a copy averaged down to the pixels it covers: the nearest pixels of
// the image itself until the copy, made off the main thread, has arrived, then the copy, whose pixels are the
// means of the image's. Fine stripes of red and blue, one pixel each, average to purple.
TEST_F(UiTest, ALargeImageShownSmallIsDrawnFromAnAveragedCopyOnceItArrives) {
    const int w = 640, h = 480;
    std::vector<std::uint32_t> stripes(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) stripes[std::size_t(y) * w + std::size_t(x)] = x % 2 ? kBlue : kRed;
    auto view = ImageView::create({0, 0, 40, 30});
    view->setImage(imageOf(w, h, stripes));
    auto drawn = [&] {
        GraphicsContext gc({40, 30}, 2);
        view->draw(gc, view->bounds());
        return gc.pixel(40, 30);
    };
    const std::uint32_t first = drawn();
    view->clearNeedsDisplay();
    EXPECT_TRUE(first == kRed || first == kBlue) << std::hex << first << ": the nearest pixel, unfiltered";
    ASSERT_TRUE(loop.runUntil([&] { return view->needsDisplay(); }, 10)) << "the copy asks for a frame";
    const std::uint32_t averaged = drawn();
    EXPECT_NEAR((averaged >> 16) & 0xff, 0x80, 2) << std::hex << averaged;
    EXPECT_NEAR(averaged & 0xff, 0x80, 2);

    // Drawn at another size (zoomed), a new copy is made; the old one stands in meanwhile.
    auto zoomed = [&] {
        GraphicsContext gc({40, 30}, 4);
        view->draw(gc, view->bounds());
        return gc.pixel(80, 60);
    };
    view->clearNeedsDisplay();
    EXPECT_NEAR((zoomed() >> 16) & 0xff, 0x80, 2) << "the copy of the other size, smoothed";
    view->clearNeedsDisplay();
    ASSERT_TRUE(loop.runUntil([&] { return view->needsDisplay(); }, 10));
    EXPECT_NEAR((zoomed() >> 16) & 0xff, 0x80, 2);

    // Shown at more than half its pixels either way (640 x 480 over 400 x 300), the image is drawn itself.
    view->setFrame({0, 0, 400, 300});
    GraphicsContext gc({400, 300}, 1);
    view->clearNeedsDisplay();
    view->draw(gc, view->bounds());
    loop.runPending();
    EXPECT_FALSE(view->needsDisplay()) << "no copy asked for";
}

}  // namespace
