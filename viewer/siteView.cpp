#include "viewer/siteView.h"

#include "platform/web/WebView.h"
#include "platform/ui/Autoresizing.h"

siteView::siteView(std::string url) : url_(std::move(url)) {}

void siteView::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto& root = view();
    theWeb_ = web::WebView::create(root->bounds());
    theWeb_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(theWeb_);
    theWeb_->loadRequest(net::UrlRequest{.url = url_});
}

void siteView::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    if (theWeb_) theWeb_->stopLoading();
    theWeb_.reset();
}
