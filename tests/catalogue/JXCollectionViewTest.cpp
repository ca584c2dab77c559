#include "GridFixture.h"

#include "catalogue/JXCollectionViewGeometry.h"
#include "catalogue/JXCollectionViewTapGestureRecognizer.h"

#include <limits>

using ui::Rect;

TEST_F(GridTest, ColumnsAreWholePointsWideAndLeaveTheRestAtTheRight) {
    struct Case {
        float width;
        int columns;
        float colWidth;
        std::vector<float> xs;
    };
    const Case cases[] = {
        {320, 2, 148, {8, 164}},
        {768, 4, 182, {8, 198, 388, 578}},
        {1024, 5, 195, {8, 211, 414, 617, 820}},
        {1024, 0, 1008, {8}},  // no column count set: one column
        {20, 2, 0, {8, 16}},   // narrower than its margins: columns of no width
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.width)) + "/" + std::to_string(c.columns));
        makeGrid({0, 0, c.width, 600}, c.columns, c.columns);
        setItems(c.xs.size(), 50);
        grid->reloadData();
        EXPECT_EQ(grid->colWidth(), c.colWidth);
        EXPECT_EQ(grid->numCols(), int(c.xs.size()));
        for (std::size_t i = 0; i < c.xs.size(); ++i) EXPECT_EQ(grid->rectForIndex(long(i)), Rect(c.xs[i], 8, c.colWidth, 50));
        grid->removeFromSuperview();
    }
}

TEST_F(GridTest, EachTileGoesIntoTheShortestColumnAndTheContentEndsAMarginBelowTheLowest) {
    makeGrid();
    source->heights = {100, 50, 30, 40, 10, 20};
    grid->reloadData();
    // Column offsets after each: (116, 8) (116, 66) (116, 104) (116, 152) (134, 152) (162, 152).
    const Rect expected[] = {{8, 8, 148, 100},   {164, 8, 148, 50}, {164, 66, 148, 30},
                             {164, 104, 148, 40}, {8, 116, 148, 10}, {8, 134, 148, 20}};
    for (long i = 0; i < 6; ++i) EXPECT_EQ(grid->rectForIndex(i), expected[i]) << i;
    EXPECT_EQ(grid->contentSize(), (ui::Size{320, 162}));

    // Equal heights fill row by row, the lower column winning a tie.
    setItems(3, 60);
    grid->reloadData();
    EXPECT_EQ(grid->rectForIndex(1), Rect(164, 8, 148, 60));
    EXPECT_EQ(grid->rectForIndex(2), Rect(8, 8 + 60 + 8, 148, 60));
    EXPECT_EQ(grid->contentSize().height, 8 + 60 + 8 + 60 + 8);

    // No items: nothing placed, the content exactly as high as the grid.
    source->heights.clear();
    grid->reloadData();
    EXPECT_EQ(grid->placedCount(), 0);
    EXPECT_EQ(grid->contentSize(), (ui::Size{320, 480}));
    EXPECT_TRUE(grid->visibleViews().empty());
}

TEST_F(GridTest, HeightsThatAreNoPositiveNumberGiveSquareTiles) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    makeGrid();
    source->heights = {0, nan, -30, inf, 0.5f};
    grid->reloadData();
    for (long i = 0; i < 4; ++i) EXPECT_EQ(grid->rectForIndex(i).size, (ui::Size{148, 148})) << i;
    EXPECT_EQ(grid->rectForIndex(4).size, (ui::Size{148, 0.5f}));
    EXPECT_EQ(grid->contentSize().height, 8 + 148 + 8 + 148 + 8 + 0.5f + 8);
}

// Tiles 0-15 100 high, then 1 high: from 548 down a 324-high grid shows exactly tiles 10 to 15, and
// the short tiles start at 872, one every 9 points in each column.
TEST_F(GridTest, AVisibilityPassVisitsFiveRowsEitherSideOfTheShownTilesWithAnExclusiveEnd) {
    makeGrid({0, 0, 320, 324});
    setItems(100, 1);
    for (int i = 0; i < 16; ++i) source->heights[std::size_t(i)] = 100;
    grid->reloadData();
    EXPECT_EQ(source->fetched, range(0, 6));

    // Every shown tile leaves: with none shown every index is a candidate.
    source->clearLogs();
    scrollTo(548);
    EXPECT_EQ(source->fetched, range(10, 16));
    EXPECT_EQ(visibleIndices(), range(10, 16));

    // Tiles 16 to 27 come into view; the window is 0 to 25, 25 excluded.
    source->clearLogs();
    scrollTo(598);
    EXPECT_EQ(source->fetched, range(16, 25));

    // The next pass, from the new highest index, brings the rest.
    source->clearLogs();
    scrollTo(599);
    EXPECT_EQ(source->fetched, range(25, 28));
    for (auto& [index, view] : grid->visibleViews()) EXPECT_EQ(view->frame(), grid->rectForIndex(index)) << index;
}

TEST_F(GridTest, ScrollingPoolsLeavingTilesOneDeepAndReusesThem) {
    makeGrid({0, 0, 320, 300});
    setItems(40, 100);  // rows every 108 points
    grid->reloadData();
    ASSERT_EQ(visibleIndices(), range(0, 6));
    std::weak_ptr<JXCollectionViewCell> first = grid->visibleViews().at(0);

    // Row 0 leaves and row 3 enters: the pass pools 0 and 1 but keeps only 1 (the later one), and the
    // data source takes it back for 6.
    scrollTo(120);
    EXPECT_EQ(visibleIndices(), range(2, 8));
    EXPECT_EQ(TestCell::made, 7);
    EXPECT_EQ(TestCell::alive, 7 - 1);  // tile 0 released when tile 1 took its place in the pool
    EXPECT_TRUE(first.expired());

    // Past the end everything leaves and nothing comes. Pooled: zero frame, alpha 1, prepared (no
    // object), out of the grid, recognisers without delegate.
    scrollTo(5000);
    EXPECT_TRUE(grid->visibleViews().empty());
    auto pooled = grid->dequeueReusableViewWithIdentifier("MyCell");
    ASSERT_TRUE(pooled);
    EXPECT_EQ(pooled->frame(), Rect());
    EXPECT_EQ(pooled->alpha(), 1);
    EXPECT_TRUE(pooled->object().isNull());
    EXPECT_FALSE(pooled->superview());
    ASSERT_EQ(pooled->gestureRecognizers().size(), 1u);
    EXPECT_FALSE(pooled->gestureRecognizers().front()->delegate());
    EXPECT_FALSE(grid->dequeueReusableViewWithIdentifier("MyCell"));
    EXPECT_FALSE(grid->dequeueReusableViewWithIdentifier("OtherCell"));
}

TEST_F(GridTest, AFullLayoutPoolsEveryShownTileButKeepsOne) {
    makeGrid();
    setItems(20, 100);
    grid->reloadData();
    ASSERT_EQ(visibleIndices(), range(0, 10));  // five rows in 480 points
    std::weak_ptr<JXCollectionViewCell> last = grid->visibleViews().at(9);
    std::vector<std::weak_ptr<JXCollectionViewCell>> others;
    for (long i = 0; i < 9; ++i) others.push_back(grid->visibleViews().at(i));

    grid->reloadData();
    EXPECT_EQ(TestCell::made, 10 + 9);
    EXPECT_EQ(TestCell::alive, 10);
    EXPECT_EQ(grid->visibleViews().at(0), last.lock());  // the one kept went to the first index asked
    for (auto& other : others) EXPECT_TRUE(other.expired());
    EXPECT_FALSE(grid->dequeueReusableViewWithIdentifier("MyCell"));
}

TEST_F(GridTest, TilesWithoutIdentifierAndMissingTilesLeaveNothingBehind) {
    makeGrid({0, 0, 320, 300});
    setItems(40, 100);
    source->identifiers = false;
    grid->reloadData();
    std::weak_ptr<JXCollectionViewCell> first = grid->visibleViews().at(0);
    scrollTo(120);
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(grid->dequeueReusableViewWithIdentifier(""));

    source->nullTiles = true;
    grid->reloadData();
    EXPECT_TRUE(grid->visibleViews().empty());
    EXPECT_EQ(TestCell::alive, 0);
}

TEST_F(GridTest, ATileFadesInOnItsFirstAppearanceAfterAReloadOnly) {
    makeGrid({0, 0, 320, 300});
    setItems(40, 100);
    grid->reloadData();
    auto tile = grid->visibleViews().at(0);
    EXPECT_EQ(tile->alpha(), 1);
    EXPECT_EQ(tile->presentationAlpha(), 0);
    advance(JXCollectionView::kFadeInDuration / 2);
    EXPECT_GT(tile->presentationAlpha(), 0);
    EXPECT_LT(tile->presentationAlpha(), 1);
    advance(JXCollectionView::kFadeInDuration);
    EXPECT_EQ(tile->presentationAlpha(), 1);
    EXPECT_FALSE(tile->hasAnimations());

    auto fading = [&] {
        std::vector<long> out;
        for (auto& [index, view] : grid->visibleViews())
            if (view->hasAnimations()) out.push_back(index);
        return out;
    };
    // Away and back without a reload: no fade. Tiles seen for the first time fade.
    scrollTo(680);
    EXPECT_EQ(fading(), range(12, 18));
    ui::View::finishAllAnimations();
    scrollTo(0);
    EXPECT_EQ(fading(), std::vector<long>{});

    // Rotations lay out anew (upside down with the same count) and keep what was seen.
    source->clearLogs();
    core::Device::current().setStatusBarOrientation(core::Device::Orientation::PortraitUpsideDown);
    grid->setNeedsLayout();
    grid->layoutIfNeeded();
    EXPECT_EQ(source->heightsAsked.size(), 40u);
    EXPECT_EQ(grid->numCols(), 2);
    EXPECT_EQ(fading(), std::vector<long>{});
    core::Device::current().setStatusBarOrientation(core::Device::Orientation::LandscapeLeft);
    grid->setNeedsLayout();
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->numCols(), 4);
    EXPECT_EQ(grid->orientation(), core::Device::Orientation::LandscapeLeft);
    EXPECT_EQ(grid->colWidth(), 70);
    EXPECT_EQ(visibleIndices(), range(0, 12));
    EXPECT_EQ(fading(), range(6, 12));  // new to this reload's layout

    // A reload fades everything in again.
    ui::View::finishAllAnimations();
    grid->reloadData();
    EXPECT_EQ(fading(), range(0, 12));

    // Turned off: nothing fades.
    ui::View::finishAllAnimations();
    grid->setAnimateFirstCellAppearance(false);
    grid->reloadData();
    EXPECT_EQ(fading(), std::vector<long>{});
}

TEST_F(GridTest, AppendPlacesOneItemAgainstTheKeptColumnsOrFallsBackToAReload) {
    struct Case {
        const char* name;
        std::size_t laidOut;  // items at the last full layout (none: no layout at all)
        bool layout;
        std::size_t after;  // items when appendView is called
        std::vector<long> heightsAsked;
    };
    const Case cases[] = {
        {"one more", 4, true, 5, {4}},
        {"two more, placed in order", 4, true, 6, {4, 5}},
        {"no layout yet", 0, false, 1, {0}},
        {"the last layout had no items", 0, true, 3, {0, 1, 2}},
        {"just one item", 1, true, 1, {0}},
        {"fewer than placed", 4, true, 3, {0, 1, 2}},
        {"as many as placed", 4, true, 4, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeGrid();
        setItems(c.laidOut, 40);
        if (c.layout) grid->reloadData();
        ui::View::finishAllAnimations();
        source->heights = {100, 40, 40, 40, 30, 30};
        source->heights.resize(c.after);
        source->clearLogs();
        grid->appendView();
        EXPECT_EQ(source->heightsAsked, c.heightsAsked);
        EXPECT_EQ(grid->placedCount(), long(c.after));
        bool reloaded = c.heightsAsked.size() == c.after;
        // A reload fades every tile in again; an append only the new ones.
        EXPECT_EQ(grid->visibleViews().at(0)->hasAnimations(), reloaded);
        grid->removeFromSuperview();
    }

    // The appended item goes where a full layout would have put it.
    makeGrid();
    source->heights = {100, 40, 40, 40, 30};
    grid->reloadData();
    source->heights.push_back(30);
    grid->appendView();
    EXPECT_EQ(grid->rectForIndex(5), Rect(164, 8 + 3 * 48, 148, 30));
    EXPECT_EQ(grid->contentSize().height, 8 + 3 * 48 + 30 + 8);
    EXPECT_EQ(visibleIndices(), range(0, 6));
}

TEST_F(GridTest, ATapSelectsOnlyOnTheTileImage) {
    makeGrid();
    setItems(20, 150);
    grid->reloadData();
    window->layoutIfNeeded();
    ASSERT_TRUE(grid->visibleViews().at(3)->hasAnimations());
    // Tile 3 is at (164, 166); its image the top 100 points, its button at 110.
    struct Case {
        const char* where;
        ui::Point at;
        std::vector<long> selected;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"image, while fading in", {200, 200}, {3}, {}},
        {"image's last row", {200, 166 + 100}, {3}, {}},
        {"below the image", {250, 166 + 105}, {}, {}},
        {"button", {170, 166 + 115}, {}, {"button up"}},
        {"between tiles", {160, 200}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        source->clearLogs();
        log.clear();
        tap(c.at);
        EXPECT_EQ(source->selected, c.selected);
        EXPECT_EQ(log, c.log);
    }

    // Scrolled: the tap finds the tile's own index.
    scrollTo(600);
    window->layoutIfNeeded();
    source->clearLogs();
    tap({20, 60});  // tile 8 lies at 8 + 4 * 158 = 640
    EXPECT_EQ(source->selected, std::vector<long>{8});

    // Another recogniser's touches are not filtered; the grid's own finds no tile for a frame that is
    // no rectangle of the layout, or once the layout is empty.
    auto other = std::make_shared<ui::TapGestureRecognizer>();
    ui::Touch touch;
    EXPECT_TRUE(grid->shouldReceiveTouch(*other, touch));
    auto stray = TestCell::create(log);
    auto own = std::make_shared<JXCollectionViewTapGestureRecognizer>();
    stray->addGestureRecognizer(own);
    stray->setFrame(grid->rectForIndex(8).offsetBy(1, 0));
    EXPECT_FALSE(grid->shouldReceiveTouch(*own, touch));
    makeGrid();
    source->heights.clear();
    grid->reloadData();
    stray->setFrame(Rect(8, 8, 148, 150));
    EXPECT_FALSE(grid->shouldReceiveTouch(*own, touch));
}

TEST_F(GridTest, AReusedTileSelectsOnItsFirstTapOnlyWhenItsRecogniserIsRearmed) {
    struct Case {
        bool rearm;
        ui::Point first;
        std::vector<long> selected;  // after the first tap on the image, then a second
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {true, {20, 20}, {0, 0}, {}},
        {false, {20, 20}, {0}, {}},
        // Until armed it takes touches anywhere, the button's too.
        {false, {10, 120}, {0}, {"button cancelled"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rearm ? "re-armed" : "not re-armed") + " " + std::to_string(int(c.first.y)));
        makeGrid();
        setItems(20, 150);
        source->rearm = c.rearm;
        grid->reloadData();
        grid->reloadData();  // tile 0 is now the last one pooled
        window->layoutIfNeeded();
        source->clearLogs();
        log.clear();
        tap(c.first);
        tap({20, 20});
        EXPECT_EQ(source->selected, c.selected);
        EXPECT_EQ(log, c.log);
        grid->removeFromSuperview();
    }
}

TEST_F(GridTest, ALoadingViewIsKeptButNeverShown) {
    makeGrid();
    setItems(3, 50);
    auto loading = ui::View::create(grid->bounds());
    grid->setLoadingView(loading);
    EXPECT_EQ(grid->loadingView(), loading);
    EXPECT_FALSE(loading->superview());
    EXPECT_EQ(grid->placedCount(), 3);  // the call laid the grid out
    EXPECT_EQ(visibleIndices(), range(0, 3));
}

TEST_F(GridTest, GeometryHelpersReadAndReplaceOneComponent) {
    auto view = ui::View::create({10, 20, 30, 40});
    EXPECT_EQ((std::vector<float>{left(*view), top(*view), width(*view), height(*view), right(*view), bottom(*view)}),
              (std::vector<float>{10, 20, 30, 40, 40, 60}));
    setLeft(*view, 1);
    setTop(*view, 2);
    EXPECT_EQ(view->frame(), Rect(1, 2, 30, 40));
    setWidth(*view, 3);
    setHeight(*view, 4);
    EXPECT_EQ(view->frame(), Rect(1, 2, 3, 4));
}
