/*
 * Checks dragging, throwing, bouncing, paging and scrolling to the top by playing finger movements
 * against a scroll view and moving test time on by hand. The fixture puts a 320 x 480 scroll view
 * in a window with a delegate that writes its calls into the test's log; layout passes and taps go
 * into the same log, so one list shows their order. Many cases call beginDrag, dragTo and endDrag
 * directly, while those about touches go through the window. Content in motion moves on in advance
 * or settle, so offsets can be compared with worked numbers.
 */
#include "UiTest.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>

using namespace ui;

namespace {

using Log = std::vector<std::string>;

class Recorder : public ScrollViewDelegate {
public:
    explicit Recorder(Log& log) : log_(log) {}
    std::vector<float> offsets;  // vertical offset at every scrollViewDidScroll
    std::vector<bool> tracking;  // isTracking at every scrollViewDidScroll
    // Taken before onEndDragging runs, so it holds the offset the finger let go at even when that
    // hook changes the inset.
    float offsetAtEndOfDrag = 0;
    bool refusesTop = false;
    std::function<void(ScrollView&)> onEndDragging;

    void scrollViewDidScroll(ScrollView& s) override {
        log_.push_back("didScroll");
        offsets.push_back(s.contentOffset().y);
        tracking.push_back(s.isTracking());
    }
    void scrollViewWillBeginDragging(ScrollView&) override { log_.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView& s, bool willDecelerate) override {
        log_.push_back(willDecelerate ? "didEndDragging(YES)" : "didEndDragging(NO)");
        offsetAtEndOfDrag = s.contentOffset().y;
        if (onEndDragging) onEndDragging(s);
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { log_.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { log_.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { log_.push_back("didEndScrollingAnimation"); }
    bool scrollViewShouldScrollToTop(ScrollView&) override {
        log_.push_back("shouldScrollToTop");
        return !refusesTop;
    }
    void scrollViewDidScrollToTop(ScrollView&) override { log_.push_back("didScrollToTop"); }

private:
    Log& log_;
};

// Logs every layout pass with the offset it sees, as the grid's visibility pass would.
class LayingOutScrollView : public ScrollView {
public:
    LayingOutScrollView(Rect frame, Log& log) : ScrollView(frame), log_(log) {}

protected:
    void layoutSubviews() override {
        char text[32];
        std::snprintf(text, sizeof text, "layout %g", double(contentOffset().y));
        log_.push_back(text);
    }

private:
    Log& log_;
};

class Scrolling : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>(log);

    void SetUp() override {
        UiTest::SetUp();
        scroll->setContentSize({320, 2000});  // resting offsets 0 to 1520
        scroll->setDelegate(recorder);
        window->addSubview(scroll);
    }
    // Steps of the run loop until the scroll view rests, with a bound.
    double settle(double bound = 5) {
        double waited = 0;
        // Both conditions matter: a throw or a bounce counts as decelerating, while view
        // animations run on their own. The bound keeps a scroll that does not stop from hanging
        // the test.
        for (; waited < bound && (scroll->isDecelerating() || View::animationsRunning()); waited += 1.0 / 60) {
            advance(1.0 / 60);
        }
        advance(1.0 / 60);  // and one more step, to show nothing follows
        return waited;
    }
    float offset() const { return scroll->contentOffset().y; }
    void finger(int id, TouchPhase phase, Point p) { window->handleTouch(id, phase, p); }
};

// The offset moves against the finger: from 400 up to 300 gives 100, up to 250 gives 150. Released
// in range with no speed, there is nothing left to do, so the delegate hears NO and no
// deceleration calls follow.
TEST_F(Scrolling, DragWithoutAThrowEndsWithoutDeceleration) {
    scroll->beginDrag({160, 400});
    EXPECT_TRUE(scroll->isDragging());
    scroll->dragTo({160, 300});
    scroll->dragTo({160, 250});
    scroll->endDrag({0, 0});
    EXPECT_EQ(log, (Log{"willBeginDragging", "didScroll", "didScroll", "didEndDragging(NO)"}));
    EXPECT_EQ(recorder->offsets, (std::vector<float>{100, 150}));
    EXPECT_EQ(recorder->tracking, (std::vector<bool>{true, true}));
    EXPECT_FALSE(scroll->isDragging() || scroll->isTracking() || scroll->isDecelerating());
    advance(2);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(Scrolling, ThrowDeceleratesAtThePlatformsNormalRate) {
    scroll->beginDrag({160, 400});
    scroll->dragTo({160, 300});
    scroll->dragTo({160, 250});
    scroll->endDrag({0, -1000});  // the finger flies up: the content goes on scrolling down
    EXPECT_TRUE(scroll->isDecelerating());
    double took = settle();
    EXPECT_EQ(collapsed(log), (Log{"willBeginDragging", "didScroll+", "didEndDragging(YES)", "willBeginDecelerating",
                                   "didScroll+", "didEndDecelerating"}));
    // 0.998 per millisecond from 1000 points per second down to the stopping speed of 10: about 2.3 s
    // and 494 points.
    EXPECT_NEAR(took, 2.3, 0.05);
    // With the speed falling by 0.998 per millisecond, the distance is (1000 - 10) / (1000 x -ln
    // 0.998) = 990 / 2.002, about 494. The rest at 644 is well short of 1520, so no edge takes
    // part.
    EXPECT_NEAR(offset(), 150 + 494, 2);
    EXPECT_TRUE(std::is_sorted(recorder->offsets.begin(), recorder->offsets.end()));
    EXPECT_EQ(std::count(recorder->tracking.begin(), recorder->tracking.end(), true), 2)
        << "only the drag's own steps happen while tracking";
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(Scrolling, DragBeyondTheEndRubberBandsAtHalfRateAndSpringsBack) {
    scroll->setContentOffset({0, 1500});
    log.clear();
    recorder->offsets.clear();
    scroll->beginDrag({160, 400});
    scroll->dragTo({160, 340});  // 1500 + 60: 20 in range, then 40 beyond at half rate
    EXPECT_FLOAT_EQ(offset(), 1540);
    scroll->dragTo({160, 300});
    // 100 points of finger from 1500: 20 reach the edge at 1520 and the other 80 count half, 1520
    // + 40.
    EXPECT_FLOAT_EQ(offset(), 1560);
    // No speed, but the offset is out of range, so the return to the edge runs as a deceleration
    // and the delegate hears YES.
    scroll->endDrag({0, 0});
    // The feed screen pages when a drag ends beyond the end: offset + height - bottom inset > content height.
    EXPECT_GT(recorder->offsetAtEndOfDrag + 480 - scroll->contentInset().bottom, scroll->contentSize().height);
    double took = settle();
    EXPECT_EQ(collapsed(log), (Log{"willBeginDragging", "didScroll+", "didEndDragging(YES)", "willBeginDecelerating",
                                   "didScroll+", "didEndDecelerating"}));
    EXPECT_FLOAT_EQ(offset(), 1520);
    EXPECT_LT(took, 1.0);
    auto back = std::vector<float>(recorder->offsets.begin() + 2, recorder->offsets.end());
    EXPECT_TRUE(std::is_sorted(back.rbegin(), back.rend())) << "straight back, no overshoot";
    EXPECT_GE(*std::min_element(back.begin(), back.end()), 1520);
}

// The offset shown while bouncing is already halved, so taking hold has to start from twice that
// pull. At -30, say, the pull is 60; ten points more make 70 and show -35. Starting from 30
// instead would jump to -15 on the first move.
TEST_F(Scrolling, ContentCaughtWhileBouncingStaysUnderTheFinger) {
    scroll->beginDrag({160, 400});
    scroll->dragTo({160, 500});
    scroll->endDrag({0, 0});
    advance(0.1);
    float caught = offset();
    ASSERT_LT(caught, 0);
    scroll->beginDrag({160, 200});
    scroll->dragTo({160, 200});
    EXPECT_FLOAT_EQ(offset(), caught);
    scroll->dragTo({160, 210});
    EXPECT_FLOAT_EQ(offset(), caught - 5) << "still beyond the top: half rate";
}

TEST_F(Scrolling, PullBelowTheTopSettlesOnTheInsetTheHeaderSets) {
    // The pull-to-refresh header: released past 65 points it turns to loading and insets the top by 60.
    recorder->onEndDragging = [](ScrollView& s) {
        if (s.contentOffset().y < -65) s.setContentInset({60, 0, 0, 0});
    };
    scroll->beginDrag({160, 100});
    scroll->dragTo({160, 240});
    EXPECT_FLOAT_EQ(offset(), -70);
    // The hook changes the inset during this call, so the resting edge has to be worked out after
    // the delegate returns: -60, not the 0 that held when the finger lifted.
    scroll->endDrag({0, 0});
    settle();
    EXPECT_FLOAT_EQ(offset(), -60);
    EXPECT_EQ(log.back(), "didEndDecelerating");

    // Dragging further down from the inset edge rubber-bands from there.
    scroll->beginDrag({160, 100});
    scroll->dragTo({160, 200});
    EXPECT_FLOAT_EQ(offset(), -110);
    scroll->endDrag({0, 0});
    settle();
    EXPECT_FLOAT_EQ(offset(), -60);

    // Loading ends: the inset goes back, and so does the content, animated with it.
    log.clear();
    // Inside animate the offset itself goes to 0 at once, with a single didScroll; what is shown,
    // presentationBounds, starts at -60 and catches up over 0.3 s.
    View::animate(0.3, [&] { scroll->setContentInset({}); });
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_EQ(log, Log{"didScroll"});
    EXPECT_FLOAT_EQ(scroll->presentationBounds().y(), -60);
    advance(0.31);
    EXPECT_FLOAT_EQ(scroll->presentationBounds().y(), 0);
}

// Content of 300 in a height of 480 has no range to scroll. The drag still begins and ends for the
// delegate, but the offset stays put and no didScroll comes.
TEST_F(Scrolling, ShortContentScrollsOnlyWhenItAlwaysBounces) {
    scroll->setContentSize({320, 300});
    scroll->beginDrag({160, 100});
    scroll->dragTo({160, 200});
    scroll->endDrag({0, 0});
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_EQ(log, (Log{"willBeginDragging", "didEndDragging(NO)"}));

    scroll->setAlwaysBounceVertical(true);  // as the grid sets it
    log.clear();
    scroll->beginDrag({160, 100});
    scroll->dragTo({160, 200});
    EXPECT_FLOAT_EQ(offset(), -50);
    scroll->dragTo({160, 0});
    EXPECT_FLOAT_EQ(offset(), 50) << "the start and the end of short content are the same edge";
    scroll->endDrag({0, 0});
    settle();
    EXPECT_FLOAT_EQ(offset(), 0);
}

// The offset is cut to 0 to 1520 instead of stretching. A throw against the end still finishes
// with didEndDecelerating, so a delegate waiting for that call is not left waiting.
TEST_F(Scrolling, WithoutBouncingTheOffsetStopsAtTheEdges) {
    scroll->setBounces(false);
    scroll->beginDrag({160, 100});
    scroll->dragTo({160, 300});
    EXPECT_FLOAT_EQ(offset(), 0);
    scroll->dragTo({160, -3000});
    EXPECT_FLOAT_EQ(offset(), 1520);
    scroll->endDrag({0, -2000});
    settle();
    EXPECT_FLOAT_EQ(offset(), 1520);
    EXPECT_EQ(log.back(), "didEndDecelerating");
}

// The top is minus the top inset, -60 here, not 0. This path reports didScrollToTop and not
// didEndScrollingAnimation.
TEST_F(Scrolling, StatusBarTapScrollsToTheTopWhenTheDelegateAgrees) {
    scroll->setContentInset({60, 0, 0, 0});
    scroll->setContentOffset({0, 800});
    log.clear();
    EXPECT_TRUE(window->statusBarTapped());
    advance(ScrollView::kScrollAnimationDuration + 0.02);
    EXPECT_EQ(collapsed(log), (Log{"shouldScrollToTop", "didScroll+", "didScrollToTop"}));
    EXPECT_FLOAT_EQ(offset(), -60);

    recorder->refusesTop = true;
    scroll->setContentOffset({0, 800});
    log.clear();
    // A refusal makes the tap report false and leaves the offset alone; the question is the one
    // entry in the log.
    EXPECT_FALSE(window->statusBarTapped());
    advance(1);
    EXPECT_EQ(log, Log{"shouldScrollToTop"});
    EXPECT_FLOAT_EQ(offset(), 800);
}

// With two candidates it is unclear which one is meant, so the tap is turned down. Opting out or
// being hidden takes a view out of the count; having no content does not, as other shows with its
// unset content size.
TEST_F(Scrolling, StatusBarTapNeedsExactlyOneVisibleScrollViewThatScrollsToTop) {
    auto other = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
    window->addSubview(other);
    EXPECT_FALSE(window->statusBarTapped());
    other->setScrollsToTop(false);
    EXPECT_TRUE(window->statusBarTapped());
    other->setScrollsToTop(true);
    other->setHidden(true);
    EXPECT_TRUE(window->statusBarTapped());
}

TEST_F(Scrolling, AnimatedOffsetArrivesInItsTimeAndSaysSo) {
    scroll->setContentOffset({0, 600}, true);
    EXPECT_FLOAT_EQ(offset(), 0);
    advance(ScrollView::kScrollAnimationDuration / 2 + 0.001);  // the step at half time
    EXPECT_NEAR(offset(), 300, 1);
    advance(ScrollView::kScrollAnimationDuration / 2 + 0.02);
    EXPECT_FLOAT_EQ(offset(), 600);
    EXPECT_EQ(collapsed(log), (Log{"didScroll+", "didEndScrollingAnimation"}));
}

// Delegate calls come at once with each change, while layout waits for the next turn of the loop
// and sees just the last offset.
TEST_F(Scrolling, LayoutFollowsEveryStepOfTheOffset) {
    auto grid = std::make_shared<LayingOutScrollView>(Rect(0, 0, 320, 480), log);
    grid->setContentSize({320, 5000});
    grid->setDelegate(recorder);
    window->addSubview(grid);
    advance(0);
    log.clear();

    grid->setContentOffset({0, 10});
    grid->setContentOffset({0, 20});
    advance(0);
    EXPECT_EQ(log, (Log{"didScroll", "didScroll", "layout 20"})) << "one pass for one turn of the loop";

    log.clear();
    grid->beginDrag({160, 400});
    grid->dragTo({160, 380});
    advance(0);
    grid->endDrag({0, -600});
    // A throw at 600 still moves at about 220 points per second after half a second (600 x
    // 0.998^500), so all 30 steps scroll and give two entries each.
    for (int i = 0; i < 30; ++i) advance(1.0 / 60);
    // After the drag: every deceleration step is a scroll followed by a layout that sees its offset.
    auto first = std::find(log.begin(), log.end(), "willBeginDecelerating");
    ASSERT_NE(first, log.end());
    std::vector<std::string> steps(first + 1, log.end());
    ASSERT_EQ(steps.size(), 60u);
    for (std::size_t i = 0; i < steps.size(); i += 2) {
        EXPECT_EQ(steps[i], "didScroll");
        char expected[32];
        // The last 30 recorded offsets belong to these steps: i = 0 reads the thirtieth from the
        // end, i = 58 the last.
        std::snprintf(expected, sizeof expected, "layout %g", double(recorder->offsets[recorder->offsets.size() - 30 + i / 2]));
        EXPECT_EQ(steps[i + 1], expected);
    }
}

TEST_F(Scrolling, TouchesDriveTheDragAndCancelTheTilesTouch) {
    auto tile = View::create({8, 8, 148, 160});
    scroll->addSubview(tile);
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget({}, [&](GestureRecognizer&) { log.push_back("tap"); });
    tile->addGestureRecognizer(tap);

    finger(1, TouchPhase::Began, {50, 100});
    EXPECT_TRUE(scroll->isTracking());
    EXPECT_FALSE(scroll->isDragging());
    for (int i = 1; i <= 5; ++i) {
        advance(1.0 / 60);
        finger(1, TouchPhase::Moved, {50, 100 - 10.0f * i});
    }
    // The drag begins once the finger is past 10 points, and follows it from there.
    EXPECT_TRUE(scroll->isDragging());
    // The finger is 10 points away at the first move, which is not yet past, and 20 at the second,
    // where the drag begins. The remaining 30 move the content.
    EXPECT_FLOAT_EQ(offset(), 30);
    advance(1.0 / 60);
    finger(1, TouchPhase::Ended, {50, 40});
    EXPECT_FLOAT_EQ(offset(), 40);
    EXPECT_TRUE(scroll->isDecelerating()) << "thrown at 600 points a second";
    EXPECT_EQ(std::count(log.begin(), log.end(), "tap"), 0);

    // A finger on moving content stops it, and a tap then selects.
    finger(2, TouchPhase::Began, {50, 100});
    EXPECT_FALSE(scroll->isDecelerating());
    float stopped = offset();
    finger(2, TouchPhase::Ended, {50, 100});
    advance(1);
    EXPECT_FLOAT_EQ(offset(), stopped);
    EXPECT_EQ(std::count(log.begin(), log.end(), "tap"), 1);
    EXPECT_FALSE(scroll->isTracking());
}

TEST_F(Scrolling, PagingRestsOnTheNearestPageOrTheNextOneAFlickPointsTo) {
    // The photo viewer's pager: pages as wide as the view, three of them.
    auto pager = std::make_shared<ScrollView>(Rect(0, 0, 340, 480));
    pager->setPagingEnabled(true);
    pager->setContentSize({3 * 340, 480});
    pager->setDelegate(recorder);
    window->addSubview(pager);
    struct Case {
        const char* name;
        // Pages for the first and last, points for moveBy and points per second for fingerSpeed; a
        // negative value is a finger going left, towards later pages.
        float startPage, moveBy, fingerSpeed, expectedPage;
    };
    // Without speed the nearest page wins: 100 of 340 goes back, 200 of 340 goes on. A flick picks
    // the neighbour in its direction however short the drag or high the speed, within the pages
    // there are.
    const Case cases[] = {
        {"short slow drag returns", 0, -100, 0, 0},
        {"past half turns the page", 0, -200, 0, 1},
        {"a short flick turns the page", 0, -30, -500, 1},
        {"a flick back from the middle", 1, 30, 500, 0},
        {"a hard flick turns one page only", 0, -30, -5000, 1},
        {"the last page stays", 2, -30, -500, 2},
    };
    for (auto& c : cases) {
        pager->setContentOffset({c.startPage * 340, 0});
        log.clear();
        pager->beginDrag({200, 200});
        pager->dragTo({200 + c.moveBy, 200});
        pager->endDrag({c.fingerSpeed, 0});
        for (int i = 0; i < 120 && pager->isDecelerating(); ++i) advance(1.0 / 60);
        EXPECT_FLOAT_EQ(pager->contentOffset().x, c.expectedPage * 340) << c.name;
        EXPECT_EQ(pager->contentOffset().y, 0) << c.name;
        EXPECT_EQ(collapsed(log).back(), "didEndDecelerating") << c.name;
    }
    log.clear();
    // The last case left the pager at page 2, offset 680, so nothing has to move and no
    // deceleration is announced.
    pager->beginDrag({200, 200});
    pager->endDrag({0, 0});
    EXPECT_EQ(log, (Log{"willBeginDragging", "didEndDragging(NO)"})) << "already on a page";
}

// An 80 point swipe would start a drag otherwise; here not even willBeginDragging is heard.
TEST_F(Scrolling, DisabledScrollingLeavesTouchesToTheContent) {
    scroll->setScrollEnabled(false);
    finger(1, TouchPhase::Began, {50, 100});
    finger(1, TouchPhase::Moved, {50, 20});
    finger(1, TouchPhase::Ended, {50, 20});
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_TRUE(log.empty());
}

}  // namespace
