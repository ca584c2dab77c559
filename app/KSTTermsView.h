#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <string_view>

namespace web {
class WebView;
}

// The terms of use, shown over the tab frame at launch until they are accepted: the catalogue server's
// terms page in a web view, and two controls. Accept records the acceptance and closes the screen; exit
// records the refusal and ends the process. The view, the web view (outlet "termsView") and the controls
// (actions "accept" and "exit") come from the interface file "KSTTermsView".
class KSTTermsView : public ui::ViewController {
public:
    // The standard user defaults' boolean: YES once the terms have been accepted.
    static constexpr const char* kAcceptedPermissionsKey = "accepted_permissions";

    KSTTermsView() = default;
    std::string_view className() const override { return "KSTTermsView"; }

    // Loads the terms page, with no delegate: nothing reacts to the page loading or failing.
    void viewDidLoad() override;
    void accept(ui::Control& sender);
    // Never returns: the process ends with status 0 without going back to the run loop.
    [[noreturn]] void exit(ui::Control& sender);
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

    const std::shared_ptr<web::WebView>& termsView() const { return termsView_; }
    void setTermsView(std::shared_ptr<web::WebView> view) { termsView_ = std::move(view); }

    void setOutlet(const std::string& name, std::shared_ptr<ui::View> view) override;
    void performAction(const std::string& action, ui::Control& sender) override;

private:
    std::shared_ptr<web::WebView> termsView_;
};
