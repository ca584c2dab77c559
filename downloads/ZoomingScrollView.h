#pragma once

#include "downloads/UIImageViewTapDelegate.h"
#include "downloads/UIViewTapDelegate.h"
#include "platform/ui/ScrollView.h"

#include <cstddef>
#include <limits>
#include <memory>

class KYPhotoBrowser;
class UIImageViewTap;
class UIViewTap;

// One page of the photo viewer: a scroll view showing one photo fitted and centred, with a spinner while it
// loads. Pinch zooms; a single tap toggles the viewer's controls 0.2 s later; a double tap zooms in to the
// tapped point, or back out from the largest zoom. The viewer reuses pages: `setIndex` with kNoIndex drops
// the photo, and only then can the page show another.
class ZoomingScrollView : public ui::ScrollView,
                          public ui::ScrollViewDelegate,
                          public UIImageViewTapDelegate,
                          public UIViewTapDelegate {
public:
    static constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();
    static constexpr core::TimeInterval kSingleTapDelay = 0.2;

    // Builds the subviews; the viewer then gives the page its owner and an index.
    static std::shared_ptr<ZoomingScrollView> create(const ui::Rect& frame = {});
    explicit ZoomingScrollView(const ui::Rect& frame);
    std::string_view className() const override { return "ZoomingScrollView"; }

    std::shared_ptr<KYPhotoBrowser> photoBrowser() const { return photoBrowser_.lock(); }
    void setPhotoBrowser(std::weak_ptr<KYPhotoBrowser> browser) { photoBrowser_ = std::move(browser); }
    std::size_t index() const { return index_; }
    void setIndex(std::size_t index);

    void displayImage();
    void displayImageFailure();
    void setMaxMinZoomScalesForCurrentBounds();

    const std::shared_ptr<UIViewTap>& tapView() const { return tapView_; }
    const std::shared_ptr<UIImageViewTap>& photoImageView() const { return photoImageView_; }
    const std::shared_ptr<ui::ActivityIndicator>& spinner() const { return spinner_; }

    // Its own scroll delegate.
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewWillBeginZooming(ui::ScrollView&, ui::View* view) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;

    void handleSingleTap(ui::Point point);
    void handleDoubleTap(ui::Point point);
    void singleTapDetected(UIImageViewTap& imageView, const ui::Touch& touch) override;
    void doubleTapDetected(UIImageViewTap& imageView, const ui::Touch& touch) override;
    void singleTapDetected(UIViewTap& view, const ui::Touch& touch) override;
    void doubleTapDetected(UIViewTap& view, const ui::Touch& touch) override;

protected:
    void layoutSubviews() override;

private:
    void build();

    std::weak_ptr<KYPhotoBrowser> photoBrowser_;
    std::size_t index_ = 0;
    std::shared_ptr<UIViewTap> tapView_;
    std::shared_ptr<UIImageViewTap> photoImageView_;
    std::shared_ptr<ui::ActivityIndicator> spinner_;
};
