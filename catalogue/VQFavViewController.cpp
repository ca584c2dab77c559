/*
 * Shows the starred videos as a grid and keeps that grid in step with the favourites store.
 * viewDidLoad builds the grid, wires this controller in as its data source and its selection,
 * scroll and refresh delegate, and then triggers the first layout. From there the grid calls back
 * for counts, tiles and heights. Later changes reach it through the shared favoritesChanged flag,
 * which viewDidAppear tests and reloadFavorites clears. Scrolling drives both the refresh header
 * and the hiding and showing of the bars.
 */
#include "catalogue/VQFavViewController.h"

#include "shell/BarShadowStrip.h"
#include "shell/CatalogueAddresses.h"
#include "shell/Flags.h"
#include "shell/ScreenTitle.h"
#include "shell/UITabBarControllerHidable.h"
#include "catalogue/CatalogueBars.h"
#include "catalogue/JXBroView.h"
#include "catalogue/JXCollectionView.h"
#include "catalogue/JXViewController.h"
#include "catalogue/VQFavorites.h"
#include "platform/core/Device.h"
#include "platform/kit/PullToRefreshHeader.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "viewer/siteView.h"

namespace {

constexpr const char* kTitle = "Favorites";

// The favourites as the store holds them now.
const VQFavorites& store() { return *VQFavorites::sharedInstance(); }

}  // namespace

VQFavViewController::VQFavViewController(std::string nibName) : ui::ViewController(std::move(nibName)) {
    setTitle(kTitle);
}

// The grid may outlive this controller, since collectionView() hands out the shared pointer, so
// its delegates are emptied here as well.
VQFavViewController::~VQFavViewController() { clearGridDelegates(); }

template <class T>
std::weak_ptr<T> VQFavViewController::weakSelf() {
    // The lock gives null while no shared_ptr owns this object, as in the constructor, and the
    // result is then an empty weak pointer. The delegates can therefore be wired in viewDidLoad
    // but not during construction.
    auto self = std::static_pointer_cast<VQFavViewController>(weak_from_this().lock());
    return std::static_pointer_cast<T>(self);
}

void VQFavViewController::clearGridDelegates() {
    if (!collectionView_) return;
    // The header has no member of its own and is looked up through the grid, so it can be detached
    // only while collectionView_ is still set.
    if (auto header = JXViewController::refreshHeaderOf(collectionView_.get())) header->setDelegate({});
    collectionView_->setDelegate({});
    collectionView_->setCollectionViewDelegate({});
    collectionView_->setCollectionViewDataSource({});
}

void VQFavViewController::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    // This has to come before the reset: without a grid clearGridDelegates returns at once, and a
    // grid still held elsewhere would keep calling this controller.
    clearGridDelegates();
    collectionView_.reset();
}

void VQFavViewController::viewWillAppear(bool animated) { ui::ViewController::viewWillAppear(animated); }

void VQFavViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    setTabBarHidden(tabBarController(), barsHidden, false);
    if (!favoritesChanged) return;
    if (auto header = JXViewController::refreshHeaderOf(collectionView_.get()))
        header->setState(kit::PullToRefreshHeader::State::Loading);
    reloadFavorites();
}

void VQFavViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(ui::Color::patternImageNamed("BackgroundPattern.png"));

    const ui::Rect rootFrame = root->frame();
    // Only the size of the root frame is taken, because the grid is placed in the root's own
    // coordinates. A root at (0, 20) sized 320 by 460 gives a grid at (0, 0) of 320 by 460.
    collectionView_ = std::make_shared<JXCollectionView>(ui::Rect(0, 0, rootFrame.size.width, rootFrame.size.height));
    root->addSubview(collectionView_);
    // The data source, the delegates and the column counts below must be in place before
    // setLoadingView, since the layout it starts depends on them.
    collectionView_->setCollectionViewDelegate(weakSelf<JXCollectionViewDelegate>());
    collectionView_->setCollectionViewDataSource(weakSelf<JXCollectionViewDataSource>());
    collectionView_->setDelegate(weakSelf<ui::ScrollViewDelegate>());
    collectionView_->setBackgroundColor(ui::Color::clear());
    collectionView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    // Left in its normal state: nothing is fetched.
    auto header = kit::PullToRefreshHeader::create(collectionView_);
    header->setDelegate(weakSelf<kit::PullToRefreshHeaderDelegate>());
    header->setTag(JXViewController::kRefreshHeaderTag);
    collectionView_->addSubview(header);

    if (core::Device::current().userInterfaceIdiom() == core::Device::Idiom::Pad) {
        collectionView_->setNumColsPortrait(4);
        collectionView_->setNumColsLandscape(5);
    } else {
        collectionView_->setNumColsPortrait(2);
        collectionView_->setNumColsLandscape(4);
    }

    // Setting it lays out the favourites there are now.
    auto loading = ui::Label::create(collectionView_->bounds());
    loading->setText("Loading...");
    loading->setTextAlignment(ui::TextAlignment::Center);
    collectionView_->setLoadingView(loading);

    const auto navigation = navigationController();
    if (navigation)
        setContentViewFrameTaller(tabBarController(), navigation->view()->bounds(), JXViewController::kTabBarRoom);

    ScreenTitle::decorate(*this, kTitle);
}

long VQFavViewController::numberOfViewsInCollectionView(JXCollectionView&) { return long(store().favCount()); }

std::shared_ptr<JXCollectionViewCell> VQFavViewController::viewAtIndex(JXCollectionView& grid, long index) {
    // The store can shrink before the grid reloads: with five tiles laid out and one un-starred,
    // index 4 is past the end and gets no tile. The negative test comes first because -1 cast to
    // size_t would be a huge index.
    if (index < 0 || index >= long(store().favCount())) return nullptr;
    return JXViewController::tileForItem(grid, store().favObjectAt(std::size_t(index)));
}

float VQFavViewController::heightForViewAtIndex(long index) {
    // An index without an item takes no height. The grid is tested too, because the tile height
    // depends on its current column width.
    if (index < 0 || index >= long(store().favCount()) || !collectionView_) return 0;
    return JXBroView::heightForViewWithObject(store().favObjectAt(std::size_t(index)), collectionView_->colWidth());
}

void VQFavViewController::didSelectView(JXCollectionView&, JXCollectionViewCell& view, long) {
    // The key comes from the tile's own object and not from the index, which may have shifted:
    // after item 1 is removed, the old item 2 sits at index 1.
    const auto key = VQFavorites::keyForIdentifier(view.object()["VID"]);
    if (!key) return;
    const core::Value& item = store().favorites()[*key];
    if (!item.isDictionary()) return;  // un-starred since the grid was laid out
    const auto navigation = navigationController();
    if (!navigation) return;
    navigation->pushViewController(
        std::make_shared<siteView>(CatalogueAddresses::current().videoPage(item["VID"].description())), true);
}

void VQFavViewController::expand() { CatalogueBars::hide(*this); }

void VQFavViewController::contract(bool force) { CatalogueBars::show(*this, force); }

void VQFavViewController::commitChangesDueToScroll(ui::ScrollView& scrollView) {
    // Scrolling asks for the bars without force; only a scroll to the top and a pull-to-refresh
    // force them to show.
    switch (CatalogueBars::changeDueToScroll(scrollView, startContentOffset_, lastContentOffset_)) {
    case CatalogueBars::Change::Hide: expand(); break;
    case CatalogueBars::Change::Show: contract(false); break;
    case CatalogueBars::Change::None: break;
    }
}

void VQFavViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // Both offsets start equal, so each drag is measured from where it began: a drag starting at y
    // 300 sets both to 300, whatever the previous one left.
    startContentOffset_ = lastContentOffset_ = scrollView.contentOffset().y;
}

void VQFavViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // This controller is the grid's scroll delegate, so the header learns of the movement only if
    // it is passed on here.
    if (auto header = JXViewController::refreshHeaderOf(collectionView_.get())) header->scrollViewDidScroll(scrollView);
    commitChangesDueToScroll(scrollView);
}

void VQFavViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (auto header = JXViewController::refreshHeaderOf(collectionView_.get()))
        header->scrollViewDidEndDragging(scrollView);
    commitChangesDueToScroll(scrollView);
}

void VQFavViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    commitChangesDueToScroll(scrollView);
}

bool VQFavViewController::scrollViewShouldScrollToTop(ui::ScrollView&) {
    contract(true);
    return true;
}

void VQFavViewController::didRequestRefresh(kit::PullToRefreshHeader&) {
    contract(true);
    // The favourites are local, so a refresh only reads the store again and requests nothing from
    // a server.
    reloadFavorites();
}

void VQFavViewController::reloadFavorites() {
    if (collectionView_) collectionView_->reloadData();
    JXViewController::endLoadingLater(JXViewController::refreshHeaderOf(collectionView_.get()));
    // A pull-to-refresh clears the flag as well, so the next viewDidAppear does not reload the
    // same favourites again. Clearing it without a grid loses nothing, as viewDidLoad fills a new
    // grid from the store.
    favoritesChanged = 0;
}
