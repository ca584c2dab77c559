/*
 * Connects the terms screen to its interface file, which hands over views and actions by name, and
 * stores the user's answer. JXAppDelegate reads that answer at launch to decide whether to show
 * the screen.
 */
#include "app/KSTTermsView.h"

#include "shell/CatalogueAddresses.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/UrlRequest.h"
#include "platform/web/WebView.h"

#include <cstdlib>

void KSTTermsView::viewDidLoad() {
    ViewController::viewDidLoad();
    // The web view is null if no outlet supplied it or the cast in setOutlet failed; the screen
    // then stays without a page.
    if (termsView_) termsView_->loadRequest(net::UrlRequest{.url = CatalogueAddresses::current().termsPage()});
}

void KSTTermsView::accept(ui::Control&) {
    core::UserDefaults::standard().setBool(kAcceptedPermissionsKey, true);
    dismissModalViewControllerAnimated(true);
}

void KSTTermsView::exit(ui::Control&) {
    // Must precede std::exit, which does not return.
    core::UserDefaults::standard().setBool(kAcceptedPermissionsKey, false);
    std::exit(0);
}

bool KSTTermsView::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::Portrait;
}

void KSTTermsView::setOutlet(const std::string& name, std::shared_ptr<ui::View> view) {
    if (name == "termsView") setTermsView(std::dynamic_pointer_cast<web::WebView>(view));
    ViewController::setOutlet(name, std::move(view));
}

void KSTTermsView::performAction(const std::string& action, ui::Control& sender) {
    if (action == "accept") accept(sender);
    else if (action == "exit") exit(sender);
}
