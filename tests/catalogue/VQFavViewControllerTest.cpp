// The favourites screen in the third place of a tab bar whose first tab is the main feed: what it shows
// of the store, when it reloads, its bars, and what a tap on a tile opens.

#include "tests/catalogue/FeedScreenFixture.h"

#include "catalogue/JXBroView.h"
#include "catalogue/VQFavViewController.h"
#include "catalogue/VQFavorites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "viewer/siteView.h"

#include <map>
#include <set>

using State = kit::PullToRefreshHeader::State;

namespace {

core::Dictionary video(const std::string& vid) {
    core::Dictionary item;
    item.set("VID", vid);
    item.set("title", "Favourite " + vid);
    item.set("viewnumber", "12");
    item.set("duration", "1:00");
    return item;
}

}  // namespace

class FavScreenTest : public FeedScreenTest {
protected:
    std::shared_ptr<VQFavViewController> favScreen;
    std::shared_ptr<ui::NavigationController> favNav;

    void TearDown() override {
        ui::View::finishAllAnimations();
        favNav.reset();
        favScreen.reset();
        FeedScreenTest::TearDown();
    }

    // The main feed as the first tab (on screen, its first page in) and the favourites as the third.
    void showTabs() {
        screen = std::make_shared<LoggingFeedScreen>(kPhoneFile);
        nav = std::make_shared<ui::NavigationController>(screen);
        favScreen = std::make_shared<VQFavViewController>(kPhoneFile);
        favNav = std::make_shared<ui::NavigationController>(favScreen);
        tabs = std::make_shared<ui::TabBarController>();
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
        window->setRootViewController(tabs);
        tabs->setViewControllers(
            {nav, std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()), favNav});
        window->makeKeyAndVisible();
        ASSERT_TRUE(waitForPage());
    }
    void chooseFavorites() {
        tabs->setSelectedIndex(2);
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
    }
    JXCollectionView& favGrid() { return *favScreen->collectionView(); }
    kit::PullToRefreshHeader& favHeader() {
        return *JXViewController::refreshHeaderOf(favScreen->collectionView().get());
    }
    std::shared_ptr<JXBroView> favTile(long index) {
        return std::dynamic_pointer_cast<JXBroView>(favGrid().visibleViews().at(index));
    }
    static ui::Point thumbnailCentre(const JXCollectionViewCell& tile) {
        const ui::Rect image = tile.imageView()->frame();
        return tile.convertPointTo({image.midX(), image.midY()}, nullptr);
    }
    // The address of the video page on top of the favourites tab, or none.
    std::string openedPage() {
        auto viewer = std::dynamic_pointer_cast<siteView>(favNav->topViewController());
        return viewer ? viewer->theNewSiteURL() : std::string();
    }
    void star(JXBroView& tile) { tile.favImage()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside); }
};

TEST_F(FavScreenTest, WithoutFavouritesTheGridIsEmptyAndTheScreenDressedAsTheFeed) {
    showTabs();
    chooseFavorites();
    EXPECT_EQ(favScreen->title(), "Favorites");
    EXPECT_EQ(favGrid().placedCount(), 0);
    EXPECT_TRUE(favGrid().visibleViews().empty());
    EXPECT_EQ(favHeader().state(), State::Normal);
    EXPECT_EQ(favGrid().numColsPortrait(), 2);
    EXPECT_EQ(favGrid().frame(), favScreen->view()->bounds());

    auto title = std::dynamic_pointer_cast<ui::Label>(favScreen->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Favorites") << "no tabs before it";
    EXPECT_EQ(title->frame().height(), 44);
    const auto& background = favNav->navigationBar()->backgroundView();
    ASSERT_TRUE(background->image());
    EXPECT_EQ(background->image()->capInsets(), ui::EdgeInsets{}) << "set as loaded";
    ASSERT_EQ(background->subviews().size(), 1u);
    EXPECT_EQ(background->subviews()[0]->frame(), ui::Rect(0, 44, 320, 2));
    EXPECT_EQ(favScreen->navigationItem()->rightBarButtonItem(), nullptr) << "no help button";
}

TEST_F(FavScreenTest, AVideoStarredOnTheFeedAppearsAfterOneReloadWhenTheTabIsChosen) {
    showTabs();
    // Starred before the favourites' view ever loaded: the grid lays it out while loading, and the first
    // appearance reloads once more.
    auto first = std::dynamic_pointer_cast<JXBroView>(grid().visibleViews().at(0));
    star(*first);
    EXPECT_TRUE(first->favImage()->isSelected());
    EXPECT_EQ(favoritesChanged, 1);

    chooseFavorites();
    EXPECT_EQ(favHeader().state(), State::Loading);
    EXPECT_EQ(favoritesChanged, 0);
    ASSERT_EQ(favGrid().placedCount(), 1);
    EXPECT_EQ(favTile(0)->object()["VID"].description(), screen->items()[0]["VID"].description());
    EXPECT_TRUE(favTile(0)->favImage()->isSelected());
    advance(JXViewController::kEndLoadingDelay - 0.01);
    EXPECT_EQ(favHeader().state(), State::Loading);
    advance(0.02);
    EXPECT_EQ(favHeader().state(), State::Normal);

    // Chosen again without a change: nothing reloads.
    tabs->setSelectedIndex(0);
    chooseFavorites();
    EXPECT_EQ(favHeader().state(), State::Normal);

    // A second star on the feed: the next appearance shows both.
    tabs->setSelectedIndex(0);
    ui::View::flushPendingLayouts();
    star(*std::dynamic_pointer_cast<JXBroView>(grid().visibleViews().at(1)));
    chooseFavorites();
    EXPECT_EQ(favHeader().state(), State::Loading);
    EXPECT_EQ(favGrid().placedCount(), 2);
    EXPECT_EQ(favoritesChanged, 0);
}

TEST_F(FavScreenTest, UnstarringInTheGridKeepsTheTileAndATapOpensOnlyWhatTheStoreStillHolds) {
    for (const char* vid : {"501", "502", "503"}) VQFavorites::sharedInstance()->addToFavorites(vid, video(vid));
    showTabs();
    chooseFavorites();
    advance(1);
    ASSERT_EQ(favGrid().placedCount(), 3);
    auto tile = favTile(0);
    ASSERT_EQ(tile->object()["VID"].description(), "501");

    favoritesChanged = 0;
    star(*tile);
    EXPECT_FALSE(tile->favImage()->isSelected());
    EXPECT_EQ(favoritesChanged, 1);
    EXPECT_EQ(favGrid().placedCount(), 3) << "the tile stays until the next reload";
    EXPECT_EQ(favTile(0), tile);

    // The store now holds 502 and 503: index 0 names 502, index 2 nothing. A tap opens the tile's own
    // video while the store holds it, else nothing.
    tap(thumbnailCentre(*tile));
    settle();
    EXPECT_EQ(openedPage(), "") << "501 is no favourite any more";
    favScreen->didSelectView(favGrid(), *favTile(2), 2);
    settle();
    EXPECT_EQ(openedPage(), server.baseUrl() + "/scripts/viewVid.php?q=503");
    favoritesChanged = 0;  // back without a reload, the tiles as they were
    favNav->popViewControllerAnimated(false);
    settle();
    ASSERT_EQ(favTile(0), tile);

    star(*tile);
    EXPECT_TRUE(tile->favImage()->isSelected());
    EXPECT_EQ(favoritesChanged, 1);
    tap(thumbnailCentre(*tile));
    settle();
    EXPECT_EQ(openedPage(), server.baseUrl() + "/scripts/viewVid.php?q=501");
}

TEST_F(FavScreenTest, AReusedTileOpensItsVideoOnTheFirstTap) {
    for (int i = 0; i < 60; ++i) {
        const std::string vid = std::to_string(700 + i);
        VQFavorites::sharedInstance()->addToFavorites(vid, video(vid));
    }
    showTabs();
    chooseFavorites();
    advance(1);
    std::map<const JXCollectionViewCell*, long> firstIndex;
    for (auto& [index, view] : favGrid().visibleViews()) firstIndex[view.get()] = index;
    for (float y = 20; y <= 1500; y += 20) {  // step by step, so that tiles go through the pool
        favGrid().setContentOffset({0, y});
        favGrid().layoutIfNeeded();
        for (auto& [index, view] : favGrid().visibleViews()) firstIndex.emplace(view.get(), index);
    }
    std::shared_ptr<JXCollectionViewCell> reused;
    for (auto& [index, view] : favGrid().visibleViews()) {
        const float y = thumbnailCentre(*view).y;
        if (firstIndex.count(view.get()) && firstIndex[view.get()] != index && y > 80 && y < 400) reused = view;
    }
    ASSERT_TRUE(reused) << "no tile came back from the pool";
    tap(thumbnailCentre(*reused));
    settle();
    EXPECT_EQ(openedPage(), server.baseUrl() + "/scripts/viewVid.php?q=" + reused->object()["VID"].description());
}

TEST_F(FavScreenTest, PullToRefreshAndTheStatusBarShowTheBarsEvenWhenTheyShow) {
    for (int i = 0; i < 20; ++i) {
        const std::string vid = std::to_string(800 + i);
        VQFavorites::sharedInstance()->addToFavorites(vid, video(vid));
    }
    showTabs();
    chooseFavorites();
    advance(1);
    ASSERT_FALSE(barsHidden);

    // The status bar, with the bars showing: the tab bar is asked to show all the same.
    favGrid().setContentOffset({0, 200});
    ASSERT_TRUE(window->statusBarTapped());
    EXPECT_TRUE(tabs->tabBar()->hasAnimations()) << "asked to show, animated";
    EXPECT_FALSE(barsHidden);
    settle();
    EXPECT_TRUE(tabBarShown());
    EXPECT_FALSE(favNav->isNavigationBarHidden());

    // Pulled down and released: the same, then one reload under the loading header.
    VQFavorites::sharedInstance()->addToFavorites("900", video("900"));
    favGrid().setContentOffset({0, 0});
    favGrid().beginDrag({160, 100});
    favGrid().dragTo({160, 300});
    favGrid().endDrag({0, 0});
    advance(kit::PullToRefreshHeader::kStartLoadingDuration + 0.01);
    EXPECT_TRUE(tabs->tabBar()->hasAnimations());
    EXPECT_EQ(favGrid().placedCount(), 21);
    EXPECT_EQ(favoritesChanged, 0);
    EXPECT_EQ(favHeader().state(), State::Loading);
    advance(JXViewController::kEndLoadingDelay);
    EXPECT_EQ(favHeader().state(), State::Normal);
    settle();
    EXPECT_TRUE(tabBarShown());
}

TEST_F(FavScreenTest, ScrollingMovesTheBarsAndTheEndOfADragFetchesNothing) {
    for (int i = 0; i < 40; ++i) {
        const std::string vid = std::to_string(600 + i);
        VQFavorites::sharedInstance()->addToFavorites(vid, video(vid));
    }
    showTabs();
    chooseFavorites();
    advance(1);
    const std::size_t feedRequests = pageRequests();

    favGrid().setContentOffset({0, 400});
    favGrid().beginDrag({160, 300});
    favGrid().dragTo({160, 270});
    settle();
    EXPECT_TRUE(barsHidden);
    EXPECT_TRUE(favNav->isNavigationBarHidden());
    EXPECT_FALSE(tabBarShown());
    favGrid().dragTo({160, 320});  // back above where the drag began
    settle();
    EXPECT_FALSE(barsHidden);
    EXPECT_FALSE(favNav->isNavigationBarHidden());
    favGrid().endDrag({0, 0});

    const float end = favGrid().contentSize().height - favGrid().bounds().height() + 40;
    favGrid().setContentOffset({0, end});
    favGrid().beginDrag({160, 300});
    favGrid().endDrag({0, 0});
    advance(2);
    EXPECT_EQ(pageRequests(), feedRequests);
    EXPECT_EQ(favGrid().placedCount(), 40);

    // Coming into view brings only the tab bar in line with barsHidden.
    barsHidden = 1;
    tabs->setSelectedIndex(0);
    chooseFavorites();
    settle();
    EXPECT_FALSE(tabBarShown());
    EXPECT_FALSE(favNav->isNavigationBarHidden());
}
