#pragma once

namespace sdk {

class AdView;

// What an ad view tells, on the main thread.
class AdViewDelegate {
public:
    virtual ~AdViewDelegate() = default;
    // After each ad the view has loaded and shown.
    virtual void adViewDidLoadAd(AdView& /*adView*/) {}
    // Before a tapped ad opens its page.
    virtual void adViewWillOpenAd(AdView& /*adView*/) {}
};

}  // namespace sdk
