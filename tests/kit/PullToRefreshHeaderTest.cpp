/*
 * Drives a pull-to-refresh header with simulated finger drags under a manual clock and reads back
 * its state, texts, inset and refresh requests. Scrolling runs in a circle: the grid tells the
 * Screen, the Screen passes it to the header it finds by tag, and the header asks the Screen for a
 * refresh and a date. A full refresh keeps a fixed order: a drag beyond 65 points, the release, an
 * animation, the request, the Screen's pretended work, and the way back to Normal. The tests step
 * the run loop between checks, so each expectation belongs to a moment in that order.
 */
#include "platform/core/RunLoop.h"
#include "platform/kit/PullToRefreshHeader.h"
#include "platform/kit/PullToRefreshHeaderDelegate.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using kit::PullToRefreshHeader;
using State = PullToRefreshHeader::State;

namespace kit {
// gtest finds this by argument-dependent lookup, which is why it sits in namespace kit beside the
// header class. The enum's value indexes the array, so the names must stand in the enumerators'
// order and a new state needs an entry here.
void PrintTo(PullToRefreshHeader::State state, std::ostream* os) {
    const char* names[] = {"Normal", "Pulling", "Loading"};
    *os << names[int(state)];
}
}  // namespace kit

namespace {

// SetUp puts this tag on the header and the Screen searches the grid for it. If the two differed,
// the drags would still move the grid but never reach the header.
constexpr int kHeaderTag = 998;

// A local time of day as a date, so that the expected texts hold in any time zone.
core::Date localDate(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so December 2026 goes in as 126 and 11.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // A negative value makes mktime work out itself whether daylight saving applies. With 0, a
    // summer date such as 30 June 00:45 would come out an hour late in a zone that has it.
    tm.tm_isdst = -1;
    return core::Date::fromUnixTime(double(std::mktime(&tm)));
}

// Stands in for a grid screen: the scroll view's delegate, which forwards to the header it finds by its
// tag, and the header's delegate, which ends the loading 0.5 s after each request.
class Screen : public ui::ScrollViewDelegate, public kit::PullToRefreshHeaderDelegate,
               public std::enable_shared_from_this<Screen> {
public:
    // Weak, so that the Screen never keeps the grid alive; the last test drops the grid and goes
    // on without it.
    std::weak_ptr<ui::ScrollView> grid;
    std::vector<State> requests;  // the header's state at each request
    // While this is empty the header falls back on the date source that SetUp installs.
    std::optional<core::Date> lastUpdated;

    // Looks the header up afresh on each call and yields null once the grid is gone or holds no
    // header with the tag. That lets a test remove the header in mid-animation while the Screen
    // goes on receiving scroll events.
    std::shared_ptr<PullToRefreshHeader> header() const {
        auto g = grid.lock();
        return g ? std::dynamic_pointer_cast<PullToRefreshHeader>(g->viewWithTag(kHeaderTag)) : nullptr;
    }
    void scrollViewDidScroll(ui::ScrollView& s) override {
        if (auto h = header()) h->scrollViewDidScroll(s);
    }
    void scrollViewDidEndDragging(ui::ScrollView& s, bool) override {
        if (auto h = header()) h->scrollViewDidEndDragging(s);
    }
    void didRequestRefresh(PullToRefreshHeader& h) override {
        requests.push_back(h.state());
        // The lambda holds a bare this, so the weak pointer beside it tells the run loop whose
        // life the callback depends on without prolonging it. The header is looked up again when
        // the time comes, since it may have been removed in between.
        core::RunLoop::main().performAfter(0.5, weak_from_this(), [this] {
            if (auto h = header()) h->endLoading();
        });
    }
    std::optional<core::Date> dataSourceLastUpdated(PullToRefreshHeader&) override { return lastUpdated; }
};

class PullToRefreshHeaderTest : public ::testing::Test {
protected:
    core::RunLoop& loop = core::RunLoop::main();
    std::shared_ptr<ui::ScrollView> grid = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<PullToRefreshHeader> header;

    // Static, so that the captureless lambda in SetUp can return it. The hour 20 checks the
    // afternoon half of the clock: it has to read as 08 PM.
    static inline const core::Date kMade = localDate(2026, 12, 18, 20, 5);
    static inline const std::string kMadeText = "Last Updated: 12/18/26 08:05 PM";

    // The clock is made manual before anything can be scheduled on it. The date source comes
    // before the header is created because a new header already shows a time, which the tests
    // compare with kMadeText. It belongs to the class, not to one header, so a test that replaces
    // it relies on this line to set it back for the next.
    void SetUp() override {
        FreshProcess::useManualClock();
        PullToRefreshHeader::setDateSource([] { return kMade; });
        grid->setContentSize({320, 2000});
        grid->setDelegate(screen);
        screen->grid = grid;
        header = PullToRefreshHeader::create(grid);
        header->setDelegate(screen);
        header->setTag(kHeaderTag);
        grid->addSubview(header);
    }
    // Completes whatever a test left half-way while the fixture's grid, Screen and header still
    // exist.
    void TearDown() override { ui::View::finishAllAnimations(); }

    // A finger drags the content until it lies `depth` points below its top (the finger moves twice as
    // far there, where the content rubber-bands); a negative depth has scrolled it up.
    void pull(float depth) {
        // Only the first pull puts the finger down; later ones move the same finger, so a list of
        // depths is one drag. Positions count from the start at y 100: pull(70) moves to 240 for
        // an offset of -70, and pull(-40) moves to 60 for an offset of 40. A depth therefore
        // equals the offset only if the drag began with the content at its top.
        if (!grid->isDragging()) grid->beginDrag({160, 100});
        grid->dragTo({160, 100 + (depth > 0 ? 2 * depth : depth)});
    }
    // Lets go with no motion of its own, so content within its range stays put: a release at
    // offset 50 rests at 50.
    void release() { grid->endDrag({0, 0}); }
    // Lets a spring-back and any animation run out.
    void settle() {
        // Stops after 300 steps of 1/60 s, which is 5 s, so a movement that never ends cannot hang
        // the test. The time spent here also counts towards the Screen's pending 0.5 s.
        for (int i = 0; i < 300 && (grid->isDecelerating() || ui::View::animationsRunning()); ++i) {
            loop.advance(1.0 / 60);
        }
    }
    float offset() const { return grid->contentOffset().y; }
    float topInset() const { return grid->contentInset().top; }
    std::string status() const { return header->statusLabel()->text(); }
};

TEST_F(PullToRefreshHeaderTest, LiesAboveTheContentAsLargeAsTheGridAndFollowsItsWidth) {
    EXPECT_EQ(header->frame(), ui::Rect(0, -480, 320, 480));
    EXPECT_EQ(header->state(), State::Normal);

    // Only the width changes after creation, so the header and its labels have to follow the grid
    // by themselves.
    grid->setFrame({0, 0, 768, 480});
    EXPECT_EQ(header->frame(), ui::Rect(0, -480, 768, 480));
    EXPECT_EQ(header->statusLabel()->frame().width(), 768) << "the texts stay centred";
    EXPECT_EQ(header->lastUpdatedLabel()->frame().width(), 768);

    // While loading, the 60-point inset shows the header's strip of texts and spinner.
    header->setState(State::Loading);
    ASSERT_EQ(offset(), -60);
    for (auto& part : {header->statusLabel()->frame(), header->lastUpdatedLabel()->frame(),
                       header->activityIndicator()->frame()}) {
        // Part frames are in the header's own coordinates and are converted to the grid's, where
        // the visible strip runs from -60 to 0. A part at y 432 in the 480-point header lies at
        // -48 in the grid.
        ui::Rect inGrid = header->convertRectTo(part, grid.get());
        EXPECT_GE(inGrid.y(), offset()) << "a part at " << part.y() << " in the header";
        EXPECT_LE(inGrid.maxY(), 0);
    }
}

TEST_F(PullToRefreshHeaderTest, EachStateShowsItsTextArrowAndSpinner) {
    auto arrow = ui::Image::named("arrow");
    ASSERT_TRUE(arrow);
    EXPECT_EQ(status(), "Pull down to refresh...");
    EXPECT_EQ(header->lastUpdatedLabel()->text(), kMadeText);
    // This compares pointers, so it holds only as long as Image::named hands back the same image
    // for the same name.
    EXPECT_EQ(header->arrowView()->image(), arrow);
    EXPECT_FALSE(header->arrowView()->isHidden());
    EXPECT_EQ(header->arrowView()->frame().size, arrow->size());
    EXPECT_FALSE(header->activityIndicator()->isAnimating());
    EXPECT_TRUE(header->activityIndicator()->isHidden());

    pull(80);
    ASSERT_EQ(header->state(), State::Pulling);
    EXPECT_EQ(status(), "Release to refresh...");
    EXPECT_EQ(header->lastUpdatedLabel()->text(), kMadeText);
    auto turned = header->arrowView()->image();
    ASSERT_TRUE(turned);
    EXPECT_FALSE(header->arrowView()->isHidden());
    ASSERT_EQ(turned->size(), arrow->size());
    ASSERT_EQ(turned->scale(), arrow->scale());
    // Size and scale were asserted equal just before, so both images have these pixel dimensions
    // and the loops stay inside them.
    int w = arrow->pixelWidth(), h = arrow->pixelHeight();
    bool differs = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A half turn swaps opposite corners: the turned image's pixel (0, 0) must be the
            // arrow's (w - 1, h - 1).
            ASSERT_EQ(turned->pixel(x, y), arrow->pixel(w - 1 - x, h - 1 - y)) << x << "," << y;
            // An image that looks the same after a half turn would pass the check above without
            // being turned, so at least one pixel has to have changed.
            differs = differs || turned->pixel(x, y) != arrow->pixel(x, y);
        }
    }
    EXPECT_TRUE(differs) << "the arrow points up";

    release();
    ASSERT_EQ(header->state(), State::Loading);
    EXPECT_EQ(status(), "Loading...");
    EXPECT_TRUE(header->arrowView()->isHidden());
    EXPECT_TRUE(header->activityIndicator()->isAnimating());
    EXPECT_FALSE(header->activityIndicator()->isHidden());

    // Settling outlasts the animation that ends with the request, so the next half second is sure
    // to reach the end of the Screen's work.
    settle();
    loop.advance(0.5);  // the screen ends the loading
    ASSERT_EQ(header->state(), State::Normal);
    EXPECT_EQ(status(), "Pull down to refresh...");
    EXPECT_EQ(header->arrowView()->image(), arrow) << "pointing down again";
    EXPECT_FALSE(header->arrowView()->isHidden());
    EXPECT_FALSE(header->activityIndicator()->isAnimating());
}

// Drags of the finger: each is a pull depth (content offset -depth while the finger is down), in order.
struct DragCase {
    const char* name;
    std::vector<float> depths;
    State expected;
};

// Makes gtest print the case's name in a failure where it would otherwise dump the struct's bytes.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class PullDepth : public PullToRefreshHeaderTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PullDepth, TurnsToPullingOnlyBeyond65Points) {
    // Plays the depths as one drag, and only the last state is checked. OutAgain goes through
    // Pulling at 80 and Normal at 20 before it is Pulling again at 70.
    for (float depth : GetParam().depths) pull(depth);
    ASSERT_EQ(offset(), -GetParam().depths.back()) << "the drag reached the depth it meant";
    EXPECT_EQ(header->state(), GetParam().expected);
    EXPECT_EQ(status(), GetParam().expected == State::Pulling ? "Release to refresh..." : "Pull down to refresh...");
}

// The limit is strict and the same both ways: 65 is Normal whether reached from 30 or from 80, and
// 66 is already Pulling. The lambda turns the names into test names, so they may hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(, PullDepth,
                         ::testing::Values(DragCase{"Exactly65", {30, 65}, State::Normal},
                                           DragCase{"Just66", {30, 66}, State::Pulling},
                                           DragCase{"FarBeyond", {200}, State::Pulling},
                                           DragCase{"BackTo64", {66, 64}, State::Normal},
                                           DragCase{"BackTo65", {80, 65}, State::Normal},
                                           DragCase{"BackPastTheTop", {80, -40}, State::Normal},
                                           DragCase{"OutAgain", {80, 20, 70}, State::Pulling}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PullToRefreshHeaderTest, AnOffsetBeyondTheThresholdWithoutAFingerIsNoPull) {
    // Scrolls by program to a depth that would count as a pull under a finger; the header has to
    // ask whether the grid is being dragged.
    grid->setContentOffset({0, -100});
    EXPECT_EQ(header->state(), State::Normal);
    // Called directly because no drag took place that the grid could report as ended.
    header->scrollViewDidEndDragging(*grid);
    EXPECT_EQ(header->state(), State::Normal);
}

TEST_F(PullToRefreshHeaderTest, ReleaseWhilePullingLoadsAndRequestsOneRefreshAfterTheAnimation) {
    pull(70);
    release();
    EXPECT_EQ(header->state(), State::Loading);
    // The inset takes its final value at the release, while the content is still on its way there.
    EXPECT_EQ(topInset(), 60);
    EXPECT_TRUE(screen->requests.empty()) << "the request follows the 0.2 s animation";
    loop.advance(0.15);
    EXPECT_TRUE(screen->requests.empty());
    loop.advance(0.1);
    // Comparing the whole list checks two things at once: one request went out, and the state was
    // Loading when it did.
    EXPECT_EQ(screen->requests, std::vector<State>{State::Loading}) << "already loading when it asks";
    // Counted from the release this is 0.55 s, short of the 0.7 s at which the loading ends (0.2 s
    // of animation and 0.5 s of work). The next step reaches 0.75 s.
    loop.advance(0.3);
    EXPECT_EQ(offset(), -60) << "the content rests below the header";

    // The screen ends the loading 0.5 s after the request; the header slides away over 0.3 s.
    ASSERT_EQ(header->state(), State::Loading);
    loop.advance(0.2);
    EXPECT_EQ(header->state(), State::Normal);
    EXPECT_EQ(topInset(), 0);
    settle();
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(screen->requests.size(), 1u);

    // Another pull refreshes again.
    pull(90);
    release();
    loop.advance(0.25);
    EXPECT_EQ(screen->requests.size(), 2u);
}

TEST_F(PullToRefreshHeaderTest, AFingerInTheWindowPullsToRefresh) {
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    window->addSubview(grid);
    window->handleTouch(1, ui::TouchPhase::Began, {160, 100});
    // The finger travels 180 points, which the rubber band turns into at most 90 of depth. That
    // leaves a margin over 65 for the movement spent before the window takes the touch for a drag.
    // Advancing a frame between moves gives them distinct times.
    for (float y = 110; y <= 280; y += 10) {
        loop.advance(1.0 / 60);
        window->handleTouch(1, ui::TouchPhase::Moved, {160, y});
    }
    EXPECT_EQ(header->state(), State::Pulling) << "at " << offset();
    loop.advance(0.2);  // held still, then lifted
    window->handleTouch(1, ui::TouchPhase::Ended, {160, 280});
    EXPECT_EQ(header->state(), State::Loading);
    loop.advance(0.25);
    EXPECT_EQ(screen->requests.size(), 1u);
    loop.advance(0.5);
    EXPECT_EQ(header->state(), State::Normal);
}

class ReleaseWhileNormal : public PullToRefreshHeaderTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ReleaseWhileNormal, DoesNothing) {
    for (float depth : GetParam().depths) pull(depth);
    release();
    EXPECT_EQ(header->state(), State::Normal);
    EXPECT_EQ(topInset(), 0);
    settle();
    // A full second exceeds the 0.2 s animation and the 0.5 s of work together, so a request sent
    // by mistake would have shown.
    loop.advance(1);
    EXPECT_TRUE(screen->requests.empty());
    // A release below the top springs back to 0; one in scrolled content stays. Depth 30 gives
    // max(0, -30) = 0 and depth -50 gives 50.
    EXPECT_EQ(offset(), std::max(0.0f, -GetParam().depths.back())) << "the content rests at its top or where it was";
}

INSTANTIATE_TEST_SUITE_P(, ReleaseWhileNormal,
                         ::testing::Values(DragCase{"AtExactly65", {65}, State::Normal},
                                           DragCase{"AfterPullingBack", {100, 30}, State::Normal},
                                           DragCase{"AfterPullingBackPastTheTop", {100, -50}, State::Normal}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PullToRefreshHeaderTest, LoadingFromOutsideShowsAtOnceAndRequestsNothing) {
    header->setState(State::Loading);
    EXPECT_EQ(status(), "Loading...");
    EXPECT_EQ(topInset(), 60);
    EXPECT_EQ(offset(), -60) << "at once, without animation";
    EXPECT_FALSE(ui::View::animationsRunning());

    // A pull while loading changes nothing either.
    pull(120);
    EXPECT_EQ(header->state(), State::Loading);
    release();
    settle();
    loop.advance(1);
    EXPECT_EQ(header->state(), State::Loading);
    EXPECT_TRUE(screen->requests.empty());
    EXPECT_EQ(offset(), -60);
}

// The inset grows, but the offset moves only for content at its top. Jumping to -60 from here
// would lose the reader's place.
TEST_F(PullToRefreshHeaderTest, LoadingFromOutsideLeavesScrolledContentWhereItIs) {
    grid->setContentOffset({0, 500});
    header->setState(State::Loading);
    EXPECT_EQ(topInset(), 60);
    EXPECT_EQ(offset(), 500);
}

TEST_F(PullToRefreshHeaderTest, EndOfLoadingReturnsToNormalOver300MsWithTheTimeOfTheRefresh) {
    header->setState(State::Loading);
    // Changed after loading began, so the new text proves that the time is read when loading ends.
    PullToRefreshHeader::setDateSource([] { return localDate(2027, 1, 2, 9, 7); });
    header->endLoading();
    EXPECT_EQ(header->state(), State::Normal);
    EXPECT_EQ(status(), "Pull down to refresh...");
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "Last Updated: 01/02/27 09:07 AM");
    EXPECT_EQ(topInset(), 0);

    loop.advance(0.15);
    // State, text and inset change at once; only the presentation still moves. Half-way from -60
    // to 0 it should be somewhere near -30, and the wide range leaves room for any easing curve.
    float halfway = grid->presentationBounds().y();
    EXPECT_LT(halfway, -5);
    EXPECT_GT(halfway, -55);
    loop.advance(0.16);
    EXPECT_FALSE(ui::View::animationsRunning());
    EXPECT_EQ(grid->presentationBounds().y(), 0);

    // Not loading: nothing at all, not even a new time.
    PullToRefreshHeader::setDateSource([] { return localDate(2027, 1, 3, 10, 0); });
    header->endLoading();
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "Last Updated: 01/02/27 09:07 AM");
    EXPECT_FALSE(ui::View::animationsRunning());
    pull(80);
    header->endLoading();
    EXPECT_EQ(header->state(), State::Pulling);
    EXPECT_EQ(status(), "Release to refresh...");
}

TEST_F(PullToRefreshHeaderTest, TheDelegatesDateWinsOverTheClock) {
    // Differs from the date source's kMade, so the text shows which of the two was asked. A
    // quarter to one at night also has to read as 12:45 AM.
    screen->lastUpdated = localDate(2026, 6, 30, 0, 45);
    header->setState(State::Loading);
    header->endLoading();
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "Last Updated: 06/30/26 12:45 AM");
}

struct TimeCase {
    int hour, minute;
    const char* text;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.text; }

class LastUpdatedTime : public PullToRefreshHeaderTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(LastUpdatedTime, ReadsAsTwelveHourClockWithAmPm) {
    auto [hour, minute, text] = GetParam();
    // Captures by value because the date source is kept in the class and outlives this test's
    // locals.
    PullToRefreshHeader::setDateSource([=] { return localDate(2009, 3, 4, hour, minute); });
    header->setState(State::Loading);
    header->endLoading();
    EXPECT_EQ(header->lastUpdatedLabel()->text(), std::string("Last Updated: 03/04/09 ") + text);
}

// The hours where a twelve-hour clock goes wrong: 0 reads 12 AM, 12 reads 12 PM and 13 reads 01
// PM. The texts contain colons and spaces, which test names may not, so gtest numbers these cases.
INSTANTIATE_TEST_SUITE_P(, LastUpdatedTime,
                         ::testing::Values(TimeCase{0, 0, "12:00 AM"}, TimeCase{0, 5, "12:05 AM"},
                                           TimeCase{9, 7, "09:07 AM"}, TimeCase{11, 59, "11:59 AM"},
                                           TimeCase{12, 0, "12:00 PM"}, TimeCase{13, 30, "01:30 PM"},
                                           TimeCase{23, 59, "11:59 PM"}));

TEST_F(PullToRefreshHeaderTest, LeavingLoadingThroughSetStateTakesTheInsetBackAtOnce) {
    // The 44 is set by the grid's owner and has to survive both changes, so the header must alter
    // the top value alone and not restore a saved inset of zeros.
    grid->setContentInset({0, 0, 44, 0});
    header->setState(State::Loading);
    EXPECT_EQ(grid->contentInset(), (ui::EdgeInsets{60, 0, 44, 0})) << "only the top inset is the header's";
    header->setState(State::Normal);
    EXPECT_EQ(grid->contentInset(), (ui::EdgeInsets{0, 0, 44, 0}));
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(status(), "Pull down to refresh...");
}

TEST_F(PullToRefreshHeaderTest, LoadingEndedBeforeTheRequestGoesOutRequestsNothing) {
    pull(70);
    release();
    // Half-way through the 0.2 s animation. Its completion still runs later, so it has to check
    // that the header is still Loading before it asks for a refresh.
    loop.advance(0.1);
    header->endLoading();
    loop.advance(0.5);
    EXPECT_TRUE(screen->requests.empty());
    EXPECT_EQ(header->state(), State::Normal);
}

TEST_F(PullToRefreshHeaderTest, NoDelegateScreenOrGridLeftToReachIsNoCrash) {
    // The screen goes away between the release and the request: the grid and header stay.
    pull(70);
    release();
    std::weak_ptr<Screen> gone = screen;
    screen.reset();
    // The fixture held the only strong pointer, so this also shows that the grid does not own its
    // delegate.
    ASSERT_TRUE(gone.expired()) << "the header does not keep its delegate alive";
    loop.advance(0.25);
    EXPECT_EQ(header->state(), State::Loading);
    header->endLoading();  // asks no dead delegate for a date
    EXPECT_EQ(header->lastUpdatedLabel()->text(), kMadeText);

    // The header goes away during its animation into loading.
    auto other = std::make_shared<Screen>();
    other->grid = grid;
    grid->setDelegate(other);
    header->setDelegate(other);
    // Runs out the slide from endLoading; otherwise the next pull would start with the content
    // still below its top.
    loop.advance(1);
    pull(70);
    release();
    // The grid and the fixture each own the header, so both have to let go. The assertion below
    // then shows that the running animation does not keep it alive either.
    header->removeFromSuperview();
    std::weak_ptr<PullToRefreshHeader> headerGone = header;
    header.reset();
    ASSERT_TRUE(headerGone.expired());
    loop.advance(1);
    EXPECT_TRUE(other->requests.empty());

    // The grid goes away before the header: the header only changes its look.
    header = PullToRefreshHeader::create(grid);
    grid.reset();
    header->setState(State::Loading);
    EXPECT_EQ(status(), "Loading...");
    header->endLoading();
    EXPECT_EQ(header->state(), State::Normal);
}

}  // namespace
