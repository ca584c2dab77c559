#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Forward.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>

namespace net {
class Fetch;
}

namespace ui {
class ImageView;
class ViewController;
}

namespace sdk {

class AdViewDelegate;

// An advertisement of one fixed kind. Each ad is an image fetched from the ad server (AdNetwork's
// serverAddress) at "/ads/WxH.jpg"; a tap tells the delegate and opens "/ads/WxH.html" in the ad browser,
// presented by the view controller for presenting. The view requests nothing until it is given a positive
// refresh interval or resumed; after each answer, while not paused, the next request follows the interval.
class AdView : public ui::View {
public:
    enum class Kind { Banner320x50, Banner728x90, Rectangle300x250 };
    static constexpr core::TimeInterval kDefaultRefreshInterval = 30;
    static constexpr core::TimeInterval kRequestTimeout = 15;
    static constexpr std::size_t kMaxAdBytes = 512 * 1024;

    static ui::Size sizeOfKind(Kind kind);
    // Keeps the frame's origin and takes the kind's size.
    AdView(Kind kind, const ui::Rect& frame);
    static std::shared_ptr<AdView> create(Kind kind, const ui::Rect& frame = {}) {
        return std::make_shared<AdView>(kind, frame);
    }
    ~AdView() override;
    std::string_view className() const override { return "AdView"; }

    Kind kind() const { return kind_; }
    // The frame's size stays the kind's.
    void setFrame(const ui::Rect& frame) override;

    // Not kept alive.
    std::shared_ptr<AdViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AdViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ui::ViewController> viewControllerForPresentingModalView() const { return presenter_.lock(); }
    void setViewControllerForPresentingModalView(std::weak_ptr<ui::ViewController> controller) {
        presenter_ = std::move(controller);
    }

    core::TimeInterval refreshInterval() const { return refreshInterval_; }
    // A positive interval requests an ad at once.
    void setRefreshInterval(core::TimeInterval seconds);
    // The scheduled request is dropped; one under way still completes and is shown.
    void pauseRefresh();
    // The first resume requests the first ad; later ones schedule the next request after the interval.
    void resumeRefresh();
    bool isRefreshPaused() const { return paused_; }
    // Stops loading; nothing stays scheduled and no further request is made.
    void cancelAd();

    // --- what the view is doing, for tests and dumps
    bool isRequestUnderWay() const { return fetch_ != nullptr; }
    bool isRequestScheduled() const { return scheduled_ != 0; }
    int adsShown() const { return adsShown_; }
    std::string adAddress() const;
    std::string pageAddress() const;

    void touchesEnded(const ui::TouchSet& touches) override;

protected:
    void describeContent(std::string& out) const override;

private:
    void requestAd();
    void scheduleRequest();
    void unschedule();
    void received(const std::shared_ptr<const ui::Image>& image);
    std::string kindPath() const;

    Kind kind_;
    std::weak_ptr<AdViewDelegate> delegate_;
    std::weak_ptr<ui::ViewController> presenter_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<net::Fetch> fetch_;
    core::TimeInterval refreshInterval_ = kDefaultRefreshInterval;
    std::uint64_t requests_ = 0;
    std::uint64_t scheduleSerial_ = 0;
    std::uint64_t scheduled_ = 0;  // the serial of the scheduled request, 0 for none
    int adsShown_ = 0;
    bool resumedOnce_ = false;
    bool paused_ = false;
    bool cancelled_ = false;
};

}  // namespace sdk
