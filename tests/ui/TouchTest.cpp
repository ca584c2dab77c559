/*
 * Feeds touches straight into a window and checks which view is hit, how a touch climbs the
 * responder chain, and when gesture recognisers take it over. Views, responders and recogniser
 * actions append to the fixture's one log, so the expected vectors fix the order between them as
 * well as the calls themselves. A touch is known by its id from Began to Ended, and its points are
 * in window coordinates. Time moves only through advance, so tap counts and swipe speed depend on
 * the calls between two touches.
 */
#include "UiTest.h"

#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

// A view that logs the touches it gets, and handles them (so they go no farther) unless told to pass.
class TouchView : public View {
public:
    // The log is held by reference and has to outlive the view; the cases pass the fixture's own.
    TouchView(std::string name, std::vector<std::string>& log, Rect frame, bool passes = false)
        : View(frame), name_(std::move(name)), log_(log), passes_(passes) {}
    void touchesBegan(const TouchSet& t) override { note("began", t, &Responder::touchesBegan); }
    void touchesMoved(const TouchSet& t) override { note("moved", t, &Responder::touchesMoved); }
    void touchesEnded(const TouchSet& t) override { note("ended", t, &Responder::touchesEnded); }
    void touchesCancelled(const TouchSet& t) override { note("cancelled", t, &Responder::touchesCancelled); }
    int lastTapCount = 0;

private:
    // Logs before passing on, so entries appear in chain order from the hit view upwards. The set
    // must not be empty, since its first touch gives the tap count. The member pointer names a
    // virtual method, so the next responder's own override runs.
    void note(const char* what, const TouchSet& t, void (Responder::*pass)(const TouchSet&)) {
        log_.push_back(name_ + " " + what);
        lastTapCount = t.front()->tapCount();
        if (!passes_) return;
        if (auto next = nextResponder()) (next.get()->*pass)(t);
    }
    std::string name_;
    std::vector<std::string>& log_;
    bool passes_;
};

// Stands in the chain between a view and its superview, as a view controller does. Only
// touchesBegan is overridden, so moves and ends pass through without an entry.
class RecordingResponder : public Responder {
public:
    RecordingResponder(std::vector<std::string>& log, std::weak_ptr<View> view) : log_(log), view_(std::move(view)) {}
    std::shared_ptr<Responder> nextResponder() const override {
        // The view is held weakly, so this responder does not keep it alive; once the view is gone
        // the chain ends here with null.
        auto v = view_.lock();
        return v ? v->superview() : nullptr;
    }
    void touchesBegan(const TouchSet& t) override {
        log_.push_back("controller began");
        // The base implementation hands the touch to nextResponder; without this call the views
        // above would miss the start of the touch.
        Responder::touchesBegan(t);
    }

private:
    std::vector<std::string>& log_;
    std::weak_ptr<View> view_;
};

class Refusing : public GestureRecognizerDelegate {
public:
    // Takes touches only in the top 50 points of the recogniser's view, as the grid does with a tile's image.
    bool shouldReceiveTouch(GestureRecognizer& r, const Touch& touch) override {
        return touch.locationInView(r.view().get()).y <= 50;
    }
};

class Touches : public UiTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));

    // No time passes between the two phases. Two calls in a row count as separate taps of one
    // series unless the case advances the clock far enough.
    void tap(Point p, int id = 1) {
        window->handleTouch(id, TouchPhase::Began, p);
        window->handleTouch(id, TouchPhase::Ended, p);
    }
    std::shared_ptr<TapGestureRecognizer> tapRecognizer(const std::string& name, int taps = 1) {
        auto r = std::make_shared<TapGestureRecognizer>();
        r->setNumberOfTapsRequired(taps);
        // The empty target ties the action to no object's lifetime, so it runs as long as the
        // recogniser does.
        r->addTarget({}, [this, name](GestureRecognizer& g) {
            // The point is converted to the recogniser's view: a tap at 120,130 on a tile whose
            // origin is 100,100 is logged as "at 20,30".
            Point p = g.locationInView(g.view().get());
            log.push_back(name + " at " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        });
        return r;
    }
};

TEST_F(Touches, HitTestingSkipsHiddenTransparentAndInertViewsFrontToBack) {
    auto back = View::create({0, 0, 320, 480});
    auto front = View::create({0, 0, 320, 240});
    auto inner = View::create({10, 10, 50, 50});
    window->addSubview(back);
    window->addSubview(front);
    front->addSubview(inner);
    // The point lies in all three views, and the deepest one in front wins. The next points leave
    // inner, then front (which ends at y 240), then the window itself, which gives null.
    EXPECT_EQ(window->hitTest({20, 20}), inner);
    EXPECT_EQ(window->hitTest({200, 100}), front);
    EXPECT_EQ(window->hitTest({200, 300}), back);
    EXPECT_EQ(window->hitTest({400, 100}), nullptr);

    struct Case {
        const char* name;
        std::function<void(View&)> change, undo;
    };
    const Case cases[] = {
        {"hidden", [](View& v) { v.setHidden(true); }, [](View& v) { v.setHidden(false); }},
        {"alpha below 0.01", [](View& v) { v.setAlpha(0.009f); }, [](View& v) { v.setAlpha(1); }},
        {"no user interaction", [](View& v) { v.setUserInteractionEnabled(false); },
         [](View& v) { v.setUserInteractionEnabled(true); }},
    };
    // Only front is changed, yet inner must not be hit either. The undo puts front back, so each
    // case tests one cause alone.
    for (auto& c : cases) {
        c.change(*front);
        EXPECT_EQ(window->hitTest({20, 20}), back) << c.name << ": the whole subtree is passed over";
        c.undo(*front);
    }
    front->setAlpha(0.01f);
    EXPECT_EQ(window->hitTest({20, 20}), inner) << "0.01 still takes touches";
}

TEST_F(Touches, SubviewsOutsideTheirSuperviewsBoundsAreNotHit) {
    auto box = View::create({0, 0, 100, 100});
    // Covers 80 to 180 on both axes while the box ends at 100. So 90,90 lies in both, but 150,150
    // lies in the overhang alone, and a superview that misses the point is not searched further.
    auto overhang = View::create({80, 80, 100, 100});
    window->addSubview(box);
    box->addSubview(overhang);
    EXPECT_EQ(window->hitTest({90, 90}), overhang);
    EXPECT_EQ(window->hitTest({150, 150}), window) << "outside the box, the overhang is not reached";
}

TEST_F(Touches, AnimatingViewsTakeTouchesOnlyWhenTheAnimationAllowsIt) {
    auto tile = View::create({0, 0, 100, 100});
    window->addSubview(tile);
    View::animate(0.3, [&] { tile->setAlpha(0.5f); });
    EXPECT_EQ(window->hitTest({50, 50}), window);
    // Just past the 0.3 seconds, so the animation is over and the tile can be hit again.
    advance(0.31);
    EXPECT_EQ(window->hitTest({50, 50}), tile);

    AnimationOptions fadeIn;
    fadeIn.allowUserInteraction = true;
    // At alpha 0 the tile could not be hit. The hit below comes before any time has passed, so it
    // goes by the alpha being animated to, not the one on screen.
    tile->setAlpha(0);
    View::animate(0.3, fadeIn, [&] { tile->setAlpha(1); });
    EXPECT_EQ(window->hitTest({50, 50}), tile);
}

TEST_F(Touches, UnhandledTouchesTravelUpTheResponderChain) {
    auto outer = std::make_shared<TouchView>("outer", log, Rect(0, 0, 320, 480));
    auto middle = View::create({0, 0, 200, 200});  // a plain view passes everything on
    auto leaf = std::make_shared<TouchView>("leaf", log, Rect(0, 0, 50, 50), true);
    window->addSubview(outer);
    outer->addSubview(middle);
    middle->addSubview(leaf);
    auto controller = std::make_shared<RecordingResponder>(log, middle);
    // From here the chain runs leaf, middle, controller, outer. The middle view logs nothing, and
    // outer handles the touch, so it stops there.
    middle->setViewController(controller);

    window->handleTouch(1, TouchPhase::Began, {10, 10});
    window->handleTouch(1, TouchPhase::Moved, {12, 10});
    window->handleTouch(1, TouchPhase::Ended, {12, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"leaf began", "controller began", "outer began", "leaf moved",
                                             "outer moved", "leaf ended", "outer ended"}));

    log.clear();
    // This point is outside the leaf, so the touch belongs to middle, and taking the leaf away
    // does not disturb it.
    window->handleTouch(2, TouchPhase::Began, {100, 100});
    leaf->removeFromSuperview();  // the touch stays with the view it went down on
    window->handleTouch(2, TouchPhase::Ended, {300, 400});
    EXPECT_EQ(log, (std::vector<std::string>{"controller began", "outer began", "outer ended"}));
}

TEST_F(Touches, RecognisedTapFiresAndCancelsTheViewsTouch) {
    auto tile = std::make_shared<TouchView>("tile", log, Rect(100, 100, 148, 160));
    window->addSubview(tile);
    tile->addGestureRecognizer(tapRecognizer("tap"));
    tap({120, 130});
    // The view sees the start of the touch at once; when the finger lifts, it is told of the
    // cancellation before the action runs.
    EXPECT_EQ(log, (std::vector<std::string>{"tile began", "tile cancelled", "tap at 20,30"}));

    log.clear();
    tile->gestureRecognizers().front()->setCancelsTouchesInView(false);
    tap({120, 130});
    // With cancelling off the view gets its normal end instead, but still after the action.
    EXPECT_EQ(log, (std::vector<std::string>{"tile began", "tap at 20,30", "tile ended"}));
}

TEST_F(Touches, DelegateThatRefusesATouchKeepsTheRecogniserOutOfIt) {
    auto tile = std::make_shared<TouchView>("tile", log, Rect(0, 0, 148, 160));
    window->addSubview(tile);
    auto recognizer = tapRecognizer("select");
    auto delegate = std::make_shared<Refusing>();
    // The recogniser does not keep its delegate alive: once the last owner lets go below, the same
    // point that was refused is accepted.
    recognizer->setDelegate(delegate);
    tile->addGestureRecognizer(recognizer);

    tap({10, 120});  // below the image
    EXPECT_EQ(log, (std::vector<std::string>{"tile began", "tile ended"}));
    log.clear();
    tap({10, 40});
    EXPECT_EQ(log, (std::vector<std::string>{"tile began", "tile cancelled", "select at 10,40"}));

    log.clear();
    delegate.reset();  // a recogniser without a delegate takes every touch
    advance(1);
    tap({10, 120});
    EXPECT_EQ(log, (std::vector<std::string>{"tile began", "tile cancelled", "select at 10,120"}));
}

TEST_F(Touches, TapFailsWhenTheFingerMovesAway) {
    auto tile = std::make_shared<TouchView>("tile", log, Rect(0, 0, 320, 480));
    window->addSubview(tile);
    tile->addGestureRecognizer(tapRecognizer("tap"));
    window->handleTouch(1, TouchPhase::Began, {100, 100});
    // These 20 points are too far for a tap. Coming back to the start before lifting does not
    // help, as the failure lasts until the touch is over.
    window->handleTouch(1, TouchPhase::Moved, {100, 120});
    window->handleTouch(1, TouchPhase::Ended, {100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"tile began", "tile moved", "tile ended"}));
    log.clear();
    tap({100, 100});
    EXPECT_EQ(log.back(), "tap at 100,100") << "the failed recogniser is ready for the next touch";
}

TEST_F(Touches, TapCountsAndDoubleTaps) {
    auto page = std::make_shared<TouchView>("page", log, Rect(0, 0, 320, 480));
    window->addSubview(page);
    page->addGestureRecognizer(tapRecognizer("double", 2));

    tap({100, 100});
    EXPECT_EQ(page->lastTapCount, 1);
    // Soon enough and, at 5 points away, near enough to count as the second tap of the series.
    advance(0.2);
    tap({105, 100});
    EXPECT_EQ(page->lastTapCount, 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "double at 105,100"), 1);

    log.clear();
    advance(1);
    tap({100, 100});
    EXPECT_EQ(page->lastTapCount, 1) << "too late for a second tap";
    advance(0.5);  // the double-tap recogniser gives up on the lone tap
    tap({100, 100});
    EXPECT_EQ(page->lastTapCount, 1);
    // A search that may match at position 0 only is a prefix test; the page's own touch entries
    // are in the log too and are left out of the count.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& s) { return s.rfind("double", 0) == 0; }), 0);
}

TEST_F(Touches, ActionsRunOnlyWhileTheirTargetLives) {
    auto tile = View::create({0, 0, 100, 100});
    window->addSubview(tile);
    auto recognizer = std::make_shared<TapGestureRecognizer>();
    // The value is never read; only the lifetime of the target matters.
    auto target = std::make_shared<int>(0);
    recognizer->addTarget(target, [&](GestureRecognizer&) { log.push_back("fired"); });
    tile->addGestureRecognizer(recognizer);
    tap({10, 10});
    // The recogniser stays attached to the tile, so the missing second entry is due to the lost
    // target alone.
    target.reset();
    tap({10, 10});
    EXPECT_EQ(log, std::vector<std::string>{"fired"});
}

TEST_F(Touches, SwipeRecognisesItsDirectionOnly) {
    auto bar = View::create({0, 0, 320, 44});
    window->addSubview(bar);
    for (auto direction : {SwipeGestureRecognizer::Left, SwipeGestureRecognizer::Right, SwipeGestureRecognizer::Up}) {
        auto swipe = std::make_shared<SwipeGestureRecognizer>();
        swipe->setDirection(direction);
        swipe->addTarget({}, [this, direction](GestureRecognizer& r) {
            // The direction is logged as its enum number, and only recognition gets an entry.
            if (r.state() == GestureRecognizer::Recognized) log.push_back("swipe " + std::to_string(direction));
        });
        bar->addGestureRecognizer(swipe);
    }
    window->handleTouch(1, TouchPhase::Began, {200, 20});
    advance(0.05);
    // The whole movement is 70 points left and 10 down in 0.1 seconds, so the leftward recogniser
    // alone may fire, despite the slight drift.
    window->handleTouch(1, TouchPhase::Moved, {170, 25});
    advance(0.05);
    window->handleTouch(1, TouchPhase::Moved, {130, 30});
    window->handleTouch(1, TouchPhase::Ended, {130, 30});
    EXPECT_EQ(log, std::vector<std::string>{"swipe 2"});

    log.clear();
    window->handleTouch(2, TouchPhase::Began, {100, 20});
    // The movement that follows is 100 points to the right, a direction that has a recogniser, so
    // time is what makes it fail.
    advance(0.6);  // too slow
    window->handleTouch(2, TouchPhase::Moved, {200, 20});
    window->handleTouch(2, TouchPhase::Ended, {200, 20});
    EXPECT_TRUE(log.empty());
}

TEST_F(Touches, ExclusiveTouchViewKeepsOtherTouchesOut) {
    auto star = std::make_shared<TouchView>("star", log, Rect(0, 0, 25, 25));
    auto other = std::make_shared<TouchView>("other", log, Rect(100, 100, 100, 100));
    star->setExclusiveTouch(true);
    window->addSubview(star);
    window->addSubview(other);
    window->handleTouch(1, TouchPhase::Began, {10, 10});
    // Touch 1 is on the exclusive view, so this one reaches nobody, not even with its end. The
    // second half shows the rule the other way round.
    window->handleTouch(2, TouchPhase::Began, {150, 150});
    window->handleTouch(2, TouchPhase::Ended, {150, 150});
    window->handleTouch(1, TouchPhase::Ended, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"star began", "star ended"}));

    log.clear();
    window->handleTouch(3, TouchPhase::Began, {150, 150});
    window->handleTouch(4, TouchPhase::Began, {10, 10});  // the exclusive view while another touch is down
    window->handleTouch(4, TouchPhase::Ended, {10, 10});
    window->handleTouch(3, TouchPhase::Ended, {150, 150});
    EXPECT_EQ(log, (std::vector<std::string>{"other began", "other ended"}));
    // Touches that were turned away must not stay behind in the window's bookkeeping.
    EXPECT_EQ(window->activeTouchCount(), 0u);
}

TEST_F(Touches, ATapHandlerMayTearDownTheViewItTapped) {
    auto holder = View::create({0, 0, 320, 480});
    auto button = std::make_shared<TouchView>("button", log, Rect(0, 0, 50, 50));
    window->addSubview(holder);
    holder->addSubview(button);
    auto recognizer = tapRecognizer("tap");
    // Runs inside the delivery of the touch and drops the case's last hold on holder, so the
    // window has to keep what it still needs until the delivery is done.
    recognizer->addTarget({}, [&](GestureRecognizer&) { holder->removeFromSuperview(); holder.reset(); });
    button->addGestureRecognizer(recognizer);
    std::weak_ptr<View> weakButton = button;
    // From here only the view tree owns the button. The recogniser is still held by this case, so
    // the expiry below also shows that it does not own its view.
    button.reset();
    tap({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"button began", "button cancelled", "tap at 10,10"}));
    EXPECT_TRUE(weakButton.expired()) << "released once the touch is over";
}

}  // namespace
