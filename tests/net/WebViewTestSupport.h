/*
 * Gives web view tests a delegate that records its calls as text and a fixture that holds a page
 * server, a window and a web view. A test puts pages on the server, calls load(), which waits
 * until the view is idle, and then compares takeLog() or the pixels of snapshot(). The main run
 * loop is shared by all tests in the process, so SetUp and TearDown both clear it.
 */
#pragma once

#include "PageServer.h"

#include "platform/core/RunLoop.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/WebView.h"
#include "platform/net/WebViewDelegate.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Tells every call it gets as a line of its log; refuses the navigations `refuse` picks.
class RecordingDelegate : public net::WebViewDelegate {
public:
    std::vector<std::string> log;
    // Left empty, it refuses nothing: the caller tests it first, since calling an empty
    // std::function throws.
    std::function<bool(const net::UrlRequest&, net::WebViewNavigationType)> refuse;
    // Runs after "finish" is logged, so calls caused by the callback come later in the log.
    std::function<void(net::WebView&)> onFinish;

    static const char* name(net::WebViewNavigationType type) {
        using T = net::WebViewNavigationType;
        // There is no default, so a compiler with switch warnings on can point out a new
        // enumerator; a value outside the cases gives "?".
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

    bool shouldStartLoadWithRequest(net::WebView&, const net::UrlRequest& request, net::WebViewNavigationType type) override {
        const bool refused = refuse && refuse(request, type);
        // A tapped link is logged as "should link " or "refuse link " followed by its address.
        log.push_back(std::string(refused ? "refuse " : "should ") + name(type) + " " + request.url);
        return !refused;
    }
    void webViewDidStartLoad(net::WebView&) override { log.push_back("start"); }
    void webViewDidFinishLoad(net::WebView& view) override {
        log.push_back("finish");
        if (onFinish) onFinish(view);
    }
    void didFailLoadWithError(net::WebView&, const net::WebViewError& error) override {
        log.push_back("fail " + std::to_string(error.code()));
        lastError = error;
    }
    net::WebViewError lastError;
};

// A window with a web view filling it, on a clean main run loop with a manual clock.
class WebViewTest : public ::testing::Test {
protected:
    static constexpr core::TimeInterval kBound = 20;

    core::RunLoop& loop = core::RunLoop::main();
    PageServer server;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<net::WebView> webView;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    void SetUp() override {
        loop.useManualClock();
        loop.cancelAll();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 480});
        webView = net::WebView::create({0, 0, 320, 480});
        window->addSubview(webView);
        webView->setDelegate(delegate);
        ui::View::flushPendingLayouts();
    }
    void TearDown() override {
        // The views go before the loop is cleared, so work queued while they are destroyed is
        // cancelled as well.
        webView.reset();
        window.reset();
        loop.cancelAll();
    }

    // Until no load runs and the page shown has its images and its last layout.
    bool settle() {
        // False means that the bound ran out, so callers should assert the result.
        return loop.runUntil([&] { return !webView->isLoading() && !webView->isLoadingResources(); }, kBound);
    }
    bool load(const std::string& target) {
        webView->loadRequest({server.url(target)});
        return settle();
    }
    void tap(ui::Point point) {
        window->handleTouch(1, ui::TouchPhase::Began, point);
        window->handleTouch(1, ui::TouchPhase::Ended, point);
    }
    // Leaves an empty log behind, so the next call returns only the lines added since this one.
    std::vector<std::string> takeLog() { return std::exchange(delegate->log, {}); }

    // What the window shows, drawn as a renderer does: backgrounds, then each view's content, then its
    // subviews, at their frames and bounds.
    std::unique_ptr<ui::GraphicsContext> snapshot(float scale = 1) {
        // Frames must be up to date before drawTree reads them.
        ui::View::flushPendingLayouts();
        auto context = std::make_unique<ui::GraphicsContext>(window->bounds().size, scale);
        context->clear(ui::Color::whiteColor());
        drawTree(*window, *context);
        return context;
    }

    static void drawTree(ui::View& view, ui::GraphicsContext& gc) {
        // A hidden view takes its whole subtree with it.
        if (view.isHidden()) return;
        gc.save();
        gc.translate(view.frame().x(), view.frame().y());
        const ui::Rect local{0, 0, view.frame().width(), view.frame().height()};
        gc.clip(local);
        gc.fill(local, view.backgroundColor());
        // Clip and background are set before this shift, so they stay with the frame while the
        // content scrolls. With a frame at (10, 20) and bounds starting at (0, 100), content at
        // (0, 130) lands at (10, 50).
        gc.translate(-view.bounds().x(), -view.bounds().y());
        view.draw(gc, view.bounds());
        for (auto& sub : view.subviews()) drawTree(*sub, gc);
        // Undoes the clip and both translations, so the next sibling starts from the parent's
        // coordinates.
        gc.restore();
    }

    // Drops the alpha byte: 0xff336699 becomes 0x336699.
    static std::uint32_t rgb(std::uint32_t argb) { return argb & 0xffffff; }
};
