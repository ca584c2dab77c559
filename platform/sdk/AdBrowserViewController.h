#pragma once

#include "platform/net/UrlRequest.h"
#include "platform/web/WebViewDelegate.h"
#include "platform/ui/Forward.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace net {
class WebView;
}

namespace ui {
class BarButtonItem;
class Toolbar;
}

namespace sdk {

// The advertising SDK's in-app browser: a page in a web view over a bottom toolbar. Style 0 shows back,
// action, forward and Done; back and forward are enabled as the web view can go, action hands the page's
// address to the system, and Done dismisses the browser, which is presented modally.
class AdBrowserViewController : public ui::ViewController, public web::WebViewDelegate {
public:
    static constexpr int kStyleToolbar = 0;

    AdBrowserViewController(net::UrlRequest request, int style = kStyleToolbar);
    static std::shared_ptr<AdBrowserViewController> create(net::UrlRequest request, int style = kStyleToolbar) {
        return std::make_shared<AdBrowserViewController>(std::move(request), style);
    }
    ~AdBrowserViewController() override;
    std::string_view className() const override { return "AdBrowserViewController"; }

    int style() const { return style_; }
    const net::UrlRequest& request() const { return request_; }
    // Made with the view.
    const std::shared_ptr<web::WebView>& webView() const { return webView_; }
    const std::shared_ptr<ui::Toolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<ui::BarButtonItem>& backItem() const { return back_; }
    const std::shared_ptr<ui::BarButtonItem>& actionItem() const { return action_; }
    const std::shared_ptr<ui::BarButtonItem>& forwardItem() const { return forward_; }
    const std::shared_ptr<ui::BarButtonItem>& doneItem() const { return done_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }

    // --- the web view's delegate: the buttons follow its history
    void webViewDidStartLoad(web::WebView& webView) override;
    void webViewDidFinishLoad(web::WebView& webView) override;
    void didFailLoadWithError(web::WebView& webView, const web::WebViewError& error) override;

private:
    void updateButtons();
    void openInSystem();

    net::UrlRequest request_;
    int style_;
    std::shared_ptr<web::WebView> webView_;
    std::shared_ptr<ui::Toolbar> toolbar_;
    std::shared_ptr<ui::BarButtonItem> back_, action_, forward_, done_;
};

}  // namespace sdk
