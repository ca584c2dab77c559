// The feed screen's bars, status-bar tap, tile taps, help button, and the category screen's back button.

#include "tests/catalogue/FeedScreenFixture.h"

#include "catalogue/JXBroView.h"
#include "catalogue/VQCatViewController.h"
#include "platform/core/Url.h"
#include "platform/web/WebView.h"
#include "platform/sdk/AdBrowserViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "viewer/siteView.h"

#include <set>

TEST_F(FeedScreenTest, OnlyStepsOfTwoWholePointsWhileTheFingerIsDownMoveTheBars) {
    show();
    ASSERT_TRUE(waitForPage());
    struct Case {
        // Only the fractional part separates the first two rows: -1.9 becomes 1 whole point and
        // leaves the flag alone, while -2.5 becomes 2 and flips it.
        float from, dy;  // finger movement: negative moves the content up
        bool lift;
        unsigned char before, after;
    };
    // The order of the rows matters. The second leaves the bars hidden, which gives the third
    // something to show again; run first, the third would find the navigation bar already visible
    // and prove little.
    const Case cases[] = {
        {400, -1.9f, false, 0, 0},  // truncated to 1
        {400, -2.5f, false, 0, 1},  // truncated to 2: content up hides
        {400, +2.5f, false, 1, 0},  // content down shows
        {400, -1.9f, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        barsHidden = c.before;
        drag(c.from, c.dy, c.lift);
        // Every row passes lift as false, so the drag is ended here, with zero velocity so that no
        // throw follows into the next row.
        grid().endDrag({0, 0});
        settle();
        EXPECT_EQ(barsHidden, c.after);
        // Writing the flag does not move the bars by itself. In the last row the flag is 1 while
        // the bars are still showing from the row before, so bars and flag can be compared only
        // where the drag changed the flag.
        if (c.before != c.after) {
            EXPECT_EQ(nav->isNavigationBarHidden(), bool(c.after));
            EXPECT_EQ(tabBarShown(), !c.after);
        }
    }

    // After the finger lifts, a throw decelerates upwards without hiding anything.
    barsHidden = 0;
    grid().setContentOffset({0, 400});
    // The finger goes down and lifts with no move in between, so a change of the flag could come
    // only from the deceleration. The check that the grid is decelerating keeps the test from
    // passing on a throw that never started.
    grid().beginDrag({160, 300});
    grid().endDrag({0, 3000});
    ASSERT_TRUE(grid().isDecelerating());
    advance(2);
    EXPECT_EQ(barsHidden, 0);
}

TEST_F(FeedScreenTest, AStatusBarTapShowsTheBarsAndScrollsToTheTop) {
    show();
    ASSERT_TRUE(waitForPage());
    // Thirty points is well past the two-point step, so this hides the bars. Both asserts matter:
    // without hidden bars the tap below would have nothing to bring back.
    drag(400, -30, false);
    grid().endDrag({0, 0});
    settle();
    ASSERT_TRUE(barsHidden);
    ASSERT_TRUE(nav->isNavigationBarHidden());

    EXPECT_TRUE(window->statusBarTapped());
    settle();
    EXPECT_FALSE(barsHidden);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_TRUE(tabBarShown());
    // The top is the negated inset, not zero: with an inset of 64, for example, the grid would
    // rest at -64.
    EXPECT_EQ(grid().contentOffset().y, -grid().contentInset().top);

    // Coming into view brings the tab bar in line with the flag, the navigation bar left alone.
    barsHidden = 1;
    // Switching to the other tab and back makes the screen appear anew. The flag was written by
    // hand just before, so the bars still disagree with it until then.
    tabs->setSelectedIndex(1);
    tabs->setSelectedIndex(0);
    settle();
    EXPECT_FALSE(tabBarShown());
    EXPECT_FALSE(nav->isNavigationBarHidden());
}

TEST_F(FeedScreenTest, AReusedTileSelectsItsVideoOnTheFirstTap) {
    show();
    ASSERT_TRUE(waitForPage());
    // Maps each tile object to the index it was first seen at. The emplace in the loop below never
    // overwrites an entry, so a tile that later shows another index can be recognised as reused.
    std::map<const JXCollectionViewCell*, long> firstIndex;
    for (auto& [index, view] : grid().visibleViews()) firstIndex[view.get()] = index;
    for (float y = 20; y <= 1200; y += 20) {  // step by step, so that tiles go through the pool
        grid().setContentOffset({0, y});
        grid().layoutIfNeeded();
        for (auto& [index, view] : grid().visibleViews()) firstIndex.emplace(view.get(), index);
    }
    long reusedIndex = -1;
    std::shared_ptr<JXCollectionViewCell> reused;
    // The image's centre is used because a tap elsewhere on a tile selects nothing. The null
    // target asks for window coordinates, as in UIKit.
    auto imageCentre = [](const JXCollectionViewCell& tile) {
        const ui::Rect image = tile.imageView()->frame();
        return tile.convertPointTo({image.midX(), image.midY()}, nullptr);
    };
    for (auto& [index, view] : grid().visibleViews()) {
        const float y = imageCentre(*view).y;
        // A tile qualifies when its present index differs from its first one and its image centre
        // lies between 80 and 400, which keeps the tap point away from the window's edges. The
        // last match wins.
        if (firstIndex.count(view.get()) && firstIndex[view.get()] != index && y > 80 && y < 400)
            reusedIndex = index, reused = view;
    }
    ASSERT_TRUE(reused) << "no tile came back from the pool";

    // One tap has to be enough: a reused tile whose recogniser was not armed again would lose it,
    // and no viewer would be pushed.
    tap(imageCentre(*reused));
    settle();
    auto viewer = std::dynamic_pointer_cast<siteView>(nav->topViewController());
    ASSERT_TRUE(viewer);
    const std::string vid = screen->items()[std::size_t(reusedIndex)]["VID"].description();
    EXPECT_EQ(viewer->theNewSiteURL(), server.baseUrl() + "/scripts/viewVid.php?q=" + vid);
    ASSERT_TRUE(viewer->theWeb());
    EXPECT_EQ(viewer->theWeb()->frame(), viewer->view()->bounds());
    // The web view gets its request some time after the push, so the loop runs until an address is
    // there, for no longer than kBound.
    ASSERT_TRUE(loop.runUntil([&] { return !viewer->theWeb()->request().url.empty(); }, kBound));
    EXPECT_EQ(viewer->theWeb()->request().url, viewer->theNewSiteURL());
}

TEST_F(FeedScreenTest, AnIdentifierThatIsNoTextStaysOneQueryValueOfTheVideoAddress) {
    show();
    ASSERT_TRUE(waitForPage());
    ASSERT_TRUE(screen->items()[27]["VID"].isDictionary());
    // The selection handler is called directly with a fresh tile, so item 27 need not be scrolled
    // into view; the index alone decides which video is opened.
    screen->didSelectView(grid(), *JXBroView::create(), 27);
    settle();
    auto viewer = std::dynamic_pointer_cast<siteView>(nav->topViewController());
    ASSERT_TRUE(viewer);
    const auto address = core::Url::parse(viewer->theNewSiteURL());
    ASSERT_TRUE(address);
    // The dictionary's text has to be percent-encoded as a whole. A raw & in it, for instance,
    // would end the q value and start another parameter; encoded, it is %26 and stays inside.
    EXPECT_EQ(viewer->theNewSiteURL(), server.baseUrl() + "/scripts/viewVid.php?q=" +
                                 core::Url::percentEncodeQueryValue(screen->items()[27]["VID"].description()));
}

TEST_F(FeedScreenTest, TheHelpButtonShowsTheHelpPageOnlyOnceTheAdsHaveStarted) {
    show();
    ASSERT_TRUE(waitForPage());
    auto item = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    auto help = std::dynamic_pointer_cast<ui::Button>(item->customView());
    ASSERT_TRUE(help);
    EXPECT_EQ(help->frame().size, (ui::Size{35, 30}));

    // The first press comes while adsStarted is still unset and must present nothing. The same
    // button is pressed again after the flag is set, so the flag is the only difference between
    // the two.
    help->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    settle();
    EXPECT_FALSE(screen->presentedViewController());

    adsStarted = 1;
    help->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    settle();
    auto browser = std::dynamic_pointer_cast<sdk::AdBrowserViewController>(screen->presentedViewController());
    ASSERT_TRUE(browser);
    auto page = browser->webView();
    ASSERT_TRUE(page);
    ASSERT_TRUE(loop.runUntil([&] { return !page->request().url.empty(); }, kBound));
    EXPECT_EQ(page->request().url, server.baseUrl() + "/Tovix.php");

    browser->doneItem()->sendAction();
    settle();
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(FeedScreenTest, TheTitleShowsAfterSevenTabsOverTheDecoratedBar) {
    show();
    auto title = std::dynamic_pointer_cast<ui::Label>(screen->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "\t\t\t\t\t\t\tTovix");
    EXPECT_EQ(title->frame().height(), 44);
    auto& background = nav->navigationBar()->backgroundView();
    ASSERT_TRUE(background->image());
    // Cap insets of one point on each side mark the image as stretchable. The category screen's
    // test relies on this contrast when it expects a plain image on the same bar.
    EXPECT_EQ(background->image()->capInsets(), (ui::EdgeInsets{1, 1, 1, 1}));
    ASSERT_EQ(background->subviews().size(), 1u);
    // The bar's only decoration is a strip across the full 320 points, from y 44 to 46.
    EXPECT_EQ(background->subviews()[0]->frame(), ui::Rect(0, 44, 320, 2));
}

TEST_F(FeedScreenTest, TheCategoryScreenHasABackButtonAfterEveryAppearanceAndNoTitle) {
    show();
    auto category = std::make_shared<VQCatViewController>(kPhoneFile,
                                                          server.baseUrl() + "/scripts/jsonNew.php?q=paged&genre=1");
    nav->pushViewController(category, false);
    settle();
    // The items arrive asynchronously, so they are counted only once the paginator reports that
    // its request has ended.
    ASSERT_TRUE(loop.runUntil(
        [&] { return category->vqPaginator()->requestStatus() == kit::PageFetcher::RequestStatus::Ended; }, kBound));
    EXPECT_EQ(category->items().size(), 35u);
    EXPECT_FALSE(category->navigationItem()->rightBarButtonItem());
    auto title = std::dynamic_pointer_cast<ui::Label>(category->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "\t\t\t\t\t\t\t");
    EXPECT_FALSE(nav->navigationBar()->backgroundView()->image()->isResizable());  // plain, after the feed's

    // Looks the button up afresh on each call, since an appearance may replace it. It captures
    // category by reference, so it must not be called after the reset further down.
    auto backButton = [&] {
        auto item = category->navigationItem()->leftBarButtonItem();
        return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
    };
    auto first = backButton();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame().size, (ui::Size{42, 31}));

    // Covering the screen with another controller and popping that one gives the category screen
    // its second appearance.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    settle();
    nav->popViewControllerAnimated(false);
    settle();
    auto second = backButton();
    ASSERT_TRUE(second);
    // Holding on to the first button keeps its address from being used again, so unequal pointers
    // really mean a new button.
    EXPECT_NE(second, first);

    std::weak_ptr<VQCatViewController> gone = category;
    // With the test's own reference dropped, popping must release the last owner. Both buttons are
    // still held here, so the final check also shows that neither they nor their actions keep the
    // screen alive.
    category.reset();
    second->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(gone.expired());
}
