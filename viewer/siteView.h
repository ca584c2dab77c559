#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <string_view>

namespace web {
class WebView;
}

// The web viewer of a video page: a web view filling the screen's view, loading the page address it
// was made with when the view loads.
class siteView : public ui::ViewController {
public:
    // initWithUrlDos: the page to show.
    explicit siteView(std::string url);

    std::string_view className() const override { return "siteView"; }

    const std::string& url() const { return url_; }
    // The web view; none before the view loads.
    const std::shared_ptr<web::WebView>& theWeb() const { return theWeb_; }

    void viewDidLoad() override;
    void viewDidUnload() override;

private:
    std::string url_;
    std::shared_ptr<web::WebView> theWeb_;
};
