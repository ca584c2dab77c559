#pragma once

#include "catalogue/JXCollectionViewDataSource.h"
#include "catalogue/JXCollectionViewDelegate.h"
#include "catalogue/TileHeightCache.h"
#include "catalogue/VQPaginator.h"
#include "platform/core/Value.h"
#include "platform/kit/PageFetcherDelegate.h"
#include "platform/kit/PullToRefreshHeaderDelegate.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <string_view>

class JXBroView;
class JXCollectionView;

// The feed screen: a catalogue feed as a grid of video tiles, fetched page by page with endless paging,
// pull-to-refresh and bars that hide while the content is scrolled up. Made as the main feed of the
// first tab, or for the feed of one category or one search. Its root view comes from the interface file
// it is given: "JXViewController_iPad" on a tablet, "JXViewController_iPhone" on a phone. Main thread only;
// held by a shared_ptr.
class JXViewController : public ui::ViewController,
                         public JXCollectionViewDelegate,
                         public JXCollectionViewDataSource,
                         public ui::ScrollViewDelegate,
                         public kit::PageFetcherDelegate,
                         public kit::PullToRefreshHeaderDelegate {
public:
    static constexpr const char* kCellIdentifier = "MyCell";
    static constexpr int kPageSize = 35;
    static constexpr int kRefreshHeaderTag = 998;
    static constexpr core::TimeInterval kEndLoadingDelay = 0.5;
    // The tab bar's height: the content view reaches under its place when it slides away.
    static constexpr float kTabBarRoom = 49;

    // The main feed of the catalogue server, titled "Tovix", with the help button.
    explicit JXViewController(std::string nibName);
    // The feed at `sourceURL` (an address that already carries a query), with an empty title.
    JXViewController(std::string nibName, std::string sourceURL);
    ~JXViewController() override;

    std::string_view className() const override { return "JXViewController"; }

    // The help button's action: the help page in a browser presented over the screen, once the
    // advertising SDK has started; before that, nothing.
    void loadHelp();

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // --- the grid's data source and delegate
    long numberOfViewsInCollectionView(JXCollectionView& grid) override;
    std::shared_ptr<JXCollectionViewCell> viewAtIndex(JXCollectionView& grid, long index) override;
    float heightForViewAtIndex(long index) override;
    void didSelectView(JXCollectionView& grid, JXCollectionViewCell& view, long index) override;
    // A video tile from the grid's pool (or a new one) filled with the item, its star showing whether the
    // favourites hold the item, its first tap armed: what every grid screen hands out.
    static std::shared_ptr<JXBroView> tileForItem(JXCollectionView& grid, const core::Value& item);
    // The grid's pull-to-refresh header (tag kRefreshHeaderTag among its own subviews), or none.
    static std::shared_ptr<kit::PullToRefreshHeader> refreshHeaderOf(const JXCollectionView* grid);
    // Ends the header's loading state kEndLoadingDelay from now, if it is still there; none: nothing.
    static void endLoadingLater(const std::shared_ptr<kit::PullToRefreshHeader>& header);

    // --- the bars: both hidden (expand) or both shown (contract), animated, kept in barsHidden
    void expand();
    void contract();
    void commitChangesDueToScroll(ui::ScrollView& scrollView);

    // --- the grid's scrolling
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // The bottom of the content pulled above the grid's bottom edge (strictly).
    bool detectEndofScroll();
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    bool scrollViewShouldScrollToTop(ui::ScrollView& scrollView) override;

    // --- the fetcher and the pull-to-refresh header
    void didReceivePage(kit::PageFetcher& fetcher, const core::Array& items) override;
    void didReset(kit::PageFetcher& fetcher) override;
    void didFailPage(kit::PageFetcher& fetcher) override;
    void didRequestRefresh(kit::PullToRefreshHeader& header) override;

    const core::Array& items() const { return items_; }
    void setItems(core::Array items) {
        items_ = std::move(items);
        tileHeights_.clear();
    }
    const std::shared_ptr<JXCollectionView>& collectionView() const { return collectionView_; }
    void setCollectionView(std::shared_ptr<JXCollectionView> view) { collectionView_ = std::move(view); }
    const std::shared_ptr<VQPaginator>& vqPaginator() const { return vqPaginator_; }
    void setVqPaginator(std::shared_ptr<VQPaginator> paginator);

    float startContentOffset() const { return startContentOffset_; }
    float lastContentOffset() const { return lastContentOffset_; }

private:
    JXViewController(std::string nibName, std::string sourceURL, std::string title);
    template <class T>
    std::weak_ptr<T> weakSelf();
    std::shared_ptr<kit::PullToRefreshHeader> refreshHeader() const;
    void endHeaderLoadingLater();
    void clearGridDelegates();

    float startContentOffset_ = 0;
    float lastContentOffset_ = 0;
    core::Array items_;
    // Measuring captions is most of a full layout's cost; items only ever grow at the end until a reset.
    TileHeightCache tileHeights_;
    std::shared_ptr<JXCollectionView> collectionView_;
    std::shared_ptr<VQPaginator> vqPaginator_;
    // The help button's target: the button holds its targets weakly, and no shared_ptr to the screen
    // exists yet while the constructor runs. It lives exactly as long as the screen.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};
