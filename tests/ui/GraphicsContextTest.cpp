#include "platform/ui/ContentMode.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/TextStyle.h"

#include "tests/support/TemporaryFolder.h"
#include "tests/ui/TestImages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace testimages;
using ui::Color;
using ui::ContentMode;
using ui::GraphicsContext;
using ui::Image;
using ui::Rect;

namespace {

constexpr std::uint32_t opaque(std::uint32_t rgb) { return 0xff000000u | rgb; }
constexpr std::uint32_t kRed = opaque(0xff0000), kGreen = opaque(0x00ff00), kBlue = opaque(0x0000ff),
                        kWhite = opaque(0xffffff), kBlack = opaque(0x000000);

// An image whose pixels are given as ARGB values, row by row.
std::shared_ptr<const Image> imageOf(int w, int h, const std::vector<std::uint32_t>& pixels, float scale = 1) {
    return Image::fromPixels(pixels.data(), w, h, static_cast<std::size_t>(w) * 4, scale);
}

std::shared_ptr<const Image> solid(int w, int h, std::uint32_t argb, float scale = 1) {
    return imageOf(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, argb), scale);
}

// The device-pixel box of everything that differs from `background`; empty when nothing does.
struct Box { int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN; bool empty() const { return minX > maxX; } };
Box inkBox(const GraphicsContext& gc, std::uint32_t background = 0) {
    Box b;
    for (int y = 0; y < gc.pixelHeight(); ++y)
        for (int x = 0; x < gc.pixelWidth(); ++x)
            if (gc.pixel(x, y) != background) {
                b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
                b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
            }
    return b;
}

}  // namespace

TEST(ContentMode, PlacesContentInItsBoundsLikeThePlatform) {
    const Rect bounds{0, 0, 100, 100};
    const ui::Size content{20, 10};
    struct Case { ContentMode mode; Rect expected; };
    const Case cases[] = {
        {ContentMode::ScaleToFill, {0, 0, 100, 100}},   {ContentMode::Redraw, {0, 0, 100, 100}},
        {ContentMode::ScaleAspectFit, {0, 25, 100, 50}}, {ContentMode::ScaleAspectFill, {-50, 0, 200, 100}},
        {ContentMode::Center, {40, 45, 20, 10}},         {ContentMode::Top, {40, 0, 20, 10}},
        {ContentMode::Bottom, {40, 90, 20, 10}},         {ContentMode::Left, {0, 45, 20, 10}},
        {ContentMode::Right, {80, 45, 20, 10}},          {ContentMode::TopLeft, {0, 0, 20, 10}},
        {ContentMode::TopRight, {80, 0, 20, 10}},        {ContentMode::BottomLeft, {0, 90, 20, 10}},
        {ContentMode::BottomRight, {80, 90, 20, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::contentRect(c.mode, content, bounds), c.expected) << int(c.mode);
    // Bounds off the origin move everything with them; larger content reaches outside.
    EXPECT_EQ(ui::contentRect(ContentMode::Center, {200, 10}, {10, 20, 100, 100}), (Rect{-40, 65, 200, 10}));
    EXPECT_EQ(ui::contentRect(ContentMode::ScaleAspectFit, {0, 0}, bounds), (Rect{50, 50, 0, 0}));
}

TEST(GraphicsContext, DrawsImagesWhereTheirModePlacesThem) {
    // A @2x image of 2 by 2 points, centred in a 10-point square on a screen of scale 2: device pixels 8 to 11.
    auto red2x = solid(4, 4, kRed, 2);
    GraphicsContext gc({10, 10}, 2);
    gc.drawImage(*red2x, {0, 0, 10, 10}, ContentMode::Center);
    Box box = inkBox(gc);
    EXPECT_EQ(box.minX, 8);
    EXPECT_EQ(box.maxX, 11);
    EXPECT_EQ(box.minY, 8);
    EXPECT_EQ(box.maxY, 11);
    EXPECT_EQ(gc.pixel(9, 9), kRed);

    // Aspect fit of a 2:1 image in a square leaves bands above and below.
    GraphicsContext fit({10, 10}, 1);
    fit.drawImage(*solid(20, 10, kBlue), {0, 0, 10, 10}, ContentMode::ScaleAspectFit);
    EXPECT_EQ(fit.pixel(5, 1), 0u);
    EXPECT_EQ(fit.pixel(5, 5), kBlue);
    EXPECT_EQ(fit.pixel(5, 8), 0u);
    EXPECT_EQ(inkBox(fit).minY, 2);  // the band's edge, y 2.5, is half covered

    // Drawing at half alpha.
    GraphicsContext faded({4, 4}, 1);
    faded.drawImage(*solid(4, 4, kWhite), {0, 0, 4, 4}, ContentMode::ScaleToFill, 0.5f);
    EXPECT_NEAR(alpha(faded.pixel(1, 1)), 128, 1);
}

// A 5 by 5 image with caps of 2: nine regions of nine colours.
class ResizableImage : public ::testing::Test {
protected:
    static constexpr std::uint32_t regions[3][3] = {
        {kRed, kGreen, kBlue}, {opaque(0xffff00), kWhite, opaque(0x00ffff)}, {opaque(0xff00ff), opaque(0x808080), kBlack}};
    static int region(int i, int size, int capA, int capB) { return i < capA ? 0 : i >= size - capB ? 2 : 1; }

    std::shared_ptr<const Image> image(float scale) {
        int n = static_cast<int>(5 * scale);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) pixels.push_back(regions[region(int(y / scale), 5, 2, 2)][region(int(x / scale), 5, 2, 2)]);
        return imageOf(n, n, pixels, scale)->resizable({2, 2, 2, 2});
    }
};

TEST_F(ResizableImage, KeepsItsCapsAndStretchesItsMiddle) {
    // Every combination of the image's scale and the screen's: caps stay 2 points, the rest is the middle.
    for (float imageScale : {1.0f, 2.0f}) {
        for (float deviceScale : {1.0f, 2.0f}) {
            SCOPED_TRACE("image scale " + std::to_string(imageScale) + ", device scale " + std::to_string(deviceScale));
            GraphicsContext gc({24, 16}, deviceScale);
            gc.drawImage(*image(imageScale), {2, 2, 20, 12});
            int s = static_cast<int>(deviceScale);
            for (int y = 0; y < 16 * s; ++y)
                for (int x = 0; x < 24 * s; ++x) {
                    int px = x - 2 * s, py = y - 2 * s;
                    std::uint32_t expected = 0;
                    if (px >= 0 && py >= 0 && px < 20 * s && py < 12 * s)
                        expected = regions[region(py, 12 * s, 2 * s, 2 * s)][region(px, 20 * s, 2 * s, 2 * s)];
                    ASSERT_EQ(gc.pixel(x, y), expected) << x << "," << y;
                }
        }
    }
}

TEST_F(ResizableImage, ShrinksCapsThatDoNotFit) {
    // The back button's case: caps of 16 and 16 on a button 31 points high. Here 2 + 2 caps in 3 points.
    GraphicsContext gc({3, 3}, 1);
    gc.drawImage(*image(1), {0, 0, 3, 3});
    EXPECT_EQ(gc.pixel(0, 0), kRed);
    EXPECT_EQ(gc.pixel(2, 0), kBlue);
    EXPECT_EQ(gc.pixel(0, 2), opaque(0xff00ff));
    EXPECT_EQ(gc.pixel(2, 2), kBlack);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(alpha(gc.pixel(x, y)), 255) << x << "," << y;

    // The older stretchable form: a middle of one point between the caps.
    GraphicsContext wide({12, 5}, 1);
    wide.drawImage(*image(1)->stretchable(2, 0), {0, 0, 12, 5});
    EXPECT_EQ(wide.pixel(1, 0), kRed);
    EXPECT_EQ(wide.pixel(6, 0), kGreen);
    EXPECT_EQ(wide.pixel(10, 0), kBlue);
}

TEST(GraphicsContext, PatternColoursTileFromTheViewOrigin) {
    // Red in the top-left pixel of a 2 by 2 tile, blue elsewhere.
    auto tile = imageOf(2, 2, {kRed, kBlue, kBlue, kBlue});
    GraphicsContext gc({12, 12}, 1);
    gc.save();
    gc.translate(3, 5);  // a view at (3, 5)
    gc.fill({0, 0, 6, 6}, Color::patternImage(tile));
    gc.restore();
    EXPECT_EQ(gc.pixel(3, 5), kRed);
    EXPECT_EQ(gc.pixel(4, 5), kBlue);
    EXPECT_EQ(gc.pixel(5, 7), kRed);
    EXPECT_EQ(gc.pixel(8, 10), kBlue);
    EXPECT_EQ(gc.pixel(2, 5), 0u);

    // The pattern colour's alpha scales it.
    Color faded = Color::patternImage(tile);
    faded.alpha = 0.5f;
    GraphicsContext half({2, 2}, 1);
    half.fill({0, 0, 2, 2}, faded);
    EXPECT_NEAR(alpha(half.pixel(0, 0)), 128, 1);
    EXPECT_NEAR(red(half.pixel(0, 0)), 128, 1);
}

TEST(GraphicsContext, LayersClipsAndRoundedShapes) {
    // Overlapping shapes in a layer are composited once: the overlap is no darker than the rest.
    GraphicsContext gc({20, 10}, 1);
    gc.beginLayer(0.5f);
    gc.fill({0, 0, 12, 10}, Color::rgba(1, 0, 0));
    gc.fill({8, 0, 12, 10}, Color::rgba(1, 0, 0));
    gc.endLayer();
    EXPECT_NEAR(alpha(gc.pixel(2, 5)), 128, 1);
    EXPECT_EQ(gc.pixel(10, 5), gc.pixel(2, 5));

    GraphicsContext rounded({20, 20}, 2);
    rounded.save();
    rounded.clipRounded({0, 0, 20, 20}, 8);
    rounded.fill({0, 0, 20, 20}, Color::whiteColor());
    rounded.restore();
    EXPECT_EQ(rounded.pixel(0, 0), 0u);
    EXPECT_EQ(rounded.pixel(20, 20), kWhite);
    EXPECT_EQ(rounded.pixel(20, 0), kWhite);  // the top edge's middle
    rounded.fill({0, 0, 1, 1}, Color::clear());
    EXPECT_EQ(rounded.pixel(0, 0), 0u);

    GraphicsContext lines({10, 10}, 1);
    lines.strokeLine({0, 5}, {10, 5}, 2, Color::blackColor());
    EXPECT_EQ(lines.pixel(3, 4), kBlack);
    EXPECT_EQ(lines.pixel(3, 5), kBlack);
    EXPECT_EQ(lines.pixel(3, 6), 0u);
}

TEST(GraphicsContext, ShadowsFallSoftlyAtTheirOffset) {
    // The tile's shadow: offset (-2, 1), radius 3, opacity 0.5.
    ui::Shadow shadow{Color::blackColor(), 0.5f, {-2, 1}, 3};
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        GraphicsContext gc({60, 60}, scale);
        gc.drawShadow({15, 15, 30, 30}, 3, shadow);
        auto at = [&](float x, float y) { return alpha(gc.pixel(int(x * scale), int(y * scale))); };
        EXPECT_NEAR(at(28, 31), 128, 2);  // inside, far from the edges: full shadow opacity
        EXPECT_EQ(at(2, 2), 0);
        EXPECT_EQ(at(58, 58), 0);
        // Soft edges: partly dark just outside, more to the left (the offset) than to the right.
        EXPECT_GT(at(12, 31), 0);
        EXPECT_LT(at(12, 31), 128);
        EXPECT_GT(at(12, 31), at(44, 31));
        EXPECT_GT(at(28, 46), at(28, 13));  // and more below than above
        EXPECT_LT(at(28, 13), 64);
    }
    GraphicsContext none({10, 10}, 1);
    none.drawShadow({0, 0, 10, 10}, 0, ui::Shadow{});
    EXPECT_TRUE(inkBox(none).empty());
}

TEST(GraphicsContext, TextSitsWhereItsAlignmentPutsIt) {
    ui::TextStyle style{ui::Font::named("HelveticaNeue", 10), Color::blackColor(), ui::TextAlignment::Left,
                        ui::LineBreakMode::TailTruncation, 1, ui::VerticalAlignment::Center};
    ui::Size word = style.font.measure("Tovix");
    struct Case { ui::TextAlignment align; ui::VerticalAlignment vertical; float left, top; };
    const Case cases[] = {
        {ui::TextAlignment::Left, ui::VerticalAlignment::Center, 10, 10 + (40 - word.height) / 2},
        {ui::TextAlignment::Center, ui::VerticalAlignment::Center, 10 + (100 - word.width) / 2, 10 + (40 - word.height) / 2},
        {ui::TextAlignment::Right, ui::VerticalAlignment::Top, 110 - word.width, 10},
    };
    for (const Case& c : cases) {
        style.alignment = c.align;
        style.verticalAlignment = c.vertical;
        GraphicsContext gc({120, 60}, 2);
        EXPECT_EQ(gc.drawText("Tovix", {10, 10, 100, 40}, style), 1);
        Box ink = inkBox(gc);
        ASSERT_FALSE(ink.empty());
        // Ink lies inside the measured box at its place, and close to its left and top edges.
        EXPECT_GE(ink.minX, std::floor(c.left * 2) - 1);
        EXPECT_LE(ink.maxX, std::ceil((c.left + word.width) * 2));
        EXPECT_GE(ink.minY, std::floor(c.top * 2));
        EXPECT_LE(ink.maxY, std::ceil((c.top + word.height) * 2));
        EXPECT_LE(ink.minX - c.left * 2, 4);
        EXPECT_LE(ink.minY - c.top * 2, 6);
    }
    // Clipped text does not reach past its box.
    style.lineBreakMode = ui::LineBreakMode::Clip;
    style.alignment = ui::TextAlignment::Left;
    GraphicsContext clipped({120, 20}, 1);
    clipped.drawText("A long line that runs past the box", {0, 0, 50, 20}, style);
    EXPECT_LE(inkBox(clipped).maxX, 49);
}

// A small tile: background pattern, card with shadow, thumbnail, separator line and caption.
TEST(GraphicsContext, RendersASmallSceneAsExpected) {
    auto pattern = imageOf(2, 2, {opaque(0xdddddd), opaque(0xcccccc), opaque(0xcccccc), opaque(0xdddddd)});
    auto thumbnail = solid(16, 14, kBlue);
    ui::TextStyle caption{ui::Font::named("HelveticaNeue", 10), Color::blackColor(), ui::TextAlignment::Left,
                          ui::LineBreakMode::TailTruncation, 0, ui::VerticalAlignment::Center};
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        GraphicsContext gc({100, 120}, scale);
        gc.fill({0, 0, 100, 120}, Color::patternImage(pattern));
        gc.save();
        gc.translate(10, 10);
        gc.drawShadow({0, 0, 80, 100}, 3, {Color::blackColor(), 0.5f, {-2, 1}, 3});
        gc.fillRounded({0, 0, 80, 100}, 3, Color::whiteColor());
        gc.save();
        gc.clipRounded({0, 0, 80, 70}, 3);
        gc.drawImage(*thumbnail, {0, 0, 80, 70}, ContentMode::ScaleToFill);
        gc.restore();
        gc.strokeLine({0, 90.5f}, {80, 90.5f}, 1, Color::blackColor());
        gc.drawText("Harbour", {4, 70, 72, 20}, caption);
        gc.restore();

        auto at = [&](float x, float y) { return gc.pixel(int(x * scale), int(y * scale)); };
        EXPECT_EQ(at(0, 0), opaque(0xdddddd));
        EXPECT_EQ(at(1, 0), opaque(0xcccccc));
        EXPECT_EQ(at(98, 118), opaque(0xdddddd));                // far from the card: pattern only
        EXPECT_EQ(at(50, 40), kBlue);                            // thumbnail
        EXPECT_EQ(at(11, 11) & 0xff, 0xffu);                     // rounded corner: still blue-ish
        EXPECT_EQ(at(50, 100.5f), kBlack);                       // separator line
        EXPECT_EQ(at(85, 95), kWhite);                           // card below the text, right of it
        EXPECT_LT(red(at(9, 50)), 0xcc);                         // shadow on the pattern to the card's left
        // The caption's ink lies in its box, vertically centred.
        Box ink;
        for (int y = int(80 * scale); y < int(100 * scale); ++y)
            for (int x = int(14 * scale); x < int(86 * scale); ++x)
                if (gc.pixel(x, y) != kWhite && y != int(100.5f * scale) && y != int(100 * scale))
                    ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x),
                    ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(ink.minX / scale, 14.5f, 1.5f);
        EXPECT_NEAR((ink.minY + ink.maxY) / 2.0f / scale, 90 - 0.5f, 2.0f);

        // What writePng stores reads back as the same pixels, and so does a snapshot.
        TemporaryFolder folder;
        ASSERT_TRUE(gc.writePng(folder / "scene.png"));
        auto back = Image::fromFile(folder / "scene.png");
        auto snapshot = gc.makeImage();
        ASSERT_TRUE(back && snapshot);
        EXPECT_EQ(snapshot->scale(), scale);
        for (int y = 0; y < gc.pixelHeight(); y += 3)
            for (int x = 0; x < gc.pixelWidth(); x += 3) {
                ASSERT_EQ(back->pixel(x, y), gc.pixel(x, y)) << x << "," << y;
                ASSERT_EQ(snapshot->pixel(x, y), gc.pixel(x, y)) << x << "," << y;
            }
    }
}
