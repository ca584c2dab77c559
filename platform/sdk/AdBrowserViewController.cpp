/*
 * Shows a web request in a web view above a toolbar whose buttons go back, forward, out to the
 * system, or close the screen. loadView builds the two views, viewDidLoad connects the delegate
 * and buttons before starting the load, and viewDidUnload lets go of them. Load callbacks lead to
 * updateButtons, which derives the enabled buttons from the web view's current state. The
 * controller must be owned by a shared_ptr, since viewDidLoad calls shared_from_this.
 */
#include "platform/sdk/AdBrowserViewController.h"

#include "platform/web/WebView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

namespace sdk {

namespace {

using ui::BarButtonItem;

std::shared_ptr<BarButtonItem> space() { return BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace); }

}  // namespace

AdBrowserViewController::AdBrowserViewController(net::UrlRequest request, int style)
    : request_(std::move(request)), style_(style) {}

AdBrowserViewController::~AdBrowserViewController() {
    // Null when the view was never loaded or has been unloaded. The delegate goes first, so
    // stopping the load has no delegate to report to during destruction.
    if (webView_) {
        webView_->setDelegate({});
        webView_->stopLoading();
    }
}

void AdBrowserViewController::loadView() {
    ui::ViewController::loadView();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    const float bar = ui::Toolbar::kHeight;
    webView_ = web::WebView::create({0, 0, bounds.width(), bounds.height() - bar});
    webView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    webView_->setScalesPageToFit(true);
    root->addSubview(webView_);
    toolbar_ = std::make_shared<ui::Toolbar>(ui::Rect{0, bounds.height() - bar, bounds.width(), bar});
    // The flexible top margin keeps the bar at the bottom edge with its height unchanged, while
    // the web view above absorbs a change in height.
    toolbar_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    root->addSubview(toolbar_);
}

void AdBrowserViewController::viewDidLoad() {
    auto self = std::static_pointer_cast<AdBrowserViewController>(shared_from_this());
    webView_->setDelegate(std::weak_ptr<web::WebViewDelegate>(self));
    // The controller owns the buttons and they own these handlers; a strong capture would form a
    // cycle and keep the controller alive.
    std::weak_ptr<AdBrowserViewController> weak = self;

    back_ = BarButtonItem::withImage(ui::Image::named("UIBarButtonItemArrowLeft.png"), BarButtonItem::Style::Plain);
    back_->setTarget(weak, [weak](BarButtonItem&) {
        if (auto browser = weak.lock()) browser->webView_->goBack();
    });
    forward_ = BarButtonItem::withImage(ui::Image::named("UIBarButtonItemArrowRight.png"), BarButtonItem::Style::Plain);
    forward_->setTarget(weak, [weak](BarButtonItem&) {
        if (auto browser = weak.lock()) browser->webView_->goForward();
    });
    action_ = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Action);
    action_->setTarget(weak, [weak](BarButtonItem&) {
        if (auto browser = weak.lock()) browser->openInSystem();
    });
    done_ = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Done);
    done_->setTarget(weak, [weak](BarButtonItem&) {
        if (auto browser = weak.lock()) browser->dismissModalViewControllerAnimated(true);
    });
    // Style 0 is the only style: any other shows the same toolbar.
    toolbar_->setItems({back_, space(), action_, space(), forward_, space(), done_});
    // Sets the buttons before the first load callback. All of them must exist by now, because
    // updateButtons dereferences them whenever there is a web view.
    updateButtons();
    webView_->loadRequest(request_);
}

void AdBrowserViewController::viewDidUnload() {
    // The reset below drops only this reference, so a web view still held by its parent must first
    // stop reporting here.
    if (webView_) webView_->setDelegate({});
    webView_.reset();
    toolbar_.reset();
    back_ = action_ = forward_ = done_ = nullptr;
}

void AdBrowserViewController::updateButtons() {
    // Also covers the time after viewDidUnload, when the button pointers are null as well.
    if (!webView_) return;
    back_->setEnabled(webView_->canGoBack());
    forward_->setEnabled(webView_->canGoForward());
    // The page shown, else the one asked for.
    action_->setEnabled(!webView_->request().url.empty() || !request_.url.empty());
}

// The web view's current address wins; the original request serves only while that address is
// empty.
void AdBrowserViewController::openInSystem() {
    const std::string& shown = webView_->request().url;
    ui::Application::sharedApplication()->openURL(shown.empty() ? request_.url : shown);
}

void AdBrowserViewController::webViewDidStartLoad(web::WebView&) { updateButtons(); }

void AdBrowserViewController::webViewDidFinishLoad(web::WebView&) { updateButtons(); }

// The error itself is not shown or kept; a failed load only refreshes the buttons.
void AdBrowserViewController::didFailLoadWithError(web::WebView&, const web::WebViewError&) { updateButtons(); }

}  // namespace sdk
