/*
 * Shows a paged list of videos in the grid and acts as the grid's data source, tap delegate and
 * scroll delegate as well as the fetcher's delegate. Pages arrive in items_, and each item is
 * appended to the grid on its own; a reset empties items_ and the kept tile heights together,
 * since the heights go by index. Dragging feeds the refresh header, hides or shows the bars and,
 * when it ends past the bottom, asks for the next page. The view may be absent while pages arrive,
 * so the fetcher's callbacks check for the grid first.
 */
#include "catalogue/JXViewController.h"

#include "shell/BarShadowStrip.h"
#include "shell/ScreenTitle.h"
#include "shell/Flags.h"
#include "shell/CatalogueAddresses.h"
#include "shell/UITabBarControllerHidable.h"
#include "catalogue/JXBroView.h"
#include "catalogue/JXCollectionView.h"
#include "catalogue/VQFavorites.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/kit/PullToRefreshHeader.h"
#include "platform/web/WebView.h"
#include "platform/sdk/AdBrowserViewController.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LineBreakMode.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "viewer/siteView.h"

#include <cmath>

namespace {

std::shared_ptr<const ui::Image> resizableImage(const char* name, ui::EdgeInsets caps) {
    auto image = ui::Image::named(name);
    return image ? image->resizable(caps) : nullptr;
}

}  // namespace

JXViewController::JXViewController(std::string nibName)
    : JXViewController(std::move(nibName), CatalogueAddresses::current().mainFeed(), "Tovix") {
    auto help = ui::Button::create(ui::Rect(0, 2, 35, 30));
    help->setBackgroundImage(resizableImage("button.png", {10, 4, 2, 4}), ui::ControlState::Normal);
    help->setImage(ui::Image::named("question_small.png"), ui::ControlState::Normal);
    // No shared_ptr to the screen exists during construction, so the handler holds a plain this
    // and is registered under alive_ instead.
    help->addTarget(alive_, [this](ui::Control&) { loadHelp(); }, ui::ControlEvent::TouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(help));
}

JXViewController::JXViewController(std::string nibName, std::string sourceURL)
    : JXViewController(std::move(nibName), std::move(sourceURL), "") {}

JXViewController::JXViewController(std::string nibName, std::string sourceURL, std::string title)
    : ui::ViewController(std::move(nibName)) {
    // The fetcher's delegate is set when the view loads, before its first request: no shared_ptr to
    // the screen exists while it is being made.
    vqPaginator_ = VQPaginator::create(kPageSize, std::move(sourceURL), {});
    setTitle(std::move(title));
}

JXViewController::~JXViewController() {
    // Answers still under way and delayed ends of loading reach no screen.
    clearGridDelegates();
    if (vqPaginator_) vqPaginator_->setDelegate({});
}

// Empty rather than an error when no shared_ptr owns the screen. The delegates are weak because
// the screen owns the grid and the fetcher, and strong ones would keep all of them alive in a
// ring.
template <class T>
std::weak_ptr<T> JXViewController::weakSelf() {
    auto self = std::static_pointer_cast<JXViewController>(weak_from_this().lock());
    return std::static_pointer_cast<T>(self);
}

void JXViewController::setVqPaginator(std::shared_ptr<VQPaginator> paginator) {
    vqPaginator_ = std::move(paginator);
    if (vqPaginator_) vqPaginator_->setDelegate(weakSelf<kit::PageFetcherDelegate>());
}

void JXViewController::loadHelp() {
    if (!adsStarted) return;
    presentModalViewController(
        sdk::AdBrowserViewController::create(net::UrlRequest{.url = CatalogueAddresses::current().helpPage()},
                                             sdk::AdBrowserViewController::kStyleToolbar),
        true);
}

void JXViewController::clearGridDelegates() {
    if (auto header = refreshHeader()) header->setDelegate({});
    if (!collectionView_) return;
    collectionView_->setDelegate({});
    collectionView_->setCollectionViewDelegate({});
    collectionView_->setCollectionViewDataSource({});
}

void JXViewController::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    // Before the reset, because the header is found through collectionView_. items_ stays, so a
    // view loaded again has tiles to show at once.
    clearGridDelegates();
    collectionView_.reset();
}

void JXViewController::viewWillAppear(bool animated) { ui::ViewController::viewWillAppear(animated); }

void JXViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    setTabBarHidden(tabBarController(), barsHidden, false);
}

void JXViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(ui::Color::patternImageNamed("BackgroundPattern.png"));

    const ui::Rect rootFrame = root->frame();
    collectionView_ = std::make_shared<JXCollectionView>(ui::Rect(0, 0, rootFrame.size.width, rootFrame.size.height));
    root->addSubview(collectionView_);
    collectionView_->setCollectionViewDelegate(weakSelf<JXCollectionViewDelegate>());
    collectionView_->setCollectionViewDataSource(weakSelf<JXCollectionViewDataSource>());
    collectionView_->setDelegate(weakSelf<ui::ScrollViewDelegate>());
    collectionView_->setBackgroundColor(ui::Color::clear());
    collectionView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    // Both counts and the data source must be in place before setLoadingView below, because that
    // call runs a full layout and items_ may hold items from an earlier load. A 768 wide grid with
    // 4 columns gets tiles of (768 - 40) / 4 = 182.
    if (core::Device::current().userInterfaceIdiom() == core::Device::Idiom::Pad) {
        collectionView_->setNumColsPortrait(4);
        collectionView_->setNumColsLandscape(5);
    } else {
        collectionView_->setNumColsPortrait(2);
        collectionView_->setNumColsLandscape(4);
    }

    auto loading = ui::Label::create(collectionView_->bounds());
    loading->setText("Loading...");
    loading->setTextAlignment(ui::TextAlignment::Center);
    collectionView_->setLoadingView(loading);

    const auto navigation = navigationController();
    if (navigation) setContentViewFrameTaller(tabBarController(), navigation->view()->bounds(), kTabBarRoom);

    const std::shared_ptr<ui::NavigationBar> bar = navigation ? navigation->navigationBar() : nullptr;
    const ui::Size barSize = bar ? bar->frame().size : ui::Size{};
    navigationItem()->setTitleView(ScreenTitle::label("\t\t\t\t\t\t\t" + title(), barSize));

    vqPaginator_->setDelegate(weakSelf<kit::PageFetcherDelegate>());
    vqPaginator_->fetchFirstPage();

    if (bar) {
        const auto& background = bar->backgroundView();
        background->setImage(resizableImage("navbar_background.png", {1, 1, 1, 1}));
        BarShadowStrip::addOnce(*background, barSize.width);
    }

    auto header = kit::PullToRefreshHeader::create(collectionView_);
    header->setDelegate(weakSelf<kit::PullToRefreshHeaderDelegate>());
    // The tag is what refreshHeader searches for; without it neither scrolling nor the end of a
    // load would reach the header.
    header->setTag(kRefreshHeaderTag);
    collectionView_->addSubview(header);
    // Shows the first request, sent above, as under way; a page or a failure ends it through
    // endHeaderLoadingLater.
    header->setState(kit::PullToRefreshHeader::State::Loading);
}

long JXViewController::numberOfViewsInCollectionView(JXCollectionView&) { return long(items_.size()); }

std::shared_ptr<JXCollectionViewCell> JXViewController::viewAtIndex(JXCollectionView& grid, long index) {
    if (index < 0 || index >= long(items_.size())) return nullptr;
    const core::Value& item = items_[std::size_t(index)];
    // An empty pool and a tile of another class both give null here and lead to a new tile.
    auto tile = std::dynamic_pointer_cast<JXBroView>(grid.dequeueReusableViewWithIdentifier(kCellIdentifier));
    if (!tile) {
        tile = JXBroView::create(ui::Rect());
        tile->setReuseIdentifier(kCellIdentifier);
    }
    const auto key = VQFavorites::keyForIdentifier(item["VID"]);
    const bool starred = key && VQFavorites::sharedInstance()->isInFavorites(*key);
    tile->fillViewWithObject(item);
    tile->favImage()->setSelected(starred);
    // A pooled tile comes back with its recognisers' delegates cleared; without this its first tap
    // would not select it.
    const auto& recognizers = tile->gestureRecognizers();
    if (!recognizers.empty() && !recognizers.front()->delegate()) {
        auto self = std::static_pointer_cast<JXCollectionView>(grid.shared_from_this());
        recognizers.front()->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self));
    }
    return tile;
}

// A full layout asks for every height again, so measured ones are kept. The column width is part
// of the lookup because a rotation can change it, and a height measured for another width would
// not fit. Returning 0 makes the grid lay the tile out square.
float JXViewController::heightForViewAtIndex(long index) {
    if (index < 0 || index >= long(items_.size()) || !collectionView_) return 0;
    const auto i = std::size_t(index);
    const float width = collectionView_->colWidth();
    if (const auto kept = tileHeights_.find(i, width)) return *kept;
    const float height = JXBroView::heightForViewWithObject(items_[i], width);
    tileHeights_.keep(i, width, height);
    return height;
}

void JXViewController::didSelectView(JXCollectionView&, JXCollectionViewCell&, long index) {
    if (index < 0 || index >= long(items_.size())) return;
    const auto navigation = navigationController();
    if (!navigation) return;
    const std::string url = CatalogueAddresses::current().videoPage(items_[std::size_t(index)]["VID"].description());
    navigation->pushViewController(std::make_shared<siteView>(url), true);
}

// Scroll steps call this again and again during a drag; the early return keeps the animation from
// starting anew each time.
void JXViewController::expand() {
    if (barsHidden) return;
    ui::View::beginAnimations();
    barsHidden = 1;
    setTabBarHidden(tabBarController(), true, true);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
    ui::View::commitAnimations();
}

void JXViewController::contract() {
    if (!barsHidden) return;
    ui::View::beginAnimations();
    barsHidden = 0;
    setTabBarHidden(tabBarController(), false, true);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
    ui::View::commitAnimations();
}

// The size of the last step decides whether to act, and the position relative to the start of the
// drag decides which way. From a start of 100, a large enough step to 140 gives -40 and hides the
// bars, one to 60 gives 40 and shows them. Turning back from 200 to 150 still hides, as 150 is
// beyond the start.
void JXViewController::commitChangesDueToScroll(ui::ScrollView& scrollView) {
    const float y = scrollView.contentOffset().y;
    const float step = lastContentOffset_ - y;
    // Stored before the test, so slow movement never adds up to a large step: each call is
    // measured against the one before.
    lastContentOffset_ = y;
    if (!scrollView.isTracking() || std::abs(std::trunc(step)) < kBarStep) return;
    if (startContentOffset_ - y < 0)
        expand();
    else
        contract();
}

void JXViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    startContentOffset_ = lastContentOffset_ = scrollView.contentOffset().y;
}

void JXViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto header = refreshHeader()) header->scrollViewDidScroll(scrollView);
    commitChangesDueToScroll(scrollView);
}

bool JXViewController::detectEndofScroll() {
    if (!collectionView_) return false;
    const JXCollectionView& grid = *collectionView_;
    // True only past the end: offset 700 and height 480 give 1180 against content 1150 and pass,
    // while exactly 1150 does not. A bottom inset asks for a longer pull: with 49 the sum is 1131
    // and fails.
    return grid.contentOffset().y + grid.bounds().size.height - grid.contentInset().bottom > grid.contentSize().height;
}

void JXViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (auto header = refreshHeader()) header->scrollViewDidEndDragging(scrollView);
    // Checked on release only, so one drag asks for one page at most.
    if (detectEndofScroll() && !vqPaginator_->reachedLastPage()) vqPaginator_->fetchNextPage();
    commitChangesDueToScroll(scrollView);
}

void JXViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) { commitChangesDueToScroll(scrollView); }

bool JXViewController::scrollViewShouldScrollToTop(ui::ScrollView&) {
    // The scroll that follows has no finger on the grid, so commitChangesDueToScroll would leave
    // the bars hidden.
    contract();
    return true;
}

std::shared_ptr<kit::PullToRefreshHeader> JXViewController::refreshHeader() const {
    if (!collectionView_) return nullptr;
    // Among the grid's own subviews only: a tile's star carries its video's number as its tag.
    for (const auto& subview : collectionView_->subviews())
        if (subview->tag() == kRefreshHeaderTag)
            if (auto header = std::dynamic_pointer_cast<kit::PullToRefreshHeader>(subview)) return header;
    return nullptr;
}

void JXViewController::endHeaderLoadingLater() {
    auto header = refreshHeader();
    if (!header) return;
    std::weak_ptr<kit::PullToRefreshHeader> weakHeader = header;
    // The header is held weakly during the delay, so a view unloaded in the meantime is not kept
    // and the call does nothing.
    core::RunLoop::main().performAfter(kEndLoadingDelay, weakHeader, [weakHeader] {
        if (auto h = weakHeader.lock()) h->endLoading();
    });
}

void JXViewController::didReceivePage(kit::PageFetcher&, const core::Array& items) {
    for (const core::Value& item : items) {
        // Pushed first, because appendView reads the new count: one more than placed puts just
        // this tile, in the shortest column. With no view loaded the items gather here and are
        // laid out when it loads.
        items_.push_back(item);
        if (collectionView_) collectionView_->appendView();
    }
    endHeaderLoadingLater();
}

void JXViewController::didReset(kit::PageFetcher&) {
    items_.clear();
    // Both go before reloadData, which asks for counts and heights at once; a kept height would
    // otherwise be given to whichever new item has its index.
    tileHeights_.clear();
    if (collectionView_) collectionView_->reloadData();
}

// The items already shown stay; only the header stops loading.
void JXViewController::didFailPage(kit::PageFetcher&) { endHeaderLoadingLater(); }

void JXViewController::didRequestRefresh(kit::PullToRefreshHeader&) {
    contract();
    vqPaginator_->fetchFirstPage();
}
