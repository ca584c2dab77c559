/*
 * Puts a collection view in a 320 by 480 window and feeds it plain test tiles, so that tests can
 * see which tiles it asks for, reuses and drops. GridTest owns the window, the grid and a
 * FakeSource that serves as both data source and delegate. The source records the indices it is
 * asked about, while the tiles' buttons write to the text log shared through the fixture. A test
 * fills the heights, calls makeGrid(), and then scrolls or taps.
 */
#pragma once

#include "catalogue/JXCollectionView.h"
#include "catalogue/JXCollectionViewCell.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// A tile with an image 100 points high and a touch-taking "button" below it, that counts its lives.
class TestCell : public JXCollectionViewCell {
public:
    // Takes touches and logs how they end.
    class Button : public ui::View {
    public:
        // Set by TestCell::create(); it must be set before a touch ends or is cancelled, as both
        // write through it.
        std::vector<std::string>* log = nullptr;
        void touchesBegan(const ui::TouchSet&) override {}
        void touchesEnded(const ui::TouchSet&) override { log->push_back("button up"); }
        void touchesCancelled(const ui::TouchSet&) override { log->push_back("button cancelled"); }
    };

    using JXCollectionViewCell::JXCollectionViewCell;
    ~TestCell() override { --alive; }
    // Relies on build() having run inside make(), since that is where the button comes from.
    static std::shared_ptr<TestCell> create(std::vector<std::string>& log) {
        auto cell = make<TestCell>({});
        cell->button->log = &log;
        return cell;
    }
    std::string_view className() const override { return "TestCell"; }
    void prepareForReuse() override {
        JXCollectionViewCell::prepareForReuse();
        ++prepared;
    }

    // `made` never falls while a case runs, so it tells new tiles from reused ones; `alive` also
    // counts destructions. GridTest::SetUp() sets both to zero.
    static inline int alive = 0, made = 0;
    std::shared_ptr<Button> button;
    int prepared = 0;

protected:
    void build() override {
        JXCollectionViewCell::build();
        ++alive, ++made;
        button = std::make_shared<Button>();
        addSubview(button);
    }
    // The button covers y 110 to 135, leaving a gap of 10 points below the image in which a tap
    // hits neither.
    void layoutSubviews() override {
        imageView()->setFrame({0, 0, frame().width(), 100});
        button->setFrame({0, 110, 25, 25});
    }
};

// Data source and delegate with a list of heights, logging what the grid asks.
class FakeSource : public JXCollectionViewDataSource, public JXCollectionViewDelegate {
public:
    explicit FakeSource(std::vector<std::string>& log) : log(log) {}

    std::vector<float> heights;
    std::vector<long> fetched, heightsAsked, selected;
    bool rearm = false;          // re-arms a reused tile's recogniser as the feed screen does
    bool identifiers = true;     // gives new tiles the identifier "MyCell"
    bool nullTiles = false;      // answers no tile at all
    std::vector<std::string>& log;

    long numberOfViewsInCollectionView(JXCollectionView&) override { return long(heights.size()); }
    // The index is logged even when no tile is answered. A tile filled here carries its index as
    // its object, which didSelectView() later compares.
    std::shared_ptr<JXCollectionViewCell> viewAtIndex(JXCollectionView& grid, long index) override {
        fetched.push_back(index);
        if (nullTiles) return nullptr;
        auto cell = grid.dequeueReusableViewWithIdentifier("MyCell");
        if (!cell) {
            cell = TestCell::create(log);
            if (identifiers) cell->setReuseIdentifier("MyCell");
        }
        cell->fillViewWithObject(core::Value(index));
        // Only a recogniser that has lost its delegate gets one; a delegate already set stays.
        if (rearm && !cell->gestureRecognizers().empty() && !cell->gestureRecognizers().front()->delegate()) {
            cell->gestureRecognizers().front()->setDelegate(
                std::static_pointer_cast<JXCollectionView>(grid.shared_from_this()));
        }
        return cell;
    }
    // The index is not checked, so `heights` must cover whatever the grid asks for.
    float heightForViewAtIndex(long index) override {
        heightsAsked.push_back(index);
        return heights[std::size_t(index)];
    }
    void didSelectView(JXCollectionView&, JXCollectionViewCell& view, long index) override {
        // Fails if a reused tile still carries the object of another index.
        EXPECT_EQ(view.object(), core::Value(index));
        selected.push_back(index);
    }
    // Leaves the shared text log as it is.
    void clearLogs() {
        fetched.clear();
        heightsAsked.clear();
        selected.clear();
    }
};

class GridTest : public UiTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    // `log` is inherited and so exists before this member, which keeps a reference to it.
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>(log);
    std::shared_ptr<JXCollectionView> grid;

    void SetUp() override {
        UiTest::SetUp();
        TestCell::alive = TestCell::made = 0;
    }
    void TearDown() override {
        grid.reset();
        window.reset();
        UiTest::TearDown();
    }

    // A grid in the window, its counts, data source and delegate set as the screens set them.
    void makeGrid(ui::Rect frame = {0, 0, 320, 480}, int portrait = 2, int landscape = 4) {
        grid = std::make_shared<JXCollectionView>(frame);
        grid->setNumColsPortrait(portrait);
        grid->setNumColsLandscape(landscape);
        grid->setCollectionViewDataSource(source);
        grid->setCollectionViewDelegate(source);
        window->addSubview(grid);
    }
    // Changes the source alone; a grid that is already showing has to be told to reload.
    void setItems(std::size_t count, float height) { source->heights.assign(count, height); }
    void scrollTo(float y) {
        grid->setContentOffset({0, y});
        // Lays out at once, so the tiles for the new offset can be checked on return.
        grid->layoutIfNeeded();
    }
    void tap(ui::Point p) {
        window->handleTouch(1, ui::TouchPhase::Began, p);
        window->handleTouch(1, ui::TouchPhase::Ended, p);
    }
    std::vector<long> visibleIndices() const {
        std::vector<long> out;
        for (auto& [index, view] : grid->visibleViews()) out.push_back(index);
        return out;
    }
    // The end is left out: range(2, 5) gives 2, 3, 4, and range(2, 2) is empty.
    static std::vector<long> range(long from, long to) {
        std::vector<long> out;
        for (long i = from; i < to; ++i) out.push_back(i);
        return out;
    }
};
