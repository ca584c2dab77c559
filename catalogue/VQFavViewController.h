#pragma once

#include "catalogue/JXCollectionViewDataSource.h"
#include "catalogue/JXCollectionViewDelegate.h"
#include "platform/kit/PullToRefreshHeaderDelegate.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <string_view>

class JXCollectionView;

// The favourites screen, root of the third tab: the starred videos as a grid of video tiles, filled from
// the favourites store, whose favObjects it reads anew for every count, tile, height and selection (it
// keeps no copy). The grid reloads when the screen comes into view after the store changed, and on
// pull-to-refresh; scrolling hides and shows the bars as on the feed screens. Its view comes from the same
// interface files as the feed screen's. Main thread only; held by a shared_ptr.
class VQFavViewController : public ui::ViewController,
                            public JXCollectionViewDelegate,
                            public JXCollectionViewDataSource,
                            public ui::ScrollViewDelegate,
                            public kit::PullToRefreshHeaderDelegate {
public:
    // Titled "Favorites"; nothing else is prepared before the view loads.
    explicit VQFavViewController(std::string nibName);
    ~VQFavViewController() override;

    std::string_view className() const override { return "VQFavViewController"; }

    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    // The tab bar as barsHidden says; after a change of the store, one reload with the header loading.
    void viewDidAppear(bool animated) override;
    void viewDidLoad() override;

    // --- the grid's data source and delegate
    long numberOfViewsInCollectionView(JXCollectionView& grid) override;
    std::shared_ptr<JXCollectionViewCell> viewAtIndex(JXCollectionView& grid, long index) override;
    float heightForViewAtIndex(long index) override;
    // Opens the video the tapped tile shows while the store still holds it; after it was un-starred (the
    // grid not yet reloaded, so the index may name another item or none), nothing.
    void didSelectView(JXCollectionView& grid, JXCollectionViewCell& view, long index) override;

    // --- the bars: both hidden (expand) or both shown (contract, even when showing if forced)
    void expand();
    void contract(bool force);
    void commitChangesDueToScroll(ui::ScrollView& scrollView);

    // --- the grid's scrolling; the end of a drag fetches nothing
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    bool scrollViewShouldScrollToTop(ui::ScrollView& scrollView) override;

    void didRequestRefresh(kit::PullToRefreshHeader& header) override;

    const std::shared_ptr<JXCollectionView>& collectionView() const { return collectionView_; }
    void setCollectionView(std::shared_ptr<JXCollectionView> view) { collectionView_ = std::move(view); }
    float startContentOffset() const { return startContentOffset_; }
    float lastContentOffset() const { return lastContentOffset_; }

private:
    template <class T>
    std::weak_ptr<T> weakSelf();
    void clearGridDelegates();
    // Reloads the grid, ends the header's loading state later and clears favoritesChanged.
    void reloadFavorites();

    float startContentOffset_ = 0;
    float lastContentOffset_ = 0;
    std::shared_ptr<JXCollectionView> collectionView_;
};
