// Two real fingers on a scroll view, through the window: the pinch recogniser's states, zooming about the
// fingers' midpoint within the limits, panning with both fingers, and the one-finger drag that neither
// jumps nor throws when a second finger lands or lifts.

#include "UiTest.h"

#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>

using namespace ui;

namespace {

// The time between two finger moves. Speeds at release follow from it, so the tests about throwing
// depend on it too.
constexpr core::TimeInterval kFrame = 1.0 / 60;

// The zooming view: it counts the touches it is shown.
class Content : public View {
public:
    using View::View;
    // Touches the scroll view keeps for itself do not show up here, which is how a test can tell
    // who received a finger.
    void touchesBegan(const TouchSet&) override { ++began; }
    void touchesEnded(const TouchSet&) override { ++ended; }
    int began = 0, ended = 0;
};

// Plays the delegate and writes its calls into one list, so a test can check their order as well
// as their number.
class Zoomer : public ScrollViewDelegate {
public:
    std::shared_ptr<Content> content = std::make_shared<Content>(Rect(0, 0, 400, 300));
    // Set to false, the delegate offers no view to zoom and the scroll view has nothing to pinch.
    bool zooms = true;
    std::vector<std::string> log;

    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zooms ? content : nullptr; }
    void scrollViewWillBeginZooming(ScrollView&, View*) override { log.push_back("willBeginZooming"); }
    void scrollViewDidZoom(ScrollView&) override { note("didZoom"); }
    void scrollViewDidEndZooming(ScrollView&, View*, float scale) override {
        // std::to_string prints six decimals; the tests build the expected entry in the same way
        // from zoomScale(), so the two texts can be compared.
        log.push_back("didEndZooming " + std::to_string(scale));
    }
    void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        log.push_back(decelerate ? "didEndDragging(YES)" : "didEndDragging(NO)");
    }

private:
    void note(const std::string& what) {
        // A run of equal entries becomes one, since the number of didZoom calls depends on the
        // number of moves. A different entry in between starts a new run, so an interruption still
        // shows.
        if (log.empty() || log.back() != what) log.push_back(what);
    }
};

// A 200 x 100 scroll view 40 points down a phone window, over a 400 x 300 zooming view at zoom 1 scrolled
// to (50, 50). Fingers 1 and 2, in window coordinates.
class Pinching : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 40, 200, 100));
    std::shared_ptr<Zoomer> zoomer = std::make_shared<Zoomer>();
    // Indexed by touch id, so ids 0 to 2 are allowed. Holds the last place of each finger, from
    // which move() goes on and at which lift() lets go.
    Point finger[3];

    void SetUp() override {
        UiTest::SetUp();
        window->addSubview(scroll);
        scroll->setDelegate(zoomer);
        scroll->addSubview(zoomer->content);
        scroll->setContentSize({400, 300});
        scroll->setMinimumZoomScale(0.25f);
        scroll->setMaximumZoomScale(2);
        // At zoom 1 the content is 200 points larger than the scroll view both ways, so (50, 50)
        // leaves room to scroll in each direction.
        scroll->setContentOffset({50, 50});
    }

    void down(int id, Point at) {
        finger[id] = at;
        window->handleTouch(id, TouchPhase::Began, at);
    }
    // Lifts where the finger last was, so the release itself adds no movement that could count as
    // a throw.
    void lift(int id, TouchPhase phase = TouchPhase::Ended) { window->handleTouch(id, phase, finger[id]); }
    // Each finger moves by its step, one after the other, `steps` times a frame apart.
    void move(int steps, Point step1, Point step2 = {}) {
        for (int i = 0; i < steps; ++i) {
            // The clock runs before the fingers move, so successive moves of a finger have
            // different times and a speed can be worked out.
            advance(kFrame);
            // Finger 0 is left out; the one test that uses it moves it by hand.
            for (int id : {1, 2}) {
                Point step = id == 1 ? step1 : step2;
                // A step of zero sends nothing. A resting finger makes no event, and a finger that
                // has been lifted must be given a zero step so that no move is sent for it.
                if (step == Point{}) continue;
                finger[id] = {finger[id].x + step.x, finger[id].y + step.y};
                window->handleTouch(id, TouchPhase::Moved, finger[id]);
            }
        }
    }
    // Both fingers down 40 points apart about (100, 90) of the window, moved apart 2 points a finger a frame
    // until the pinch has begun (at 46 points, past the 5-point hysteresis) and they are 48 apart.
    void beginPinch() {
        down(1, {80, 90});
        down(2, {120, 90});
        // The fingers are now 44 apart, 4 more than at the start and still within the hysteresis.
        move(1, {-2, 0}, {2, 0});
        ASSERT_EQ(scroll->pinchGestureRecognizer()->state(), GestureRecognizer::State::Possible);
        // The first finger's move makes the distance 46, where the pinch begins at scale 1; the
        // second finger's makes it 48 in the same frame. Later scales are therefore fractions of
        // 46, not of 40 or 48.
        move(1, {-2, 0}, {2, 0});
        ASSERT_EQ(scroll->pinchGestureRecognizer()->state(), GestureRecognizer::State::Changed);
    }
    // Worked out from the recorded places, so it has a meaning for the tests while both fingers
    // are down.
    Point midpoint() const { return {(finger[1].x + finger[2].x) / 2, (finger[1].y + finger[2].y) / 2}; }
    // Where a point of the zooming view shows in the window.
    Point shownAt(Point content) const { return zoomer->content->convertPointTo(content, nullptr); }
    // The reverse of shownAt(). A test takes the content point under the fingers before a gesture
    // and asks afterwards where it shows; if that is still the midpoint, the content has stayed
    // under the fingers.
    Point under(Point window) const { return zoomer->content->convertPointFrom(window, nullptr); }
};

// The tolerance covers the rounding of float conversions through a scaled view.
void expectNear(Point actual, Point expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

TEST_F(Pinching, TheRecogniserBeginsWithASecondFingerPastItsHysteresisAndEndsWhenOneOfThePairLifts) {
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    // A plain view below the scroll view, which ends at y 140, so the recogniser is tested without
    // scrolling or zooming around it.
    auto surface = View::create({0, 200, 320, 280});
    surface->addGestureRecognizer(pinch);
    window->addSubview(surface);
    pinch->addTarget({}, [this](GestureRecognizer& g) {
        // Indexed by the value of the state, so the words have to stand in the order of the State
        // enumerators.
        const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
        char scale[16];
        std::snprintf(scale, sizeof scale, "%.2f", static_cast<PinchGestureRecognizer&>(g).scale());
        log.push_back(std::string(names[int(g.state())]) + " " + scale);
    });

    down(1, {100, 300});
    move(10, {-3, 0});  // one finger is no pinch, however far it goes
    EXPECT_TRUE(log.empty());
    down(2, {200, 300});  // 130 apart
    down(0, {160, 400});  // a third finger rides along
    // The third finger moves as well, to show that its place does not enter into the distance of
    // the pair.
    finger[0] = {160, 300};
    window->handleTouch(0, TouchPhase::Moved, finger[0]);
    move(1, {}, {5, 0});  // 135: within the hysteresis
    EXPECT_TRUE(log.empty());
    // Finger 1 is at x 70 and finger 2 at 209. The distance of 139 becomes the base of the scale,
    // so beginning causes no jump from 1.
    move(1, {}, {4, 0});  // 139: began, at scale 1
    // A distance of 0 is divided by the base of 139, so it gives a plain 0 and the gesture carries
    // on.
    move(1, {139, 0});    // the pair on one point: scale 0, still a pinch
    move(1, {-139, 0});   // 139 apart again
    // Lifting a finger outside the pair neither ends the pinch nor logs anything.
    lift(0);
    EXPECT_EQ(log, (std::vector<std::string>{"began 1.00", "changed 0.00", "changed 1.00"}));
    lift(2);
    EXPECT_EQ(log.back(), "ended 1.00") << "one of the pair lifted";
    move(2, {5, 0});
    lift(1);
    // Still the four entries from before: the finger that is left neither reports changes nor ends
    // the pinch a second time.
    EXPECT_EQ(log.size(), 4u);

    // A pair that loses a finger before it begins waits for a new second finger.
    log.clear();
    down(1, {100, 300});
    down(2, {140, 300});
    lift(2);
    down(2, {180, 300});
    // From 80 to 86 apart, past the 5 points counted from where the new second finger landed.
    move(1, {}, {6, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"began 1.00"}));
    // A cancelled touch must lead to the cancelled state and not to ended, so that a target can
    // tell the two apart.
    lift(1, TouchPhase::Cancelled);
    EXPECT_EQ(log.back(), "cancelled 1.00");
    lift(2);
}

TEST_F(Pinching, APinchZoomsAboutTheFingersMidpointAndTellsTheDelegateInOrder) {
    beginPinch();
    // Taken after the pinch has begun, so that any shift at the start is not mistaken for drift.
    const Point content = under(midpoint());
    move(10, {-2, 0}, {2, 0});  // 48 -> 88 points apart
    // 88 / 46 is about 1.91, just under the maximum of 2, so no limit interferes with the
    // measurement.
    EXPECT_NEAR(scroll->zoomScale(), 88.f / 46, 1e-4f);
    expectNear(shownAt(content), midpoint(), "pinched out, the content stays under the fingers");
    // The fingers move evenly apart and their midpoint rests, so there is nothing to drag by.
    EXPECT_FALSE(scroll->isDragging());

    move(9, {2, 0}, {-2, 0});  // back to 52
    EXPECT_NEAR(scroll->zoomScale(), 52.f / 46, 1e-4f);
    expectNear(shownAt(content), midpoint(), "pinched back in");
    // The zoom ends with the first finger of the pair, while the second is still on the glass.
    lift(1);
    EXPECT_FALSE(scroll->isZooming());
    lift(2);
    // A single didZoom stands for the whole run of them, as note() joins equal neighbours. No
    // dragging entry may appear.
    EXPECT_EQ(zoomer->log, (std::vector<std::string>{"willBeginZooming", "didZoom",
                                                     "didEndZooming " + std::to_string(scroll->zoomScale())}));
    // The scroll view takes the scaled size of the zooming view as its content size, or the scroll
    // range would be that of the unscaled content.
    EXPECT_EQ(scroll->contentSize(), zoomer->content->frame().size);
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(Pinching, TheScaleStopsAtTheLimitsAndStaysThereOnRelease) {
    struct Case {
        float step;  // points a finger a frame, outwards
        float scale;
    };
    // Outwards the fingers end 184 apart after beginning at 46, a scale of 4 held to 2. Inwards
    // they begin at 34 and end 4 apart, about 0.12 held to 0.25. Both go well past their limit.
    for (const Case& c : {Case{6, 2}, Case{-1.5f, 0.25f}}) {
        SCOPED_TRACE(c.step);
        // The case before has left the zoom at its limit, and the scales expected here count from
        // 1.
        scroll->setZoomScale(1);
        down(1, {80, 90});
        down(2, {120, 90});
        move(12, {-c.step, 0}, {c.step, 0});
        EXPECT_FLOAT_EQ(scroll->zoomScale(), c.scale);
        EXPECT_GE(scroll->contentOffset().x, scroll->minimumContentOffset().x);
        EXPECT_LE(scroll->contentOffset().x, scroll->maximumContentOffset().x);
        lift(1);
        lift(2);
        // Leaves time for an animation back to the limit to show itself, if one had been started.
        advance(1);
        EXPECT_FLOAT_EQ(scroll->zoomScale(), c.scale) << "no spring back: the limits hold all along";
    }
}

TEST_F(Pinching, AScrollViewThatCannotZoomIgnoresThePinchAndItsDragDoesNotJump) {
    struct Case {
        const char* name;
        bool zooms;
        float maximum;
    };
    // Two separate reasons for not zooming: no view is offered, or the limits leave no range
    // between them.
    for (const Case& c : {Case{"no zooming view", false, 2}, Case{"the maximum at the minimum", true, 0.25f}}) {
        SCOPED_TRACE(c.name);
        zoomer->zooms = c.zooms;
        scroll->setMaximumZoomScale(c.maximum);
        scroll->setContentOffset({50, 50}, false);
        zoomer->log.clear();
        down(1, {80, 90});
        down(2, {120, 90});
        // The fingers move 30 points each in opposite directions. Following either of them would
        // scroll the content sideways.
        move(10, {-3, 0}, {3, 0});
        EXPECT_EQ(scroll->contentOffset(), Point(50, 50)) << "the second finger moved the fingers' centre, not the content";
        EXPECT_TRUE(zoomer->log.empty());
        move(10, {0, -3}, {0, -3});  // both up by 30: a drag from past the hysteresis, at 10.5
        // The fingers' centre moves 1.5 points with each finger's event, so the drag starts at the
        // seventh, at 10.5. The content follows from there and gives 50 + 30 - 10.5 = 69.5,
        // without catching up on the distance before.
        EXPECT_FLOAT_EQ(scroll->contentOffset().y, 50 + 30 - 10.5f);
        EXPECT_EQ(scroll->contentOffset().x, 50);
        lift(1);
        lift(2);
        EXPECT_EQ(zoomer->log, (std::vector<std::string>{"willBeginDragging", "didEndDragging(NO)"}))
            << "the finger left after the first lifted had not moved: nothing to throw";
        advance(2);
    }
}

TEST_F(Pinching, FingersMovingTogetherPanTheZoomedContentAndTheFingerLeftNeitherJumpsNorThrows) {
    struct Case {
        const char* name;
        int lifted, left;
        bool dragFirst;  // one finger drags before the second lands
    };
    for (const Case& c : {Case{"the first lifts", 1, 2, false}, Case{"the second lifts", 2, 1, false},
                          Case{"the dragging finger lifts", 1, 2, true}}) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so zoom, offset, log and counters are put back before each.
        scroll->setZoomScale(1);
        scroll->setContentOffset({50, 50});
        zoomer->log.clear();
        zoomer->content->began = zoomer->content->ended = 0;
        if (c.dragFirst) {
            down(1, {60, 80});
            // Ends at (80, 90), where beginPinch() puts its first finger. With the second finger
            // 40 points to the right and two frames of spreading, both branches arrive at the same
            // places, 48 apart with the pinch begun at 46.
            move(10, {2, 1});
            ASSERT_TRUE(scroll->isDragging());
            down(2, {finger[1].x + 40, finger[1].y});
            move(2, {-2, 0}, {2, 0});
            ASSERT_TRUE(scroll->isZooming());
        } else {
            beginPinch();
        }
        const Point content = under(midpoint());
        move(10, {2, 1}, {2, 1});  // together by (20, 10)
        // Moving together leaves the distance at 48 after each frame, so the zoom stays at 48 / 46
        // while the content moves.
        EXPECT_NEAR(scroll->zoomScale(), 48.f / 46, 1e-4f);
        // Pinch and drag both follow the midpoint here. If each moved the content by it, the point
        // would end up (20, 10) away from the fingers.
        expectNear(shownAt(content), midpoint(), "the content followed the fingers once, not twice");
        EXPECT_TRUE(scroll->isDragging()) << "the drag began alongside";

        lift(c.lifted);
        EXPECT_FALSE(scroll->isZooming());
        // Read after the lift, as the centre of the touches jumps from the midpoint to the finger
        // that is left and the content must not follow that jump.
        const Point offset = scroll->contentOffset();
        // The lifted finger gets a zero step, so no move is sent for it. The other goes back by
        // (20, 10), and the offset must grow by all of that, with no new hysteresis taken off.
        move(10, c.left == 1 ? Point{-2, -1} : Point{}, c.left == 2 ? Point{-2, -1} : Point{});
        expectNear(scroll->contentOffset(), {offset.x + 20, offset.y + 10}, "the finger left drags on from where it is");
        // The finger rests before it lifts, so its own speed is gone and a throw could come just
        // from the finger lifted earlier.
        advance(0.2);  // at rest
        lift(c.left);
        EXPECT_FALSE(scroll->isDecelerating()) << "nothing thrown by the lifted finger";
        EXPECT_EQ(zoomer->log.front(), c.dragFirst ? "willBeginDragging" : "willBeginZooming");
        EXPECT_EQ(zoomer->log.back(), "didEndDragging(NO)");
        // Going from two fingers to one continues the same drag; it ends once, with the last
        // finger.
        EXPECT_EQ(std::count(zoomer->log.begin(), zoomer->log.end(), "didEndDragging(NO)"), 1);
        EXPECT_EQ(zoomer->content->began, c.dragFirst ? 1 : 2) << "a finger joining the drag never reaches the view";
        // The scroll view has taken the touches over for its gesture, so the content must not see
        // them end as it would after a tap.
        EXPECT_EQ(zoomer->content->ended, 0);
        EXPECT_EQ(std::count(zoomer->log.begin(), zoomer->log.end(), "willBeginDragging"), 1);
    }
}

TEST_F(Pinching, ACancelledFingerCancelsThePinchAndEndsTheZoom) {
    beginPinch();
    move(5, {-2, 0}, {2, 0});
    // The fingers are 68 apart here, about 1.48. Read before the cancel, to show that cancelling
    // keeps the zoom reached and does not go back to the old one.
    const float scale = scroll->zoomScale();
    lift(2, TouchPhase::Cancelled);
    EXPECT_EQ(zoomer->log.back(), "didEndZooming " + std::to_string(scale));
    EXPECT_FALSE(scroll->isZooming());
    // The finger left over may still move, but without a partner it has no distance to scale by.
    move(3, {-2, 0});
    EXPECT_FLOAT_EQ(scroll->zoomScale(), scale) << "one finger does not zoom";
    lift(1, TouchPhase::Cancelled);
    EXPECT_FALSE(scroll->isTracking());
    // A cancelled touch has to leave the window just as a lifted one does.
    EXPECT_EQ(window->activeTouchCount(), 0u);

    // The next pinch begins afresh.
    beginPinch();
    lift(1);
    lift(2);
    // One beginning for each of the two pinches: the cancelled one has left no state behind that
    // would keep the next from starting or make it start twice.
    EXPECT_EQ(std::count(zoomer->log.begin(), zoomer->log.end(), "willBeginZooming"), 2);
}

}  // namespace
