/*
 * Runs the image loader against a test HTTP server and checks what image views show before, during
 * and after their downloads. Cases on the fixture share a pattern: hold a path's answer, start
 * loads, look at the views, release the answer and turn the main run loop until a condition comes
 * true. A path is held before its load starts, so the state between request and answer can be
 * observed. Solid colours tell the images apart, and the server's request counts tell a download
 * from a cache hit. Two cases go further: one measures peak memory on very large images, the last
 * uses the demo catalogue server.
 */
#include "tests/support/ImageServer.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestHttpServer.h"

#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "platform/kit/ImageLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "tests/ui/TestImages.h"
#include "tools/catalogue-server/CatalogueServer.h"
#include "tools/catalogue-server/ThumbnailCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kit::ImageLoader;
using testimages::Bytes;
using ImagePtr = std::shared_ptr<const ui::Image>;
using ViewPtr = std::shared_ptr<ui::ImageView>;

namespace {

constexpr core::TimeInterval kBound = 10.0;  // generous: the sanitizer build is slow

// Status, content type and body, in that order. The fourth field is left out here; the fault table
// further down sets it to close the connection without an answer.
ImageServer::Answer png(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {200, "image/png", testimages::solidPng(4, 3, r, g, b)};
}

ImageServer::Answer jpeg(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {200, "image/jpeg", testimages::solidJpeg(4, 3, r, g, b)};
}

// Which of the test colours an image shows: "red", "green", "blue" or "" (none, or another).
std::string colourOf(const ImagePtr& image) {
    if (!image) return "";
    const std::uint32_t p = image->pixel(0, 0);
    const int r = testimages::red(p), g = testimages::green(p), b = testimages::blue(p);
    // Ranges instead of exact values, because JPEG is lossy and a pure green may decode a little
    // off. The grey of the placeholder (128, 128, 128) and of the earlier image (10, 10, 10)
    // passes none of these tests and gives "".
    if (r > 200 && g < 50 && b < 50) return "red";
    if (g > 200 && r < 50 && b < 50) return "green";
    if (b > 200 && r < 50 && g < 50) return "blue";
    return "";
}

class ImageLoaderTest : public ::testing::Test {
protected:
    ImageLoaderTest() {
        server.serve("/red.png", png(255, 0, 0));
        server.serve("/green.jpg", jpeg(0, 255, 0));
        server.serve("/blue.png", png(0, 0, 255));
    }

    // Gives false when kBound passes before the condition holds, so callers assert on the result
    // instead of hanging.
    static bool runUntil(const std::function<bool()>& condition) {
        return core::RunLoop::main().runUntil(condition, kBound);
    }
    // The server holds the path's answer until release(); returns once `count` requests wait there.
    bool runUntilHeld(const std::string& path, int count = 1) {
        // Equality, not "at least": if more requests than `count` already wait at the path, the
        // condition stays false and the wait runs out.
        return runUntil([&] { return server.heldRequests(path) == count; });
    }
    bool runUntilIdle() {
        // A load leaves this count whether it succeeds or fails, so this is the wait for cases
        // where no image is expected to appear.
        return runUntil([&] { return loader.loadsInFlight() == 0; });
    }

    // Declared before the loader, so the loader is destroyed first and the server is still there
    // while it goes.
    ImageServer server;
    ImageLoader loader;  // a cache of its own per case
    // Both images are compared by pointer: an expectation holds when the view has this very
    // object, not one that merely looks the same.
    const ImagePtr placeholder = ui::Image::fromData(testimages::solidPng(2, 2, 128, 128, 128));
    const ImagePtr earlier = ui::Image::fromData(testimages::solidPng(2, 2, 10, 10, 10));
};

}  // namespace

TEST_F(ImageLoaderTest, PlaceholderUntilTheImageArrives) {
    struct Case {
        std::string path, colour;
        bool withPlaceholder;
    };
    // The two rows cover both formats, and both a load with a placeholder and one without.
    for (const Case& c : {Case{"/red.png", "red", true}, Case{"/green.jpg", "green", false}}) {
        auto view = ui::ImageView::create();
        view->setImage(earlier);
        server.hold(c.path);
        loader.setImage(view, server.url(c.path), c.withPlaceholder ? placeholder : nullptr);
        // The view has already let go of `earlier`, before any run loop turn. Without a
        // placeholder it is emptied, so a stale image does not stay up during the download.
        EXPECT_EQ(view->image(), c.withPlaceholder ? placeholder : nullptr) << c.path;
        ASSERT_TRUE(runUntilHeld(c.path));
        EXPECT_EQ(view->image(), c.withPlaceholder ? placeholder : nullptr) << c.path;
        server.release(c.path);
        ASSERT_TRUE(runUntil([&] { return colourOf(view->image()) == c.colour; })) << c.path;
        // The same object, not an equal one: the view shows what the cache holds, and the cache is
        // keyed by the address as text.
        EXPECT_EQ(view->image(), loader.cache().imageForKey(server.url(c.path))) << c.path;
        EXPECT_EQ(loader.loadsInFlight(), 0u);
    }
}

TEST_F(ImageLoaderTest, ACachedImageShowsAtOnceWithoutARequest) {
    auto view = ui::ImageView::create();
    loader.setImage(view, server.url("/red.png"));
    // No placeholder was given, so the view stays null until the download arrives and any image
    // ends the wait.
    ASSERT_TRUE(runUntil([&] { return view->image() != nullptr; }));
    ASSERT_EQ(server.requestsFor("/red.png"), 1);

    // One pass for each overload. The parsed address has to lead to the same cache entry as the
    // text, or it would cause a second request.
    for (bool parsed : {false, true}) {
        auto another = ui::ImageView::create();
        if (parsed)
            loader.setImage(another, *core::Url::parse(server.url("/red.png")), placeholder);
        else
            loader.setImage(another, server.url("/red.png"), placeholder);
        // A miss would put the placeholder here, so this comparison also tells a hit from a load
        // just started.
        EXPECT_EQ(another->image(), view->image()) << "parsed address: " << parsed;  // before any run loop turn
    }
    EXPECT_EQ(loader.loadsInFlight(), 0u);
    EXPECT_EQ(server.requestsFor("/red.png"), 1);
}

TEST_F(ImageLoaderTest, ACacheHitCancelsTheViewsEarlierLoad) {
    // The server is given no answer for this path; the image exists only in the cache, so a blue
    // view can only come from there.
    loader.cache().storeImage(server.url("/cached"), ui::Image::fromData(png(0, 0, 255).body));
    auto view = ui::ImageView::create(), other = ui::ImageView::create();
    server.hold("/red.png");
    loader.setImage(view, server.url("/red.png"));
    loader.setImage(other, server.url("/red.png"));  // keeps the download going
    // The hit has to withdraw the view from the red download as well as show the blue image;
    // otherwise the red one would replace it on arrival.
    loader.setImage(view, server.url("/cached"));
    EXPECT_EQ(colourOf(view->image()), "blue");
    server.release("/red.png");
    // The other view's image is the sign that the red download was delivered, which gives the next
    // check its meaning.
    ASSERT_TRUE(runUntil([&] { return other->image() != nullptr; }));
    EXPECT_EQ(colourOf(view->image()), "blue");
}

// A reused tile asks for its new item's image; the earlier item's may still come, before or after.
TEST_F(ImageLoaderTest, AReusedViewNeverShowsTheEarlierAddressesImage) {
    for (bool earlierArrivesFirst : {false, true}) {
        SCOPED_TRACE(earlierArrivesFirst ? "earlier image first" : "earlier image last");
        // Without this the second pass would find both images in the cache, and nothing would be
        // held at the server.
        loader.cache().clear();
        auto tile = ui::ImageView::create(), neighbour = ui::ImageView::create();
        server.hold("/red.png");
        server.hold("/blue.png");
        loader.setImage(tile, server.url("/red.png"));
        loader.setImage(neighbour, server.url("/red.png"));  // so the red download is not cancelled
        ASSERT_TRUE(runUntilHeld("/red.png"));
        tile->setImage(nullptr);  // the tile's own reuse
        loader.setImage(tile, server.url("/blue.png"));
        if (earlierArrivesFirst) {
            server.release("/red.png");
            // Once the neighbour has its image, red has been handed out. The tile was asked for
            // red too but now waits for blue, so it must still be empty.
            ASSERT_TRUE(runUntil([&] { return neighbour->image() != nullptr; }));
            EXPECT_EQ(tile->image(), nullptr);
            server.release("/blue.png");
            ASSERT_TRUE(runUntil([&] { return tile->image() != nullptr; }));
        } else {
            server.release("/blue.png");
            ASSERT_TRUE(runUntil([&] { return tile->image() != nullptr; }));
            // Red comes after the tile already shows blue. The neighbour's image again marks the
            // delivery, and the colour checks below show that the tile was not overwritten.
            server.release("/red.png");
            ASSERT_TRUE(runUntil([&] { return neighbour->image() != nullptr; }));
        }
        EXPECT_EQ(colourOf(tile->image()), "blue");
        EXPECT_EQ(colourOf(neighbour->image()), "red");
        // Lets everything finish before the next pass holds the same two paths again.
        EXPECT_TRUE(runUntilIdle());
    }
}

TEST_F(ImageLoaderTest, CancelledLoadsLeaveTheViewAsItIsAndStopTheDownload) {
    auto view = ui::ImageView::create();
    server.hold("/red.png");
    loader.setImage(view, server.url("/red.png"), placeholder);
    ASSERT_TRUE(runUntilHeld("/red.png"));
    loader.cancelImageLoad(view);
    // Cancelling takes effect inside the call: the count is zero without a run loop turn, as this
    // view was the only one waiting.
    EXPECT_EQ(loader.loadsInFlight(), 0u);
    server.release("/red.png");

    // A later ask downloads anew: the cancelled one left nothing behind.
    auto witness = ui::ImageView::create();
    loader.setImage(witness, server.url("/red.png"));
    ASSERT_TRUE(runUntil([&] { return witness->image() != nullptr; }));
    EXPECT_EQ(view->image(), placeholder);
    // The cancelled request reached the server and counts as one, the witness's as the second. A
    // single request would mean that the cancelled load had been picked up again.
    EXPECT_EQ(server.requestsFor("/red.png"), 2);

    loader.cancelImageLoad(view);  // nothing to cancel
    loader.cancelImageLoad(nullptr);
    EXPECT_EQ(view->image(), placeholder);
}

TEST_F(ImageLoaderTest, ADeadViewGetsNothingAndHoldsNothingUp) {
    server.hold("/red.png");
    server.hold("/blue.png");
    auto dying = ui::ImageView::create(), living = ui::ImageView::create();
    // Two situations at once: this view shares the red download with one that lives on, while
    // `alone` below is the only view waiting for blue.
    loader.setImage(dying, server.url("/red.png"));
    loader.setImage(living, server.url("/red.png"));
    auto alone = ui::ImageView::create();
    loader.setImage(alone, server.url("/blue.png"));
    ASSERT_TRUE(runUntilHeld("/red.png"));
    ASSERT_TRUE(runUntilHeld("/blue.png"));
    // A view that goes away is not a cancel. Both downloads run on, and the blue image ends up in
    // the cache although no view is left to show it.
    dying.reset();
    alone.reset();
    server.release("/red.png");
    server.release("/blue.png");
    ASSERT_TRUE(runUntil([&] { return living->image() != nullptr; }));
    ASSERT_TRUE(runUntilIdle());
    // Finished downloads are kept even when nobody waits for them any more.
    EXPECT_NE(loader.cache().imageForKey(server.url("/blue.png")), nullptr);

    // A load whose only live view goes elsewhere stops, whatever dead views still wait for it.
    server.hold("/red.png?again");
    auto dead = ui::ImageView::create(), moving = ui::ImageView::create();
    loader.setImage(dead, server.url("/red.png?again"));
    loader.setImage(moving, server.url("/red.png?again"));
    dead.reset();
    // Blue is cached by now, so this call starts no load of its own. The zero below therefore
    // shows that the held load stopped, even though a dead view was still listed for it.
    loader.setImage(moving, server.url("/blue.png"));
    EXPECT_EQ(loader.loadsInFlight(), 0u);
    server.release("/red.png?again");
}

TEST_F(ImageLoaderTest, ViewsAskingForOneAddressShareOneDownload) {
    server.hold("/red.png");
    std::vector<ViewPtr> views;
    for (int i = 0; i < 3; ++i) {
        views.push_back(ui::ImageView::create());
        loader.setImage(views.back(), server.url("/red.png"), placeholder);
    }
    // Three views and four asks: asking twice for the same address must neither start a second
    // download nor add to the count of loads.
    loader.setImage(views.front(), server.url("/red.png"), placeholder);  // the same view asking again
    ASSERT_TRUE(runUntilHeld("/red.png"));
    EXPECT_EQ(loader.loadsInFlight(), 1u);
    server.release("/red.png");
    // Waits for all three views, since the first one changing would not show that the others were
    // served.
    ASSERT_TRUE(runUntil([&] {
        for (const ViewPtr& view : views)
            if (view->image() == placeholder) return false;
        return true;
    }));
    // The views share one decoded image; three equal copies would fail this comparison.
    for (const ViewPtr& view : views) EXPECT_EQ(view->image(), views.front()->image());
    EXPECT_EQ(colourOf(views.front()->image()), "red");
    EXPECT_EQ(server.requestsFor("/red.png"), 1);
}

TEST_F(ImageLoaderTest, AScrollFullOfThumbnailsArrivesWhole) {
    // Far more loads at once than the other cases start, each with an address of its own so that
    // none can be shared.
    constexpr int kThumbnails = 150;
    std::vector<ViewPtr> views;
    for (int i = 0; i < kThumbnails; ++i) {
        const std::string path = "/thumb/" + std::to_string(i) + ".png";
        // Even numbers are blue and odd ones red, so 0 is blue and 1 is red. A thumbnail given to
        // a neighbouring view would show the wrong colour.
        server.serve(path, i % 2 ? png(255, 0, 0) : png(0, 0, 255));
        views.push_back(ui::ImageView::create());
        loader.setImage(views.back(), server.url(path));
    }
    ASSERT_TRUE(runUntilIdle());
    for (int i = 0; i < kThumbnails; ++i) {
        EXPECT_EQ(colourOf(views[i]->image()), i % 2 ? "red" : "blue") << i;
        // Exactly one request each: a burst of this size may not drop a load or repeat one.
        EXPECT_EQ(server.requestsFor("/thumb/" + std::to_string(i) + ".png"), 1) << i;
    }
}

TEST_F(ImageLoaderTest, AFailedLoadKeepsThePlaceholderAndTheNextAskTriesAgain) {
    const Bytes good = png(255, 0, 0).body;
    // The first row carries a valid image, so the status alone must refuse it; the next four are
    // refused for their status or their body. The truncated row is the first half of an image that
    // loads when whole.
    const std::pair<const char*, ImageServer::Answer> faults[] = {
        {"404 carrying an image", {404, "image/png", good}},
        {"500", {500, "text/plain", {'n', 'o'}}},
        {"200 not an image", {200, "image/png", Bytes(64, 0x5a)}},
        {"200 truncated image", {200, "image/png", Bytes(good.begin(), good.begin() + good.size() / 2)}},
        {"200 empty", {200, "image/png", {}}},
        {"connection closed without an answer", {200, "", {}, true}},
    };
    int n = 0;
    for (const auto& [what, fault] : faults) {
        SCOPED_TRACE(what);
        // A path for each fault, so the request counts of one row do not run into the next.
        const std::string path = "/fault/" + std::to_string(n++);
        server.serve(path, fault);
        auto view = ui::ImageView::create();
        loader.setImage(view, server.url(path), placeholder);
        ASSERT_TRUE(runUntilIdle());
        // At least one and not exactly one, which leaves room for a request being repeated after a
        // fault.
        EXPECT_GE(server.requestsFor(path), 1);
        EXPECT_EQ(view->image(), placeholder);
        // The failure leaves no entry behind, so the next ask goes to the server instead of
        // repeating the old result.
        EXPECT_EQ(loader.cache().count(), 0u);

        server.serve(path, png(255, 0, 0));
        // Read after the fault, because the number of requests it caused is left open; the check
        // below then counts just the second ask.
        const int before = server.requestsFor(path);
        loader.setImage(view, server.url(path), placeholder);
        ASSERT_TRUE(runUntil([&] { return colourOf(view->image()) == "red"; }));
        EXPECT_EQ(server.requestsFor(path), before + 1);
        // The next row expects an empty cache after its fault, and this row's good image would
        // break that.
        loader.cache().clear();
    }
}

TEST_F(ImageLoaderTest, AnAddressThatCannotBeLoadedKeepsThePlaceholder) {
    // A well-formed address with no listener at its port, so the load fails when connecting and
    // not when the address is read.
    const std::string unreachable =
        "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/red.png";
    for (const std::string& url : {std::string(), std::string("not an address"), std::string("http://a b/c.png"),
                                   std::string("ftp://127.0.0.1/red.png"), unreachable}) {
        SCOPED_TRACE(url);
        for (const ImagePtr& shown : {placeholder, ImagePtr()}) {
            auto view = ui::ImageView::create();
            // Gives the view something to lose: even with no placeholder, the check then shows
            // that the call cleared it.
            view->setImage(earlier);
            loader.setImage(view, url, shown);
            EXPECT_EQ(view->image(), shown);
            ASSERT_TRUE(runUntilIdle());
            // Checked again once idle, because a failure reported later must not change what the
            // view shows.
            EXPECT_EQ(view->image(), shown);
        }
    }
    EXPECT_EQ(loader.cache().count(), 0u);
    // A null view is accepted and starts nothing, although the address itself is good.
    loader.setImage(nullptr, server.url("/red.png"));
    EXPECT_EQ(loader.loadsInFlight(), 0u);
}

TEST_F(ImageLoaderTest, TheLoaderGoingFirstLeavesViewsAsTheyAre) {
    auto view = ui::ImageView::create();
    {
        ImageLoader shortLived;
        server.hold("/red.png");
        shortLived.setImage(view, server.url("/red.png"), placeholder);
        // The request is waiting at the server when the block ends, so the loader is destroyed
        // with a load under way.
        ASSERT_TRUE(runUntilHeld("/red.png"));
    }
    server.release("/red.png");
    // The request was cancelled; what it may still post finds no loader.
    loader.setImage(ui::ImageView::create(), server.url("/blue.png"));
    ASSERT_TRUE(runUntilIdle());
    // Runs what is still queued before the view is checked.
    core::RunLoop::main().runPending();
    EXPECT_EQ(view->image(), placeholder);
}

// A hostile catalogue's thumbnails: each decodes at most at the size its view draws it (its bounds at the
// screen's scale), or is refused when decoding it would take more than the loader allows; the process's peak
// shows what it cost. Before, PNG decoded whole whatever its view (256 MB for this one) and a progressive JPEG
// of a kilobyte took 1.5 GB.
TEST_F(ImageLoaderTest, AHostileThumbnailCostsNoMoreThanItsViewShows) {
    constexpr std::size_t MB = 1 << 20;
    // With two pixels to a point, a tile of 150 x 131 points needs 300 x 262 pixels, hence the 300
    // expected in the first row.
    core::Device::current().setScale(2);
    server.serve("/bomb.png", {200, "image/png", testimages::largeSolidPng(8192, 8192, 255, 255, 255)});
    server.serve("/large.png", {200, "image/png", testimages::largeSolidPng(4096, 4096, 255, 255, 255)});
    server.serve("/interlaced.png",
                 {200, "image/png", testimages::largeSolidPng(4096, 4096, 255, 255, 255, 255, true)});
    const Bytes kilobyte = testimages::solidJpeg(16, 16, 1, 2, 3, true);
    // The data stays that of a 16 x 16 image; only the declared size is raised, so the cost of
    // decoding has little to do with the length of the file.
    server.serve("/progressive.jpg", {200, "image/jpeg", testimages::declaringSize(kilobyte, 16384, 16384)});
    struct Case {
        const char* what;
        const char* path;
        ui::Rect frame;
        ui::ContentMode mode;
        int pixelWidth;  // 0: refused, the placeholder stays
        std::size_t peakLimit;
    };
    // At four bytes a pixel, 4096 x 4096 takes 64 MB, well over both limits. The scaled rows must
    // therefore decode to a smaller size, and the refused rows must give up before they allocate
    // the whole image.
    const Case cases[] = {
        {"an 8192 x 8192 png in a tile", "/bomb.png", {0, 0, 150, 131}, ui::ContentMode::ScaleToFill, 300, 16 * MB},
        {"a view not laid out yet: the screen's size", "/large.png", {}, ui::ContentMode::ScaleToFill, 960, 16 * MB},
        {"a view that shows it unscaled: its own size", "/large.png", {0, 0, 150, 131}, ui::ContentMode::Center, 0,
         4 * MB},
        {"an interlaced 4096 x 4096 png in a tile", "/interlaced.png", {0, 0, 150, 131}, ui::ContentMode::ScaleToFill,
         0, 4 * MB},
        {"a progressive jpeg of a kilobyte declaring 16384 x 16384", "/progressive.jpg", {0, 0, 150, 131},
         ui::ContentMode::ScaleToFill, 0, 4 * MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two rows use the same address at different sizes; a cached image could spare the second
        // one the decoding that is measured here.
        loader.cache().clear();
        auto view = ui::ImageView::create(c.frame);
        view->setContentMode(c.mode);
        // Created after the view and right before the load, so the growth it reports is that of
        // the load.
        PeakMemory peak;
        loader.setImage(view, server.url(c.path), placeholder);
        // Decoding a large image takes seconds in the sanitizer build.
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return loader.loadsInFlight() == 0; }, 6 * kBound));
        ASSERT_NE(view->image(), nullptr);
        // A refused image counts as width 0, matching the table, since the view then still has the
        // placeholder object.
        EXPECT_EQ(view->image() == placeholder ? 0 : view->image()->pixelWidth(), c.pixelWidth);
        if (view->image() != placeholder) {
            // The image keeps reporting its full size in points although fewer pixels were
            // decoded: 8192 wide for the first row, with 300 pixels behind it.
            EXPECT_FLOAT_EQ(view->image()->size().width, c.path == std::string("/bomb.png") ? 8192 : 4096);  // its own
        }
        EXPECT_LE(peak.growth(), PeakMemory::allowing(c.peakLimit)) << "peak " << peak.growth() / MB << " MB";
    }
    // The device is shared by the whole process, so the scale set above must not carry over into
    // other tests.
    core::Device::current().reset();
}

// The Explore list's case against the demo catalogue: every category's image, the one that answers 404
// keeping the placeholder.
TEST(ImageLoaderCatalogue, FillsTheCategoryRowsFromTheDemoServer) {
    catalogue_server::CatalogueServer server;
    server.start();
    ImageLoader loader;
    const ImagePtr placeholder = ui::Image::fromData(testimages::solidPng(2, 2, 128, 128, 128));
    // Holds the views for the length of the downloads and keeps each title beside its view for the
    // checks.
    std::vector<std::pair<std::string, ViewPtr>> rows;
    for (const catalogue_server::Category& category : server.handler().catalogue().categories()) {
        rows.emplace_back(category.title, ui::ImageView::create());
        loader.setImage(rows.back().second, server.baseUrl() + category.item["img"].get<std::string>(), placeholder);
    }
    // With no categories the loop below would check nothing and the case would pass empty.
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return loader.loadsInFlight() == 0; }, kBound));
    for (const auto& [title, view] : rows) {
        ASSERT_NE(view->image(), nullptr) << title;
        // This is the category whose image answers 404. The others are checked by width, which the
        // server sets for category thumbnails.
        if (title == "Coming Soon")
            EXPECT_EQ(view->image(), placeholder);
        else
            EXPECT_EQ(view->image()->pixelWidth(), catalogue_server::ThumbnailCache::kCategorySize) << title;
    }
    server.stop();
}
