// The Explore screen on the second tab against the demo catalogue server: its sorted categories, the rows
// and what a tap on them opens, the search bar's states and the address a search reaches, its bars.

#include "tests/catalogue/FeedScreenFixture.h"

#include "catalogue/VQCatViewController.h"
#include "catalogue/VQExploreViewController.h"
#include "platform/core/Device.h"
#include "platform/core/Json.h"
#include "platform/kit/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace {

// Gives one entry per item, with "-" for anything that has no text title, so an expected list also
// shows where the untitled items ended up. isDictionary() is tested before the item is indexed,
// because the lists compared here may hold plain strings.
std::vector<std::string> titlesOf(const core::Array& items) {
    std::vector<std::string> titles;
    for (const core::Value& item : items)
        titles.push_back(item.isDictionary() && item["title"].isText() ? item["title"].text() : "-");
    return titles;
}

}  // namespace

TEST(ExploreCategories, SortByTitleWithoutRegardToCaseTheRestLast) {
    struct Case {
        const char* answer;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {R"({"data": {"content": [{"title": "banana"}, {"title": "Apple"}, {"title": "cherry"}]}})",
         {"Apple", "banana", "cherry"}},
        // Equal but for case: the answer's order. Accented and Greek letters fold too.
        {R"({"data": {"content": [{"title": "b"}, {"title": "B"}, {"title": "\u00c9clair"}, {"title": "\u00e9b"},
                                  {"title": "\u03a9"}, {"title": "\u03b1"}, {"title": "a"}]}})",
         {"a", "b", "B", "\u00e9b", "\u00c9clair", "\u03b1", "\u03a9"}},
        // No text title (or no dictionary at all): last, in the answer's order.
        {R"({"data": {"content": [{"title": 5, "VID": "x"}, "odd", {"title": "z"}, {"VID": "y"}, {"title": "A"}]}})",
         {"A", "z", "-", "-", "-"}},
        {R"({"data": {"content": []}})", {}},
        {R"({"data": {"content": {"title": "a"}}})", {}},
        {R"({"data": {"total": 3}})", {}},
        {R"({"data": [1]})", {}},
        {R"([{"title": "a"}])", {}},
        {R"("text")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto answer = core::Json::decode(std::string_view(c.answer));
        // The decoded answer is dereferenced on the next line, so a mistyped case has to stop the
        // test here.
        ASSERT_TRUE(answer);
        EXPECT_EQ(titlesOf(VQExploreViewController::categoriesFromAnswer(*answer)), c.titles);
    }
    // titlesOf() turns all three of these items into "-", so the table above cannot tell whether
    // they kept their order. Here they are told apart by their own contents: "x", "odd", "y".
    const auto mixed = core::Json::decode(
        std::string_view(R"({"data": {"content": [{"title": 5, "VID": "x"}, "odd", {"VID": "y"}]}})"));
    const core::Array rest = VQExploreViewController::categoriesFromAnswer(*mixed);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0]["VID"].text(), "x");
    EXPECT_EQ(rest[1].text(), "odd");
    EXPECT_EQ(rest[2]["VID"].text(), "y");
}

// Puts the Explore screen into the fixture's own window and tab bar, so inherited helpers such as
// tap(), settle() and tabBarShown() act on it as they do on the feed.
class ExploreScreenTest : public FeedScreenTest {
protected:
    std::shared_ptr<VQExploreViewController> explore;
    std::shared_ptr<ui::NavigationController> exploreNav;

    // Running animations are finished while the controllers still exist. The members added here
    // are then released before the base class takes down its own.
    void TearDown() override {
        ui::View::finishAllAnimations();
        exploreNav.reset();
        explore.reset();
        FeedScreenTest::TearDown();
    }

    // The feed as the first tab and Explore as the second, chosen; `wait` for its categories.
    void showExplore(bool wait = true) {
        // The main feed is built as well, although the cases look at Explore, because Explore has
        // to sit behind another tab and one case switches between the two.
        screen = std::make_shared<LoggingFeedScreen>(kPhoneFile);
        nav = std::make_shared<ui::NavigationController>(screen);
        explore = std::make_shared<VQExploreViewController>(ui::TableViewStyle::Plain);
        exploreNav = std::make_shared<ui::NavigationController>(explore);
        tabs = std::make_shared<ui::TabBarController>();
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
        window->setRootViewController(tabs);
        tabs->setViewControllers({nav, exploreNav});
        window->makeKeyAndVisible();
        tabs->setSelectedIndex(1);
        settle();
        // The table has no rows until the categories' answer has been handled, so a row count
        // above zero marks its arrival. A case that expects an empty table must pass false, or
        // this wait would run to its bound and fail.
        if (wait) {
            ASSERT_TRUE(loop.runUntil([&] { return table().numberOfRowsInSection(0) > 0; }, kBound));
        }
        settle();
    }
    ui::TableView& table() { return *explore->tableView(); }
    ui::SearchBar& searchBar() { return *explore->searchBar(); }
    // The point is converted out of the view's own coordinates because tap() works on the window
    // and not on a single view.
    ui::Point centreOf(const ui::View& view) {
        const ui::Rect b = view.bounds();
        return view.convertPointTo({b.midX(), b.midY()}, nullptr);
    }
    // The row is scrolled into view without animation and the layout flushed before its cell is
    // looked up. Otherwise there might be no cell for the row, or its centre might be taken from
    // an old position.
    void tapRow(int row) {
        table().scrollToRowAtIndexPath({0, row}, false);
        ui::View::flushPendingLayouts();
        tap(centreOf(*table().cellForRowAtIndexPath({0, row})));
        settle();
    }
    // Null unless the screen on top of the Explore tab is a VQCatViewController, so the result
    // also tells whether a tap or a search has pushed one.
    std::shared_ptr<VQCatViewController> pushedFeed() {
        return std::dynamic_pointer_cast<VQCatViewController>(exploreNav->topViewController());
    }
    // Runs the loop until the log holds the target or the bound passes. The whole target must
    // match, including the order and encoding of its parameters. An entry logged earlier counts
    // too, so a case that repeats a request clears the log first.
    bool serverSaw(const std::string& target) {
        return loop.runUntil(
            [&] {
                const auto targets = server.requestLog().targets();
                return std::find(targets.begin(), targets.end(), target) != targets.end();
            },
            kBound);
    }
};

// Row numbers used by the other cases rest on the order checked here: row 0 is "Animals" and row 3
// is "Coming Soon".
TEST_F(ExploreScreenTest, TheCategoriesComeSortedIntoRowsUnderTheSearchBar) {
    // The loader outlives the cases: loads that earlier cases left behind count too.
    const std::size_t loadsBefore = kit::ImageLoader::shared().loadsInFlight();
    showExplore();
    EXPECT_EQ(explore->title(), "Explore");
    // Case does not count: "Coming Soon" precedes "cooking" because m comes before o. The accented
    // title comes after "Travel", so its first letter is not sorted as a plain e.
    EXPECT_EQ(titlesOf(explore->categoreis()),
              (std::vector<std::string>{"Animals", "City Life", "Comedy", "Coming Soon", "cooking", "documentaries",
                                        "Music", "nature", "Ocean & Coast", "Science", "sports", "Travel",
                                        "\u00c9clairs & Desserts"}));
    ASSERT_EQ(table().numberOfSections(), 1);
    EXPECT_EQ(table().numberOfRowsInSection(0), 13);

    auto cell = table().cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
    EXPECT_EQ(cell->textLabel()->text(), "Animals");
    EXPECT_EQ(cell->textLabel()->font(), ui::Font::named("HelveticaNeue-Bold", 16));
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCell::AccessoryType::DisclosureIndicator);

    // The search bar heads the table, dressed like the navigation bar.
    EXPECT_EQ(table().tableHeaderView(), explore->searchBar());
    EXPECT_EQ(searchBar().frame(), ui::Rect(0, 0, 320, 44));
    EXPECT_EQ(searchBar().autocorrectionType(), ui::SearchBar::AutocorrectionType::No);
    EXPECT_EQ(searchBar().tintColor(), ui::Color::patternImageNamed("BackgroundPattern.png"));
    EXPECT_EQ(searchBar().backgroundView()->image(), ui::Image::named("navbar_background.png"));
    ASSERT_EQ(searchBar().backgroundView()->subviews().size(), 1u);
    // The bar is 44 high, so a strip that starts at 44 lies directly below it and hangs outside
    // its frame.
    EXPECT_EQ(searchBar().backgroundView()->subviews()[0]->frame(), ui::Rect(0, 44, 320, 2));
    const auto& barBackground = exploreNav->navigationBar()->backgroundView();
    EXPECT_EQ(barBackground->image(), ui::Image::named("navbar_background.png"));
    EXPECT_EQ(barBackground->subviews().size(), 1u);
    auto title = std::dynamic_pointer_cast<ui::Label>(explore->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Explore");

    // Thumbnails load into the rows; the one that fails keeps the placeholder.
    ASSERT_TRUE(loop.runUntil([&] { return kit::ImageLoader::shared().loadsInFlight() <= loadsBefore; }, kBound));
    const auto placeholder = ui::Image::named(VQExploreViewController::kPlaceholderImage);
    // Without this check a missing placeholder file would go unnoticed, since two null images
    // would compare equal below.
    ASSERT_TRUE(placeholder);
    // Ties the row number to the category whose thumbnail fails, so a change in the catalogue or
    // the sorting shows up here and not as a puzzling image mismatch.
    EXPECT_EQ(table().cellForRowAtIndexPath({0, 3})->textLabel()->text(), "Coming Soon");
    EXPECT_EQ(table().cellForRowAtIndexPath({0, 3})->imageView()->image(), placeholder);
    const auto loaded = table().cellForRowAtIndexPath({0, 0})->imageView()->image();
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded, placeholder);
}

TEST_F(ExploreScreenTest, ARowOpensItsCategoryOnlyWithCat) {
    showExplore();
    tapRow(3);  // "Coming Soon": no "cat"
    // One controller on the stack is Explore itself, so nothing was pushed.
    EXPECT_EQ(exploreNav->viewControllers().size(), 1u);

    tapRow(0);  // "Animals", "VID" "1"
    auto feed = pushedFeed();
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->nibName(), kPhoneFile);
    EXPECT_TRUE(serverSaw("/scripts/jsonNew.php?q=paged&genre=1&page=1&pageSize=35"));
    EXPECT_EQ(table().indexPathForSelectedRow(), (ui::IndexPath{0, 0})) << "the selection stays";

    // Anything but a phone opens the tablet's interface file.
    exploreNav->popViewControllerAnimated(false);
    settle();
    // The idiom changes after Explore was built and has already opened a phone feed. The next tap
    // must therefore read it afresh instead of using a value kept from the start.
    core::Device::current().setIdiom(core::Device::Idiom::Pad);
    tapRow(1);
    ASSERT_TRUE(pushedFeed());
    EXPECT_EQ(pushedFeed()->nibName(), "JXViewController_iPad");
}

TEST_F(ExploreScreenTest, AFailedOrEmptyListLeavesTheTableEmpty) {
    // One answer fails by its status, the other arrives with a body of the wrong shape. Both must
    // end in the same empty table.
    for (const auto fault : {catalogue_server::FeedFault::Status500, catalogue_server::FeedFault::ArrayBody}) {
        SCOPED_TRACE(int(fault));
        catalogue_server::FeedSwitch answer;
        answer.fault = fault;
        // Set before the screen is shown, because showing it is what sends the request for the
        // categories.
        server.switches().setCategories(answer);
        server.requestLog().clear();
        showExplore(false);
        ASSERT_TRUE(serverSaw("/scripts/jsonNew.php?q=cats"));
        // An empty table proves nothing until the answer has had time to be handled, so the clock
        // moves on after the request was seen.
        advance(1);
        settle();
        EXPECT_EQ(table().numberOfRowsInSection(0), 0);
        EXPECT_TRUE(explore->categoreis().empty());
        // Gives the next fault a fresh fixture. The order matters: the pass ends with SetUp(), so
        // the TearDown() that the framework runs after the test body again finds a fixture to take
        // down.
        TearDown();
        SetUp();
    }
}

TEST_F(ExploreScreenTest, ASearchPushesItsFeedWithTheBarShownAndLeavesTheSearchBarIdle) {
    showExplore();
    // Tapping the field starts the editing state: the navigation bar goes away and the Cancel
    // button appears. The later checks show that a search undoes both.
    tap(centreOf(*searchBar().searchField()));
    settle();
    EXPECT_TRUE(searchBar().isFirstResponder());
    EXPECT_TRUE(exploreNav->isNavigationBarHidden());
    EXPECT_TRUE(searchBar().showsCancelButton());
    const auto& cancel = searchBar().cancelButton();
    EXPECT_FALSE(cancel->isHidden());
    EXPECT_EQ(cancel->titleColorForState(ui::ControlState::Normal), ui::Color::blackColor());
    EXPECT_EQ(cancel->titleShadowColorForState(ui::ControlState::Normal), ui::Color::clear());
    EXPECT_EQ(cancel->titleLabel()->shadowColor(), ui::Color::clear());
    EXPECT_EQ(cancel->titleLabel()->font(), ui::Font::named("HelveticaNeue-Bold", 12));

    // The space and the ampersand test the escaping. They must reach the server as %20 and %26; a
    // bare & would end the search text after "a b" and start another parameter.
    window->handleText("a b&c");
    window->handleKey(ui::Key::Return);
    settle();
    auto feed = pushedFeed();
    ASSERT_TRUE(feed);
    EXPECT_FALSE(exploreNav->isNavigationBarHidden()) << "the results come with their back button";
    EXPECT_EQ(searchBar().text(), "");
    EXPECT_FALSE(searchBar().showsCancelButton());
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_FALSE(searchBar().isFirstResponder());
    EXPECT_TRUE(serverSaw("/scripts/jsonNew.php?q=paged&search=a%20b%26c&page=1&pageSize=35"));

    // Going back must not revive the search: the text stays empty, the Cancel button hidden and
    // the navigation bar shown.
    exploreNav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(exploreNav->topViewController(), explore);
    EXPECT_EQ(searchBar().text(), "");
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_FALSE(exploreNav->isNavigationBarHidden());
}

TEST_F(ExploreScreenTest, CancelAfterTypingEmptiesTheBarAndBringsBackTheNavigationBar) {
    // Both ways to cancel run on the same screen, so the second pass also shows that the first
    // left the search bar ready for use.
    showExplore();
    // The Cancel button, then the Escape key, which is the same cancel.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        tap(centreOf(*searchBar().searchField()));
        window->handleText("cooking");
        settle();
        // Makes sure that the bar was really gone, so that finding it at the end means the cancel
        // brought it back.
        ASSERT_TRUE(exploreNav->isNavigationBarHidden());
        if (escape)
            window->handleKey(ui::Key::Escape);
        else
            tap(centreOf(*searchBar().cancelButton()));
        // Has to be checked before settle(), after which the animation is over.
        EXPECT_TRUE(ui::View::animationsRunning()) << "the button goes animated";
        settle();
        EXPECT_EQ(searchBar().text(), "");
        EXPECT_FALSE(searchBar().isFirstResponder());
        EXPECT_FALSE(window->firstResponder());
        EXPECT_FALSE(searchBar().showsCancelButton());
        EXPECT_TRUE(searchBar().cancelButton()->isHidden());
        EXPECT_FALSE(exploreNav->isNavigationBarHidden());
        EXPECT_EQ(exploreNav->viewControllers().size(), 1u) << "nothing searched";
    }
}

TEST_F(ExploreScreenTest, ScrollingMovesTheBarsButComingIntoViewLeavesThem) {
    showExplore();
    // Starts away from the top, so the table has room to scroll both ways. The finger moving up
    // from 300 to 270 hides the bars; moving down to 330, past where the drag began, shows them
    // again.
    table().setContentOffset({0, 100});
    table().beginDrag({160, 300});
    table().dragTo({160, 270});
    settle();
    EXPECT_TRUE(barsHidden);
    EXPECT_TRUE(exploreNav->isNavigationBarHidden());
    EXPECT_FALSE(tabBarShown());
    table().dragTo({160, 330});
    settle();
    EXPECT_FALSE(barsHidden);
    EXPECT_TRUE(tabBarShown());
    table().endDrag({0, 0});
    settle();

    // With the bars showing, a status-bar tap asks nothing of them here.
    ASSERT_TRUE(window->statusBarTapped());
    // An animation on the tab bar would betray a request to show it, even though it is already
    // visible. It must be looked for before settle() ends it.
    EXPECT_FALSE(tabs->tabBar()->hasAnimations());
    settle();

    // barsHidden set elsewhere: the tab bar stays as it is when Explore comes into view.
    tabs->setSelectedIndex(0);
    settle();
    ASSERT_TRUE(tabBarShown());
    // Sets the shared flag against what is on screen. If Explore applied the flag on appearing,
    // the tab bar would vanish and the check after the switch would fail.
    barsHidden = 1;
    tabs->setSelectedIndex(1);
    settle();
    EXPECT_TRUE(tabBarShown());
    EXPECT_FALSE(exploreNav->isNavigationBarHidden());
}
