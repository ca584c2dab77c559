#pragma once

#include "downloads/KYPhotoDelegate.h"
#include "platform/core/Forward.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class KYPhoto;
class ZoomingScrollView;

// The full-screen photo viewer: one zoomable page per photo in a horizontal paging scroll view, 20 black
// points between neighbours, the shown photo and its two neighbours loaded in the background. Around it the
// controls (status bar, navigation bar with Done and Action, a toolbar with previous and next when there are
// two or more photos) fade out 5 s after the last interaction. Shown inside a navigation controller of its
// own, presented modally.
class KYPhotoBrowser : public ui::ViewController,
                       public ui::ScrollViewDelegate,
                       public KYPhotoDelegate,
                       public ui::AlertViewDelegate {
public:
    static constexpr float kPageGap = 20;  // black between neighbouring pages
    static constexpr core::TimeInterval kControlHidingDelay = 5.0;
    static constexpr core::TimeInterval kControlFadeDuration = 0.35;
    static constexpr float kToolbarHeightPortrait = 44, kToolbarHeightLandscape = 32;

    // One or more photos.
    static std::shared_ptr<KYPhotoBrowser> create(std::vector<std::shared_ptr<KYPhoto>> photos);
    explicit KYPhotoBrowser(std::vector<std::shared_ptr<KYPhoto>> photos);
    ~KYPhotoBrowser() override;
    std::string_view className() const override { return "KYPhotoBrowser"; }

    const std::vector<std::shared_ptr<KYPhoto>>& photos() const { return photos_; }
    std::size_t currentPageIndex() const { return currentPageIndex_; }
    const std::shared_ptr<ui::ScrollView>& pagingScrollView() const { return pagingScrollView_; }
    const std::set<std::shared_ptr<ZoomingScrollView>>& visiblePages() const { return visiblePages_; }
    const std::set<std::shared_ptr<ZoomingScrollView>>& recycledPages() const { return recycledPages_; }
    const std::shared_ptr<ui::Toolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<ui::BarButtonItem>& previousButton() const { return previousButton_; }
    const std::shared_ptr<ui::BarButtonItem>& nextButton() const { return nextButton_; }
    bool controlsArmed() const { return controlVisibilityTimer_ != nullptr; }

    void didReceiveMemoryWarning() override;
    void viewDidUnload() override;
    void viewDidLoad() override;
    void addToRoll();
    // The album's answer: no error means saved.
    void didFinishSaving(const std::optional<std::string>& error);
    // The confirmation's one button only closes it.
    void clickedButtonAtIndex(ui::AlertView&, int) override {}
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void performLayout();

    // The photo's image, or none after starting its load (the page then waits for displayImage).
    std::shared_ptr<const ui::Image> imageAtIndex(std::size_t index);
    void photoDidFinishLoading(KYPhoto& photo) override;
    void photoDidFailToLoad(KYPhoto& photo) override;

    void tilePages();
    bool isDisplayingPageForIndex(std::size_t index) const;
    std::shared_ptr<ZoomingScrollView> pageDisplayedAtIndex(std::size_t index) const;
    void configurePage(ZoomingScrollView& page, std::size_t index);
    std::shared_ptr<ZoomingScrollView> dequeueRecycledPage();
    void didStartViewingPageAtIndex(std::size_t index);

    ui::Rect frameForPagingScrollView() const;
    ui::Rect frameForPageAtIndex(std::size_t index) const;
    ui::Size contentSizeForPagingScrollView() const;
    ui::Point contentOffsetForPageAtIndex(std::size_t index) const;
    ui::Rect frameForToolbarAtOrientation(ui::InterfaceOrientation orientation) const;

    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

    void updateNavigation();
    void jumpToPageAtIndex(std::size_t index);
    void gotoPreviousPage();
    void gotoNextPage();

    void setControlsHidden(bool hidden);
    void cancelControlHiding();
    void hideControlsAfterDelay();
    void hideControls();
    void toggleControls();

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, core::TimeInterval duration) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                   core::TimeInterval duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

    // The first photo shown; only before the view has loaded.
    void setInitialPageIndex(std::size_t index);

private:
    std::shared_ptr<KYPhotoBrowser> self();
    // The whole number below `value`, as a photo index clamped to 0 … n − 1.
    std::size_t clampedIndex(double value) const;

    std::vector<std::shared_ptr<KYPhoto>> photos_;
    std::shared_ptr<ui::ScrollView> pagingScrollView_;
    std::set<std::shared_ptr<ZoomingScrollView>> visiblePages_, recycledPages_;
    std::size_t currentPageIndex_ = 0;
    std::size_t pageIndexBeforeRotation_ = 0;
    std::shared_ptr<ui::Toolbar> toolbar_;
    std::shared_ptr<core::Timer> controlVisibilityTimer_;
    std::shared_ptr<ui::BarButtonItem> previousButton_, nextButton_;
    bool performingLayout_ = false;
    bool rotating_ = false;
};
