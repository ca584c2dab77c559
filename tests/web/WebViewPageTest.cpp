/*
 * Checks what a loaded page looks like and does by itself: its size and scale, the pixels drawn,
 * images that come late or broken, charsets, refresh tags, forms and the memory its images take.
 * Tests put answers on the fixture's server, load a page, then read the view's sizes, title or
 * pixels; load() and settle() also wait for the page's images, so the state before them is visible
 * only from the delegate's finish callback. The last tests run the same view against the catalogue
 * server, with full addresses in place of paths.
 */
#include "tests/support/PeakMemory.h"
#include "tests/ui/TestImages.h"
#include "tests/web/WebViewTestSupport.h"

#include "tests/support/ExpectedFile.h"

#include "tools/catalogue-server/CatalogueServer.h"

#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using Strings = std::vector<std::string>;

namespace {

// A PNG of one colour.
std::string solidPng(int width, int height, std::uint32_t argb) {
    // The cast comes before the product, so the count is worked out in std::size_t and not in int.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, argb);
    // The last argument is the length of a row in bytes, four for each pixel.
    auto image = ui::Image::fromPixels(pixels.data(), width, height, width * 4);
    std::string png;
    // Cairo hands over the file in pieces through a plain function pointer, so the lambda can
    // capture nothing and reaches the string through the closure argument.
    cairo_surface_write_to_png_stream(
        image->cairoSurface(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            // Appends by length, since a PNG holds zero bytes that would end a C string early.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    return png;
}

class WebViewPage : public WebViewTest {};

TEST_F(WebViewPage, AWidePageIsScaledDownToTheViewWhenAsked) {
    putHtml("/wide.html", "<html><body style=\"margin:0\"><div style=\"width:960px; height:3000px\">wide</div></body></html>");
    ASSERT_TRUE(load("/wide.html"));
    EXPECT_EQ(webView->pageSize().width, 960);
    EXPECT_EQ(webView->pageScale(), 1);
    EXPECT_EQ(webView->scrollView()->contentSize(), (ui::Size{960, 3000}));

    // Set after the load: the page already shown has to take the new scale without being loaded
    // again.
    webView->setScalesPageToFit(true);
    // The view is 320 wide, so the scale is a third and the content's 3000 points of height become
    // 1000.
    EXPECT_FLOAT_EQ(webView->pageScale(), 320.0f / 960);
    EXPECT_EQ(webView->scrollView()->contentSize(), (ui::Size{320, 1000}));

    // A page that fits is never scaled up.
    putHtml("/narrow.html", "<html><body><p>narrow</p></body></html>");
    ASSERT_TRUE(load("/narrow.html"));
    EXPECT_EQ(webView->pageScale(), 1);
    EXPECT_EQ(webView->scrollView()->contentSize().width, 320);
}

TEST_F(WebViewPage, ImagesArriveAfterTheFirstDrawAndThePageIsLaidOutAgain) {
    putHtml("/pic.html", "<html><body style=\"margin:0; background:#fff\"><img src=\"red.png\"><p id=\"after\">after</p></body></html>");
    put("/red.png", 200, "image/png", solidPng(100, 60, 0xffff0000));
    std::uint32_t atFinish = 0;
    float heightAtFinish = 0;
    // Runs when the page finishes and before its image is in. By the time load() returns the image
    // is there, so the earlier state must be caught here.
    delegate->onFinish = [&](web::WebView& view) {
        atFinish = shownAt({50, 30});
        heightAtFinish = view.pageSize().height;
    };
    ASSERT_TRUE(load("/pic.html"));
    // shownAt() gives red, green and blue without alpha, so white is 0xffffff and the image's red
    // 0xff0000.
    EXPECT_EQ(atFinish, 0xffffffu);  // not there yet
    EXPECT_EQ(shownAt({50, 30}), 0xff0000u);
    // The tag gives no size, so the page learns of the 60 points only from the image. Asking for
    // 40 leaves room for what the line took up without it.
    EXPECT_GT(webView->pageSize().height, heightAtFinish + 40);  // the text moved down below it
    EXPECT_EQ(requestCount("/red.png"), 1);
}

TEST_F(WebViewPage, AMissingImageLeavesThePageAsItIs) {
    // One image the server does not have, one that answers with bytes that are no image.
    putHtml("/pic.html", "<html><body><img src=\"gone.png\" width=\"40\" height=\"40\"><img src=\"bad.png\"><p>text</p></body></html>");
    put("/bad.png", 200, "image/png", "not a png at all");
    ASSERT_TRUE(load("/pic.html"));
    // The page still finishes: a failed image is not reported to the delegate as a failed load.
    EXPECT_EQ(takeLog(), (Strings{"should other " + server.url("/pic.html"), "start", "finish"}));
    EXPECT_EQ(requestCount("/gone.png"), 1);
    EXPECT_EQ(requestCount("/bad.png"), 1);
}

TEST_F(WebViewPage, AnImageOrPlainTextAnswerShowsInAPageOfItsOwn) {
    put("/photo.png", 200, "image/png", solidPng(200, 150, 0xff0000ff));
    ASSERT_TRUE(load("/photo.png"));
    EXPECT_EQ(webView->title(), "photo.png");
    // The page takes the view's width of 320, not the image's 200, but is exactly as high as the
    // image, so nothing is added around it.
    EXPECT_EQ(webView->pageSize(), (ui::Size{320, 150}));
    EXPECT_EQ(shownAt({100, 75}), 0x0000ffu);

    std::string notes = "caf\xE9 <b>not bold</b>\n";
    // Adds 1200 characters with no line break among them; unwrapped, they would make the page far
    // wider than the view.
    for (int i = 0; i < 100; ++i) notes += "a long line ";
    put("/notes.txt", 200, "text/plain; charset=iso-8859-1", notes);
    ASSERT_TRUE(load("/notes.txt"));
    EXPECT_EQ(takeLog().back(), "finish");
    EXPECT_EQ(webView->pageSize().width, 320);  // long lines wrap
}

TEST_F(WebViewPage, APageInAnotherCharsetIsReadInIt) {
    // Here the charset stands only in the page's own meta tag; the next page gives it only in the
    // Content-Type header.
    put("/latin.html", 200, "text/html", "<html><head><meta charset=\"ISO-8859-1\"><title>Caf\xE9</title></head></html>");
    put("/cyrillic.html", 200, "text/html; charset=windows-1251", "<title>\xCF\xF0\xE8\xE2\xE5\xF2</title>");
    ASSERT_TRUE(load("/latin.html"));
    // Titles come out in UTF-8, so the single byte E9 has become C3 A9.
    EXPECT_EQ(webView->title(), "Caf\xC3\xA9");
    ASSERT_TRUE(load("/cyrillic.html"));
    EXPECT_EQ(webView->title(), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
}

TEST_F(WebViewPage, ARefreshTagNavigatesWhenItsTimeComes) {
    putHtml("/wait.html", "<html><head><meta http-equiv=\"refresh\" content=\"5; url=/there.html\"></head><body>wait</body></html>");
    putHtml("/there.html", "<html><head><title>There</title></head><body>there</body></html>");
    ASSERT_TRUE(load("/wait.html"));
    takeLog();
    // The loop's clock is moved by hand: 4.9 seconds is just short of the tag's five, and 0.2 more
    // takes it past.
    loop.advance(4.9);
    EXPECT_TRUE(takeLog().empty());
    loop.advance(0.2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(takeLog(), (Strings{"should other " + server.url("/there.html"), "start", "finish"}));
    EXPECT_EQ(webView->title(), "There");

    // A load in between puts the refresh off for good.
    ASSERT_TRUE(load("/wait.html"));
    // The page has already finished, yet stopLoading() also drops the refresh that is waiting. Ten
    // seconds is twice the tag's delay, so it would have shown.
    webView->stopLoading();
    takeLog();
    loop.advance(10);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(WebViewPage, ATapOnASubmitButtonSendsItsGetForm) {
    putHtml("/form.html", "<html><body style=\"margin:0\"><form action=\"/find\"><input type=\"hidden\" name=\"q\" value=\"big cats\">"
                                 "<input type=\"submit\" value=\"Search\" style=\"display:block; width:100px; height:30px\"></form></body></html>");
    putHtml("/find", "<html><head><title>Found</title></head><body>found</body></html>");
    ASSERT_TRUE(load("/form.html"));
    takeLog();
    // The hidden field takes no room, so the button fills (0, 0) to (100, 30) and this is inside
    // it.
    tap({20, 15});
    ASSERT_TRUE(settle());
    // The space is sent as a plus sign. The button has no name, so its own value is not sent.
    EXPECT_EQ(takeLog(), (Strings{"should form " + server.url("/find?q=big+cats"), "start", "finish"}));
    EXPECT_EQ(requestCount("/find?q=big+cats"), 1);
}

TEST_F(WebViewPage, ASmallPageLooksAsItsReference) {
    putHtml("/look.html", R"(<html><head><style>
        body { margin: 10px; font-family: sans-serif; font-size: 16px; background: #f0f0e8; }
        h1 { font-size: 22px; color: #124; }
        .box { border: 2px solid #c33; border-radius: 6px; padding: 8px; background: #fff; }
        li { color: #363; }
        </style></head><body><h1>Reference page</h1><div class="box">A box with a <a href="x">link</a>
        and <b>bold</b> and <i>italic</i> text that wraps onto a second line.</div>
        <ul><li>first</li><li>second</li></ul><img src="sq.png" width="40" height="20"></body></html>)");
    // Four by two pixels drawn at 40 by 20, so the reference also covers how an image is scaled
    // up.
    put("/sq.png", 200, "image/png", solidPng(4, 2, 0xff2060c0));
    ASSERT_TRUE(load("/look.html"));
    EXPECT_TRUE(ExpectedFile(std::filesystem::path(TOVIX_TEST_FIXTURES) / "web_view_reference.png").matchesFrame(*driver));
}

// A hostile page's images: each decodes at most as wide as the screen (480 pixels here) keeping its size in
// points, and all of a page's decoded pixels together stay within its budget; an image the budget cannot hold
// stays missing (0 high here), and the next page has a budget of its own. Before, 100 images of 4096 by 4096
// took 6.59 GB.
TEST_F(WebViewPage, APagesImagesShareOneBudget) {
    constexpr std::size_t MB = 1 << 20;
    putHtml("/empty.html", "<html><body></body></html>");
    struct Case {
        const char* what;
        // The path without its query; each img tag adds its own number to it.
        std::string image;
        ImageServer::Answer answer;
        int count;
        float pageHeight;  // the images shown, one above the other
        std::size_t peakLimit;
    };
    // At four bytes a pixel, a big image decoded at 480 by 480 takes 921,600 bytes and a hundred
    // take 92,160,000. A tall one takes 46,080,000, so two come to the same sum and fit, while a
    // third does not. The full png would need 256 MB, far over its limit of 24, so it cannot be
    // decoded whole and then shrunk. The last image must be turned down before room is made for
    // the size it declares.
    const Case cases[] = {
        {"100 images of 4096 x 4096", "/big.jpg", {200, "image/jpeg", testimages::solidJpeg(4096, 4096, 200, 30, 30)},
         100, 100 * 4096, 160 * MB},
        {"4 images of 480 x 24000, 46 MB each", "/tall.jpg",
         {200, "image/jpeg", testimages::solidJpeg(480, 24000, 30, 200, 30)}, 4, 2 * 24000, 160 * MB},
        {"an 8192 x 8192 png", "/bomb.png", {200, "image/png", testimages::largeSolidPng(8192, 8192, 255, 255, 255)}, 1,
         8192, 24 * MB},
        {"a progressive jpeg of a kilobyte declaring 16384 x 16384", "/progressive.jpg",
         {200, "image/jpeg", testimages::declaringSize(testimages::solidJpeg(16, 16, 1, 2, 3, true), 16384, 16384)}, 1,
         0, 8 * MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string html = "<html><body style=\"margin:0\">";
        // Each its own address, so that each is fetched and decoded.
        for (int i = 0; i < c.count; ++i) {
            const std::string address = c.image + "?" + std::to_string(i);
            server.serve(address, c.answer);
            html += "<img style=\"display:block\" src=\"" + address + "\">";
        }
        putHtml("/images.html", html + "</body></html>");
        ASSERT_TRUE(load("/empty.html"));  // the last page's images go first
        // Made after the empty page has replaced the last case's images, so the growth is this
        // case's alone.
        PeakMemory peak;
        webView->loadRequest({server.url("/images.html")});
        // A hundred decodes take a while in the sanitizer build.
        ASSERT_TRUE(loop.runUntil([&] { return !webView->isLoading() && !webView->isLoadingResources(); }, 6 * kBound));
        // The images are blocks without margins, so the height is the sum of those shown, and each
        // missing one takes nothing from it.
        EXPECT_EQ(webView->pageSize().height, c.pageHeight);
        EXPECT_LE(peak.growth(), PeakMemory::allowing(c.peakLimit)) << "peak " << peak.growth() / MB << " MB";
        EXPECT_EQ(requestCount(c.image + "?0"), 1);
    }
}

class CataloguePages : public WebViewTest {
protected:
    catalogue_server::CatalogueServer catalogue;
    void SetUp() override {
        WebViewTest::SetUp();
        catalogue.start(0);
    }
    // The reverse of SetUp(): the catalogue still runs while the base class takes down its part,
    // and stops last.
    void TearDown() override {
        WebViewTest::TearDown();
        catalogue.stop();
    }
};

TEST_F(CataloguePages, TheTermsPageLoadsWithNoDelegate) {
    // With no delegate there is no one to ask, and the load must go ahead as if permitted.
    webView->setDelegate({});
    webView->loadRequest({catalogue.baseUrl() + "/termsm.php"});
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Tovix Terms of Use");
    EXPECT_GT(webView->pageSize().height, 480);
}

TEST_F(CataloguePages, AVideoPageShowsItsThumbnailAndOffersItsMediaLinks) {
    webView->setScalesPageToFit(true);
    webView->loadRequest({catalogue.baseUrl() + "/scripts/viewVid.php?q=1001"});
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Welcome to Tovix - Tovix");
    const auto targets = catalogue.requestLog().targets();
    // Read from the server's own log, so the thumbnail was really fetched, and only once.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/thumbs/1001.jpg"), 1);
    // The search below stops at the first entry in the log, so none may be left from the load.
    takeLog();
    // The first media link: refused as the viewer refuses media.
    delegate->refuse = [](const net::UrlRequest& r, auto) { return r.url.find("/media/") != std::string::npos; };
    bool found = false;
    // Where the link lies depends on the text above it, so the taps go down the page until one is
    // answered. Steps of 4 points are smaller than a line of text and cannot pass over one. The
    // refusal keeps the page in place meanwhile.
    for (float y = 150; y < 400 && !found; y += 4) {
        tap({40, y});
        found = !delegate->log.empty();
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(takeLog(), (Strings{"refuse link " + catalogue.baseUrl() + "/media/1001.mp4"}));
}

}  // namespace
