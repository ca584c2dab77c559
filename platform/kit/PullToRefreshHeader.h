#pragma once

#include "platform/core/Value.h"
#include "platform/kit/Forward.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace kit {

// A header that lies just above a scroll view's content and asks its delegate for a refresh when the
// user pulls the content down far enough and lets go. The owner adds it to the scroll view as a
// subview, so it scrolls with the content, and forwards the scroll view's delegate calls
// scrollViewDidScroll and scrollViewDidEndDragging to the entry points of the same names.
//
// Normal: "Pull down to refresh...", the arrow pointing down. Pulling (the content pulled down more
// than kPullThreshold while the finger is on it): "Release to refresh...", the arrow turned.
// Loading: "Loading...", a spinner, and a top content inset of kLoadingInset on the scroll view so
// the header stays in view. The "Last Updated" line shows in every state. Main thread only.
class PullToRefreshHeader : public ui::View {
    struct Private {
        explicit Private() = default;
    };

public:
    enum class State { Normal, Pulling, Loading };

    static constexpr float kPullThreshold = 65;
    static constexpr float kLoadingInset = 60;
    static constexpr core::TimeInterval kStartLoadingDuration = 0.2;
    static constexpr core::TimeInterval kEndLoadingDuration = 0.3;

    // Framed (0, -height, width, height) with the scroll view's bounds size, following its width. The
    // header keeps the scroll view without keeping it alive, for the insets of setState() and
    // endLoading(). Not added to it: the owner does that.
    static std::shared_ptr<PullToRefreshHeader> create(const std::shared_ptr<ui::ScrollView>& scrollView);
    PullToRefreshHeader(const std::shared_ptr<ui::ScrollView>& scrollView, Private);
    std::string_view className() const override { return "PullToRefreshHeader"; }

    // Not kept alive by the header.
    std::weak_ptr<PullToRefreshHeaderDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PullToRefreshHeaderDelegate> delegate) { delegate_ = std::move(delegate); }

    State state() const { return state_; }
    // Shows the state at once, and sends no request. Loading sets the top inset to kLoadingInset;
    // leaving Loading this way sets it back to 0.
    void setState(State state);
    // Unless loading, nothing. Otherwise back to normal with the "Last Updated" line brought up to
    // date, the top inset returning to 0 over kEndLoadingDuration.
    void endLoading();

    // While the finger is on the content: normal and pulling follow the pull's depth.
    void scrollViewDidScroll(ui::ScrollView& scrollView);
    // A release while pulling turns to loading, animates the inset over kStartLoadingDuration and
    // then, if still loading, sends the refresh request.
    void scrollViewDidEndDragging(ui::ScrollView& scrollView);

    const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<ui::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
    const std::shared_ptr<ui::ImageView>& arrowView() const { return arrowView_; }
    const std::shared_ptr<ui::ActivityIndicator>& activityIndicator() const { return activityIndicator_; }

    // Where every header reads the time of day when its delegate gives none; an empty function puts
    // back the system's clock. Tests fix it.
    using DateSource = std::function<core::Date()>;
    static void setDateSource(DateSource source);

private:
    void buildSubviews();
    void show(State state);
    void refreshLastUpdated();
    void requestRefresh();

    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<PullToRefreshHeaderDelegate> delegate_;
    State state_ = State::Normal;
    std::shared_ptr<ui::Label> statusLabel_, lastUpdatedLabel_;
    std::shared_ptr<ui::ImageView> arrowView_;
    std::shared_ptr<ui::ActivityIndicator> activityIndicator_;
    std::shared_ptr<const ui::Image> arrow_, turnedArrow_;
};

}  // namespace kit
