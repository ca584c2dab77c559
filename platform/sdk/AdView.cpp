/*
 * Runs a loop of fetching, showing and waiting: requestAd starts a fetch, its answer goes to
 * received, and scheduleRequest sets the timer that leads back to requestAd. Serials tell current
 * callbacks from stale ones, requests_ for fetches and scheduled_ for timers. Pausing breaks the
 * loop at the timer; cancelling sets a flag that is not cleared again.
 */
#include "platform/sdk/AdView.h"

#include "platform/core/RunLoop.h"
#include "platform/net/Fetch.h"
#include "platform/sdk/AdBrowserViewController.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AdViewDelegate.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"

namespace sdk {

ui::Size AdView::sizeOfKind(Kind kind) {
    switch (kind) {
        case Kind::Banner320x50: return {320, 50};
        case Kind::Banner728x90: return {728, 90};
        case Kind::Rectangle300x250: return {300, 250};
    }
    return {};
}

AdView::AdView(Kind kind, const ui::Rect& frame) : ui::View({frame.origin, sizeOfKind(kind)}), kind_(kind) {}

AdView::~AdView() {
    if (fetch_) fetch_->cancel();
}

void AdView::setFrame(const ui::Rect& frame) { ui::View::setFrame({frame.origin, sizeOfKind(kind_)}); }

std::string AdView::kindPath() const {
    const ui::Size size = sizeOfKind(kind_);
    return "/ads/" + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
}

// The number is raised before the address is built, so a banner's first request ends in
// "/ads/320x50.jpg?n=1" and each later one differs.
std::string AdView::adAddress() const {
    return AdNetwork::serverAddress() + kindPath() + ".jpg?n=" + std::to_string(requests_);
}

std::string AdView::pageAddress() const { return AdNetwork::serverAddress() + kindPath() + ".html"; }

void AdView::setRefreshInterval(core::TimeInterval seconds) {
    refreshInterval_ = seconds;
    if (seconds > 0) requestAd();
}

void AdView::pauseRefresh() {
    paused_ = true;
    unschedule();
}

void AdView::resumeRefresh() {
    if (cancelled_) return;
    paused_ = false;
    // An ad already requested through setRefreshInterval counts as the first, so resuming then
    // waits for the interval instead of fetching again.
    if (!resumedOnce_ && requests_ == 0) {
        resumedOnce_ = true;
        requestAd();
        return;
    }
    resumedOnce_ = true;
    // With a fetch under way, received sets the next timer itself, now that paused_ is false.
    if (!fetch_) scheduleRequest();
}

void AdView::cancelAd() {
    cancelled_ = true;
    unschedule();
    // Moving the pointer out empties fetch_ before cancel runs, so anything reached from there
    // sees no request under way.
    if (auto fetch = std::move(fetch_)) fetch->cancel();
}

// The run loop is not told: the timer may still fire, but serials start at 1, so none matches 0
// and the callback returns.
void AdView::unschedule() { scheduled_ = 0; }

void AdView::scheduleRequest() {
    if (cancelled_ || paused_ || refreshInterval_ <= 0) return;
    // Pausing and resuming within one interval can leave timers 1 and 2 pending; scheduled_ is
    // then 2, so the first does nothing and only the second requests.
    const std::uint64_t serial = ++scheduleSerial_;
    scheduled_ = serial;
    std::weak_ptr<View> weak = weak_from_this();
    core::RunLoop::main().performAfter(refreshInterval_, weak, [weak, serial] {
        auto self = std::static_pointer_cast<AdView>(weak.lock());
        if (!self || self->scheduled_ != serial) return;
        self->scheduled_ = 0;
        self->requestAd();
    });
}

void AdView::requestAd() {
    if (cancelled_ || AdNetwork::serverAddress().empty()) return;
    unschedule();
    if (fetch_) fetch_->cancel();
    const std::uint64_t request = ++requests_;
    std::weak_ptr<View> weak = weak_from_this();
    net::FetchOptions options{.url = adAddress(), .inactivityTimeout = kRequestTimeout,
                              .wholeTimeout = kRequestTimeout, .maxRedirects = 3, .maxBodyBytes = kMaxAdBytes};
    fetch_ = net::Fetch::start(std::move(options), core::RunLoop::main(), [weak, request](net::FetchResult& result) {
        auto self = std::static_pointer_cast<AdView>(weak.lock());
        // If request 2 started while 1 was under way, a late answer to 1 finds requests_ at 2 and
        // is dropped.
        if (!self || self->requests_ != request) return;
        std::shared_ptr<const ui::Image> image;
        if (!result.error && result.statusCode == 200) image = ui::Image::fromData(result.body);
        self->received(image);
    });
}

void AdView::received(const std::shared_ptr<const ui::Image>& image) {
    // The delegate may release the last other reference to the view; this one keeps it alive until
    // scheduleRequest has run.
    auto keepAlive = weak_from_this().lock();
    // Emptied before the delegate is called, so that isRequestUnderWay is already false inside
    // adViewDidLoadAd.
    fetch_.reset();
    if (image) {
        if (!imageView_) {
            imageView_ = ui::ImageView::create(bounds());
            imageView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
            addSubview(imageView_);
        }
        imageView_->setImage(image);
        ++adsShown_;
        if (auto d = delegate()) d->adViewDidLoadAd(*this);
    }
    // A failed request leaves the ad shown as it was and tries again after the interval.
    scheduleRequest();
}

void AdView::touchesEnded(const ui::TouchSet& touches) {
    ui::View::touchesEnded(touches);
    // A tap counts only after an ad has been shown, and only if the first touch of the set ends
    // inside the view.
    if (adsShown_ == 0 || touches.empty() || !bounds().contains(touches.front()->locationInView(this))) return;
    auto keepAlive = weak_from_this().lock();
    if (auto d = delegate()) d->adViewWillOpenAd(*this);
    // Looked up after the delegate call, so a presenter set in adViewWillOpenAd is used; without
    // one no page opens.
    if (auto presenter = viewControllerForPresentingModalView())
        presenter->presentModalViewController(AdBrowserViewController::create(net::UrlRequest{.url = pageAddress()}),
                                              true);
}

void AdView::describeContent(std::string& out) const {
    out += " ads=" + std::to_string(adsShown_);
    if (paused_) out += " paused";
}

}  // namespace sdk
