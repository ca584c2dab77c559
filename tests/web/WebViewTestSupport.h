/*
 * Drives a web view in a window against a test server and records what the view tells its
 * delegate. A test puts answers on the server, calls load or tap, waits with settle, then reads
 * takeLog for the delegate calls or shownAt for the pixels. SetUp attaches the delegate before a
 * test can start a load, so the log holds the calls from the first load on.
 */
#pragma once

#include "tests/support/FreshProcess.h"
#include "tests/support/ImageServer.h"
#include "tests/support/TestHttpServer.h"

#include "platform/core/RunLoop.h"
#include "platform/net/UrlRequest.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Tells every call it gets as a line of its log; refuses the navigations `refuse` picks.
class RecordingDelegate : public web::WebViewDelegate {
public:
    std::vector<std::string> log;
    // Left empty, it lets navigations through; returning true refuses the load.
    std::function<bool(const net::UrlRequest&, web::WebViewNavigationType)> refuse;
    std::function<void(web::WebView&)> onFinish;

    // There is no default case, so a compiler can warn when the enum gains a value; a value
    // outside the cases gives "?".
    static const char* name(web::WebViewNavigationType type) {
        using T = web::WebViewNavigationType;
        switch (type) {
        case T::LinkClicked: return "link";
        case T::FormSubmitted: return "form";
        case T::BackForward: return "backforward";
        case T::Reload: return "reload";
        case T::FormResubmitted: return "resubmit";
        case T::Other: return "other";
        }
        return "?";
    }

    bool shouldStartLoadWithRequest(web::WebView&, const net::UrlRequest& request, web::WebViewNavigationType type) override {
        // Calling an empty std::function throws, so it is tested first.
        const bool refused = refuse && refuse(request, type);
        // Written for both outcomes, so a refused navigation leaves a line too: "refuse link " and
        // the address.
        log.push_back(std::string(refused ? "refuse " : "should ") + name(type) + " " + request.url);
        return !refused;
    }
    void webViewDidStartLoad(web::WebView&) override { log.push_back("start"); }
    void webViewDidFinishLoad(web::WebView& view) override {
        log.push_back("finish");
        if (onFinish) onFinish(view);
    }
    void didFailLoadWithError(web::WebView&, const web::WebViewError& error) override {
        log.push_back("fail " + std::to_string(error.code()));
        lastError = error;
    }
    // The whole error of the latest failure, of which the log keeps only the code. Neither a later
    // success nor takeLog clears it.
    web::WebViewError lastError;
};

// A window with a web view filling it, driven as a user would through the test driver, on a clean main
// run loop with a manual clock.
class WebViewTest : public ::testing::Test {
protected:
    static constexpr core::TimeInterval kBound = 20;

    core::RunLoop& loop = core::RunLoop::main();
    ImageServer server;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<web::WebView> webView;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::unique_ptr<ui::TestDriver> driver;

    void SetUp() override {
        FreshProcess::useManualClock();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 480});
        webView = web::WebView::create({0, 0, 320, 480});
        window->addSubview(webView);
        webView->setDelegate(delegate);
        // The 2 goes with the factor in shownAt; change both together.
        driver = std::make_unique<ui::TestDriver>(window, 2);
        ui::View::flushPendingLayouts();
    }
    void TearDown() override {
        // Dropped in the reverse order of SetUp: the driver was made from the window, so it goes
        // first.
        driver.reset();
        webView.reset();
        window.reset();
    }

    void put(const std::string& target, int status, const std::string& type, std::string_view body,
             std::string headers = {}) {
        // The body is copied by its length, so the caller's buffer may go away afterwards and zero
        // bytes inside it are kept.
        server.serve(target, {status, type, std::vector<std::uint8_t>(body.begin(), body.end()), false, std::move(headers)});
    }
    void putHtml(const std::string& target, std::string_view html) { put(target, 200, "text/html", html); }
    void putRedirect(const std::string& target, const std::string& location, int status = 302) {
        put(target, status, "text/plain", "moved", "Location: " + location + "\r\n");
    }
    // Asked for, it is not answered until the test ends.
    void hold(const std::string& target) { server.hold(target); }
    int requestCount(const std::string& target) const { return server.requestsFor(target); }
    static std::string closedUrl() { return "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/"; }

    // Until no load runs and the page shown has its images and its last layout.
    bool settle() {
        return loop.runUntil([&] { return !webView->isLoading() && !webView->isLoadingResources(); }, kBound);
    }
    // True means that loading came to an end within kBound, not that it succeeded: a failed page
    // settles too, so look in the log for "finish" or "fail".
    bool load(const std::string& target) {
        webView->loadRequest({server.url(target)});
        return settle();
    }
    void tap(ui::Point point) { driver->tap(nullptr, point); }
    std::vector<std::string> takeLog() { return std::exchange(delegate->log, {}); }

    // What the window shows now, in points (the frame is at scale 2).
    std::uint32_t shownAt(ui::Point point) {
        driver->display().render();
        // Point (10.5, 20) reads pixel (21, 40); the mask drops the top byte and leaves 24 bits of
        // colour.
        return driver->display().frame().pixel(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2)) & 0xffffff;
    }
};
