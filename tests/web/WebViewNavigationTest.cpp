/*
 * Drives a web view against the fixture's server and judges each navigation by the delegate's log,
 * the page shown, the current request and the number of requests the server saw. The delegate is
 * asked first, which logs "should" or "refuse" with the type and address; a permitted load then
 * logs "start" and ends in "finish" or "fail" with the error's number. takeLog() empties the log
 * as it returns it, so tests call it after their preparation to look at the next step alone.
 * load() and settle() wait for the load to end, whether it finished or failed.
 */
#include "tests/web/WebViewTestSupport.h"

#include "platform/ui/ScrollView.h"

using web::WebViewErrorKind;
using Strings = std::vector<std::string>;

namespace {

// A page whose first line is one link, so a tap at (10, 8) lands on its text.
std::string linkPage(const std::string& title, const std::string& href, const std::string& extra = "") {
    // The margins are zeroed so that the text begins at the page's corner; default margins would
    // push it away from the tap point. What is passed as extra comes after the link's paragraph
    // and so never moves the link.
    return "<html><head><title>" + title + "</title></head><body style=\"margin:0\"><p style=\"margin:0\"><a href=\"" +
           href + "\">Follow this link</a></p>" + extra + "</body></html>";
}

// In points of an unscrolled page at scale 1 whose view lies at the window's origin. A test that
// moves the view adds the frame's origin, and one that has scrolled must go back to the top first.
constexpr ui::Point kOnLink{10, 8};
constexpr ui::Point kBelowLink{10, 200};

class WebViewNavigation : public WebViewTest {};

TEST_F(WebViewNavigation, ALoadAsksTheDelegateThenStartsAndFinishes) {
    putHtml("/a.html", linkPage("Page A", "b.html"));
    ASSERT_TRUE(load("/a.html"));
    // A load the program asks for is of type "other". The delegate is asked before "start", so a
    // refusal can still leave no trace of a load.
    EXPECT_EQ(takeLog(), (Strings{"should other " + server.url("/a.html"), "start", "finish"}));
    EXPECT_EQ(webView->request().url, server.url("/a.html"));
    EXPECT_EQ(webView->title(), "Page A");
    EXPECT_FALSE(webView->canGoBack());
    EXPECT_FALSE(webView->isLoading());
}

TEST_F(WebViewNavigation, ATapOnALinkFollowsItAsALinkClicked) {
    putHtml("/dir/a.html", linkPage("Page A", "b.html"));
    putHtml("/dir/b.html", linkPage("Page B", "a.html"));
    ASSERT_TRUE(load("/dir/a.html"));
    // Drops the entries of the first load, or the check for an empty log below would fail on them.
    takeLog();

    tap(kBelowLink);  // no link there
    ASSERT_TRUE(settle());
    EXPECT_TRUE(takeLog().empty());

    tap(kOnLink);
    ASSERT_TRUE(settle());
    // The link says only "b.html", so the address must be resolved against the page's directory:
    // /dir/b.html, not /b.html.
    EXPECT_EQ(takeLog(), (Strings{"should link " + server.url("/dir/b.html"), "start", "finish"}));
    EXPECT_EQ(webView->title(), "Page B");
    EXPECT_TRUE(webView->canGoBack());
}

TEST_F(WebViewNavigation, ATapFollowsALinkWhereItIsDrawnWhereverTheViewLies) {
    putHtml("/a.html", linkPage("Page A", "b.html"));
    putHtml("/b.html", linkPage("Page B", "a.html"));
    // One frame at the origin, one moved down and one moved both ways. In the last, the link is
    // tapped at (50, 108) in the window; taken unconverted as a point of the page, that would lie
    // below the one line of text.
    for (const ui::Rect frame : {ui::Rect{0, 0, 320, 480}, ui::Rect{0, 64, 320, 416}, ui::Rect{40, 100, 240, 300}}) {
        SCOPED_TRACE(frame.y());
        webView->setFrame(frame);
        ASSERT_TRUE(load("/a.html"));
        takeLog();
        // Carries out the layouts still waiting, so that the tap meets the view where the new
        // frame puts it.
        ui::View::flushPendingLayouts();

        tap({frame.x() + kOnLink.x, frame.y() + kOnLink.y});
        ASSERT_TRUE(settle());
        EXPECT_EQ(takeLog(), (Strings{"should link " + server.url("/b.html"), "start", "finish"}));
    }
}

TEST_F(WebViewNavigation, ALinkIsHighlightedWhileTheFingerRestsOnIt) {
    putHtml("/a.html", linkPage("Page A", "b.html", "<div style=\"height:2000px\"></div>"));
    ASSERT_TRUE(load("/a.html"));
    // The same pixel is read before, during and after the touch, so only the change matters and
    // not the colours of the link or page.
    const std::uint32_t before = shownAt({4, 8});
    window->handleTouch(1, ui::TouchPhase::Began, kOnLink);
    const std::uint32_t touched = shownAt({4, 8});
    EXPECT_NE(touched, before);
    EXPECT_LT(touched & 0xff, before & 0xff);  // darker
    // The scroll view takes the touch for a drag: the highlight goes and nothing is followed.
    for (float y = 8; y <= 80; y += 8) window->handleTouch(1, ui::TouchPhase::Moved, {10, y});
    // The finger pulls down a page that is already at its top, so the offset can go below zero.
    // With an offset of -30, the pixel first read at y 8 is looked for at y 38.
    EXPECT_EQ(shownAt({4, 8 - webView->scrollView()->contentOffset().y}), before);
    window->handleTouch(1, ui::TouchPhase::Ended, {10, 80});
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Page A");
}

TEST_F(WebViewNavigation, ADragThatStartsOnALinkFollowsNothing) {
    putHtml("/a.html", linkPage("Page A", "b.html", "<div style=\"height:2000px\"></div>"));
    ASSERT_TRUE(load("/a.html"));
    takeLog();
    driver->drag(nullptr, {kOnLink, {10, 30}, {10, 60}, {10, 90}});
    ASSERT_TRUE(settle());
    // An empty log says more than an unchanged title: the delegate was not even asked about the
    // link.
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(webView->title(), "Page A");
}

TEST_F(WebViewNavigation, EachRedirectIsANavigationOfItsOwn) {
    putRedirect("/start", "/middle");
    // One redirect gives a path and the other a full address, so both forms have to lead on to the
    // next step.
    putRedirect("/middle", server.url("/final.html"), 301);
    putHtml("/final.html", linkPage("Final", "x"));
    ASSERT_TRUE(load("/start"));
    // The chain has one "start" and one "finish", while each address in it is put to the delegate
    // before it is fetched.
    EXPECT_EQ(takeLog(), (Strings{"should other " + server.url("/start"), "start", "should other " + server.url("/middle"),
                                  "should other " + server.url("/final.html"), "finish"}));
    // The request becomes the address that answered, not the one first asked for.
    EXPECT_EQ(webView->request().url, server.url("/final.html"));
}

TEST_F(WebViewNavigation, ARefusedRedirectStopsTheLoadAndLeavesThePage) {
    putHtml("/a.html", linkPage("Page A", "/go"));
    putRedirect("/go", "/movie.mp4");
    ASSERT_TRUE(load("/a.html"));
    takeLog();
    // Returning true refuses. The second argument, the navigation's type, is not needed here.
    delegate->refuse = [](const net::UrlRequest& r, auto) { return r.url.ends_with(".mp4"); };
    tap(kOnLink);
    ASSERT_TRUE(settle());
    // The tap is a "link", but the redirect it leads to is asked about as "other". The load had
    // already started, so refusing the redirect must also end it, with a "fail".
    EXPECT_EQ(takeLog(), (Strings{"should link " + server.url("/go"), "start", "refuse other " + server.url("/movie.mp4"),
                                  "fail " + std::to_string(static_cast<int>(WebViewErrorKind::FrameLoadInterrupted))}));
    // The question comes before the fetch, so a refused address never reaches the server.
    EXPECT_EQ(requestCount("/movie.mp4"), 0);
    EXPECT_EQ(webView->title(), "Page A");
    EXPECT_EQ(webView->request().url, server.url("/a.html"));
    EXPECT_FALSE(webView->canGoBack());
}

TEST_F(WebViewNavigation, ARefusedNavigationStartsNothingAndLeavesEverythingAsItWas) {
    putHtml("/a.html", linkPage("Page A", "b.html"));
    putHtml("/b.html", linkPage("Page B", "media/clip.MP4", "<div style=\"height:2000px\"></div>"));
    ASSERT_TRUE(load("/a.html"));
    // The second page puts one behind it, so canGoBack() has a true value that the refusal could
    // wrongly change.
    ASSERT_TRUE(load("/b.html"));
    // The link must be at the top of the view for kOnLink to hit it.
    webView->scrollView()->setContentOffset({0, 0});
    takeLog();
    delegate->refuse = [](const net::UrlRequest& r, auto) { return r.url.find(".MP4") != std::string::npos; };
    tap(kOnLink);
    ASSERT_TRUE(settle());
    // Refused before anything started, so there is neither "start" nor "fail", unlike a refusal in
    // the middle of a redirect.
    EXPECT_EQ(takeLog(), (Strings{"refuse link " + server.url("/media/clip.MP4")}));
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(webView->title(), "Page B");
    EXPECT_EQ(webView->request().url, server.url("/b.html"));
    EXPECT_TRUE(webView->canGoBack());
    EXPECT_FALSE(webView->canGoForward());
    EXPECT_EQ(requestCount("/media/clip.MP4"), 0);
}

TEST_F(WebViewNavigation, InlineMediaIsATapTargetThatNavigatesToItsAddress) {
    putHtml("/v.html", "<html><body style=\"margin:0\">"
                              "<video width=\"200\" height=\"100\" style=\"display:block\"><source src=\"clip.mov\">"
                              "Your browser shows no video.</video>"
                              "<audio src=\"/songs/a.mp3\" style=\"display:block\"></audio></body></html>");
    ASSERT_TRUE(load("/v.html"));
    takeLog();
    delegate->refuse = [](auto&, auto) { return true; };
    // The video fills (0, 0) to (200, 100), so this is its centre. The audio block begins at y
    // 100, and the next tap lands 15 points into it.
    tap({100, 50});
    tap({100, 115});
    // The video's address comes from its source child, the audio's from its own attribute. Both
    // are asked about as "other", not "link", and within the tap itself, since nothing waits
    // before the log is read.
    EXPECT_EQ(takeLog(), (Strings{"refuse other " + server.url("/clip.mov"), "refuse other " + server.url("/songs/a.mp3")}));
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(webView->request().url, server.url("/v.html"));
}

TEST_F(WebViewNavigation, BackForwardAndReloadWalkTheHistory) {
    for (const char* name : {"a", "b", "c", "d"})
        putHtml(std::string("/") + name + ".html", linkPage(std::string("Page ") + name, "x"));
    ASSERT_TRUE(load("/a.html"));
    ASSERT_TRUE(load("/b.html"));
    ASSERT_TRUE(load("/c.html"));
    takeLog();

    webView->goBack();
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Page b");
    webView->goBack();
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Page a");
    EXPECT_FALSE(webView->canGoBack());
    webView->goBack();  // nothing behind: nothing asked
    webView->goForward();
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Page b");
    EXPECT_TRUE(webView->canGoBack());
    EXPECT_TRUE(webView->canGoForward());
    webView->reload();
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Page b");
    EXPECT_TRUE(webView->canGoForward());
    // Four groups for five calls: going back from the first page asked nothing. A reload has a
    // type of its own and keeps the place in the history.
    EXPECT_EQ(takeLog(), (Strings{"should backforward " + server.url("/b.html"), "start", "finish",
                                  "should backforward " + server.url("/a.html"), "start", "finish",
                                  "should backforward " + server.url("/b.html"), "start", "finish",
                                  "should reload " + server.url("/b.html"), "start", "finish"}));
    // The first load, back from c, forward from a, and the reload: each step through the history
    // fetches the page again.
    EXPECT_EQ(requestCount("/b.html"), 4);

    // A new page drops what lay ahead.
    ASSERT_TRUE(load("/d.html"));
    EXPECT_FALSE(webView->canGoForward());
    // The history was a, b, c with b shown. Loading d replaced c, so one step back from d is b.
    webView->goBack();
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Page b");
}

TEST_F(WebViewNavigation, ARefusedBackLeavesTheHistoryWhereItWas) {
    putHtml("/a.html", linkPage("Page A", "x"));
    putHtml("/b.html", linkPage("Page B", "x"));
    ASSERT_TRUE(load("/a.html"));
    ASSERT_TRUE(load("/b.html"));
    // Refuses by type alone, so the address plays no part; it is set after the two loads that
    // build the history.
    delegate->refuse = [](auto&, web::WebViewNavigationType type) { return type == web::WebViewNavigationType::BackForward; };
    webView->goBack();
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Page B");
    EXPECT_TRUE(webView->canGoBack());
    EXPECT_FALSE(webView->canGoForward());
}

TEST_F(WebViewNavigation, ANewLoadCancelsTheOneUnderWay) {
    hold("/slow.html");
    putHtml("/b.html", linkPage("Page B", "x"));
    webView->loadRequest({server.url("/slow.html")});
    // Waits until the server has the request, so that the next load interrupts one that is really
    // waiting for an answer.
    ASSERT_TRUE(loop.runUntil([&] { return requestCount("/slow.html") == 1; }, kBound));
    ASSERT_TRUE(load("/b.html"));
    const std::string cancelled = "fail " + std::to_string(static_cast<int>(WebViewErrorKind::Cancelled));
    // The first load is cancelled only after the delegate has permitted the second, and before the
    // second starts. The two loads' entries therefore never mix after that "start".
    EXPECT_EQ(takeLog(), (Strings{"should other " + server.url("/slow.html"), "start",
                                  "should other " + server.url("/b.html"), cancelled, "start", "finish"}));

    webView->loadRequest({server.url("/slow.html")});
    EXPECT_TRUE(webView->isLoading());
    webView->stopLoading();
    EXPECT_FALSE(webView->isLoading());
    // Read without running the loop: stopLoading() reports the cancelled load before it returns.
    EXPECT_EQ(takeLog(), (Strings{"should other " + server.url("/slow.html"), "start", cancelled}));
    EXPECT_EQ(webView->title(), "Page B");
}

TEST_F(WebViewNavigation, FailuresEndTheLoadAndKeepThePageShown) {
    putHtml("/a.html", linkPage("Page A", "x"));
    putRedirect("/loop", "/loop");
    put("/blob", 200, "application/octet-stream", std::string(100, '\x01'));
    // One byte over the limit, so the refusal depends on the exact bound.
    put("/huge.html", 200, "text/html", std::string(web::WebView::kMaxPageBytes + 1, 'a'));
    std::string deep;
    for (int i = 0; i < 1500; ++i) deep += "<div>";
    putHtml("/deep.html", deep + "deep");
    // Gives the view a page to keep, against which every failure below is checked.
    ASSERT_TRUE(load("/a.html"));
    struct Case {
        std::string url;
        WebViewErrorKind kind;
    };
    const Case cases[] = {
        {server.url("/loop"), WebViewErrorKind::Network},
        {server.url("/blob"), WebViewErrorKind::UnsupportedContent},
        {server.url("/huge.html"), WebViewErrorKind::Network},
        {server.url("/deep.html"), WebViewErrorKind::PageTooComplex},
        {"ftp://127.0.0.1/file.html", WebViewErrorKind::BadAddress},
        {"not an address", WebViewErrorKind::BadAddress},
        {closedUrl(), WebViewErrorKind::Network},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        takeLog();
        webView->loadRequest({c.url});
        ASSERT_TRUE(settle());
        const Strings log = takeLog();
        // Asked, started, failed is the least a case can log; the redirect loop adds one question
        // for each turn. Even an address that cannot be used is asked about and started before it
        // fails.
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[1], "start");
        EXPECT_EQ(log.back(), "fail " + std::to_string(static_cast<int>(c.kind))) << delegate->lastError.description;
        EXPECT_EQ(webView->title(), "Page A");
        EXPECT_EQ(webView->request().url, server.url("/a.html"));
    }
    // The client's limit of redirects, each put to the delegate.
    EXPECT_EQ(requestCount("/loop"), 11);
}

TEST_F(WebViewNavigation, BackReturnsToWhereThePageWasScrolled) {
    putHtml("/long.html", linkPage("Long", "x", "<div style=\"height:3000px\"></div>"));
    putHtml("/b.html", linkPage("Page B", "x"));
    ASSERT_TRUE(load("/long.html"));
    webView->scrollView()->setContentOffset({0, 700});
    ASSERT_TRUE(load("/b.html"));
    // A new page opens at its top and does not take over the offset of the one before.
    EXPECT_EQ(webView->scrollView()->contentOffset().y, 0);
    webView->goBack();
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Long");
    // The offset belongs to the history entry. It can only be restored once the page is laid out
    // again, as a shorter page could not scroll that far.
    EXPECT_EQ(webView->scrollView()->contentOffset().y, 700);
}

TEST_F(WebViewNavigation, TheViewAndItsDelegateMayGoAwayWhileALoadRuns) {
    hold("/slow.html");
    putHtml("/pics.html", "<html><body><img src=\"/slow.png\"><img src=\"/slow2.png\"></body></html>");
    hold("/slow.png");
    webView->loadRequest({server.url("/pics.html")});
    // The page itself has finished while its first image is still held back, so both kinds of work
    // can be cut off below.
    ASSERT_TRUE(loop.runUntil([&] { return !webView->isLoading() && requestCount("/slow.png") == 1; }, kBound));
    EXPECT_TRUE(webView->isLoadingResources());
    webView->loadRequest({server.url("/slow.html")});
    // The delegate goes first, with a load just begun: the view has to carry on with no one to
    // report to.
    delegate.reset();
    ASSERT_TRUE(loop.runUntil([&] { return requestCount("/slow.html") == 1; }, kBound));
    webView->removeFromSuperview();
    webView.reset();
    // The condition is never true, so the loop just runs for 0.2 seconds and its result means
    // nothing. Anything still due to call the view gets its chance here, and the test passes by
    // not crashing.
    loop.runUntil([] { return false; }, 0.2);
    SUCCEED();
}

TEST_F(WebViewNavigation, AFragmentOfThePageShownOnlyScrollsToIt) {
    putHtml("/long.html", linkPage("Long", "#end", "<div style=\"height:3000px\"></div><p id=\"end\">end</p>"));
    ASSERT_TRUE(load("/long.html"));
    takeLog();
    tap(kOnLink);
    ASSERT_TRUE(settle());
    EXPECT_EQ(takeLog(), (Strings{"should link " + server.url("/long.html#end")}));
    // The target is the last thing on the page, so the view stops at the bottom before the target
    // reaches the top. Hence a lower bound and not an exact offset.
    EXPECT_GT(webView->scrollView()->contentOffset().y, 2500);
    EXPECT_EQ(requestCount("/long.html"), 1);
}

TEST_F(WebViewNavigation, ARemotePageNeverLeadsToAFile) {
    putHtml("/a.html", linkPage("Page A", "file:///etc/hostname"));
    putRedirect("/to-file", "file:///etc/hostname");
    ASSERT_TRUE(load("/a.html"));
    takeLog();
    tap(kOnLink);
    ASSERT_TRUE(settle());
    const std::string bad = "fail " + std::to_string(static_cast<int>(WebViewErrorKind::BadAddress));
    // The delegate permitted the address, yet the load fails: its consent does not open a file to
    // a page from the server.
    EXPECT_EQ(takeLog(), (Strings{"should link file:///etc/hostname", "start", bad}));
    // True here means only that the load ended; the log tells that it failed.
    ASSERT_TRUE(load("/to-file"));
    EXPECT_EQ(takeLog(), (Strings{"should other " + server.url("/to-file"), "start", "should other file:///etc/hostname", bad}));
    EXPECT_EQ(webView->title(), "Page A");
}

}  // namespace
