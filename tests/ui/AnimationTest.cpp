/*
 * Checks view animations by moving the clock by hand and reading both sides of a view: the model
 * values, which change at once, and the presentation values, which follow over time. Completions
 * are recorded as finished or interrupted. They run from advance or finishAllAnimations, never
 * inside the call that ended the animation, so advance(0) is used to let the waiting ones run
 * without moving time.
 */
#include "UiTest.h"

#include <optional>

using namespace ui;

namespace {

class Animation : public UiTest {
protected:
    // Empty means that the completion has not run, true that the animation finished and false that
    // it was interrupted.
    std::optional<bool> first, second;
    auto recordInto(std::optional<bool>& slot) {
        // Holds the slot by reference, so the slot has to outlive the animation; the tests pass
        // fixture members.
        return [&slot](bool finished) { slot = finished; };
    }
    // A straight line makes midway values easy to work out, which the default easing curve does
    // not.
    static AnimationOptions linear() {
        AnimationOptions options;
        options.curve = AnimationCurve::Linear;
        return options;
    }
};

TEST_F(Animation, ModelChangesAtOnceAndCompletionFinishesAfterTheDuration) {
    auto v = View::create({0, 0, 100, 100});
    View::animate(0.2, [&] { v->setFrame({0, 500, 100, 100}); }, recordInto(first));
    EXPECT_EQ(v->frame(), Rect(0, 500, 100, 100));
    EXPECT_EQ(v->presentationFrame(), Rect(0, 0, 100, 100));
    // Stops just short of the 0.2 seconds, and the next advance goes just past them, so no check
    // depends on hitting the end exactly.
    advance(0.19);
    EXPECT_FALSE(first.has_value());
    advance(0.02);
    EXPECT_EQ(first, true);
    EXPECT_FALSE(v->hasAnimations());
    EXPECT_EQ(v->presentationFrame(), v->frame());
}

TEST_F(Animation, PresentationValuesFollowTheCurveMidway) {
    auto v = View::create({0, 0, 100, 100});
    View::animate(0.2, linear(), [&] {
        v->setFrame({100, 0, 100, 100});
        v->setAlpha(0);
        v->setBackgroundColor(Color::whiteColor());
    });
    // A quarter of the duration: x has gone from 0 to 25, alpha from 1 to 0.75 and the background,
    // clear at the start, to 0.25.
    advance(0.05);
    EXPECT_FLOAT_EQ(v->presentationFrame().x(), 25);
    EXPECT_FLOAT_EQ(v->presentationAlpha(), 0.75f);
    EXPECT_FLOAT_EQ(v->presentationBackgroundColor().alpha, 0.25f);

    auto eased = View::create();
    eased->setAlpha(0);
    View::animate(0.4, [&] { eased->setAlpha(1); });  // the default curve eases in and out
    // Also a quarter of the way, but easing in starts slowly, so the value lags behind 0.25. At
    // the half the symmetric curve has caught up with 0.5.
    advance(0.1);
    EXPECT_LT(eased->presentationAlpha(), 0.25f);
    advance(0.1);
    EXPECT_NEAR(eased->presentationAlpha(), 0.5f, 1e-4);
}

TEST_F(Animation, BoundsOriginAnimatesAsScrolling) {
    auto v = View::create({0, 0, 100, 100});
    View::animate(0.2, linear(), [&] { v->setBounds({{0, 200}, {100, 100}}); });
    // Halfway, the presentation origin is at 100 while the model has been at 200 since the block
    // ran.
    advance(0.1);
    EXPECT_FLOAT_EQ(v->presentationBounds().y(), 100);
    EXPECT_EQ(v->bounds().origin, (Point{0, 200}));
}

TEST_F(Animation, ALaterAnimationOfTheSamePropertyTakesOverFromWhereItIs) {
    auto v = View::create();
    View::animate(0.2, linear(), [&] { v->setAlpha(0); }, recordInto(first));
    advance(0.1);
    // Starts at the 0.5 reached so far and takes its own full 0.2 seconds, so 0.1 later alpha is
    // 0.75.
    View::animate(0.2, linear(), [&] { v->setAlpha(1); }, recordInto(second));
    EXPECT_FALSE(first.has_value()) << "never inside the setter that took over";
    EXPECT_FLOAT_EQ(v->presentationAlpha(), 0.5f) << "no jump";
    advance(0);
    EXPECT_EQ(first, false);
    EXPECT_FALSE(second.has_value());
    advance(0.1);
    EXPECT_FLOAT_EQ(v->presentationAlpha(), 0.75f);
    advance(0.1);
    EXPECT_EQ(second, true);
}

TEST_F(Animation, AChangeOutsideAnyBlockEndsTheAnimationUnfinished) {
    auto v = View::create();
    View::animate(0.3, [&] { v->setAlpha(0); }, recordInto(first));
    advance(0.1);
    // A plain set does not animate: it drops the running animation, whose completion then reports
    // false on the next turn.
    v->setAlpha(1);
    EXPECT_FLOAT_EQ(v->presentationAlpha(), 1) << "the new value shows at once";
    advance(0);
    EXPECT_EQ(first, false);
}

TEST_F(Animation, ABlockPartlyTakenOverEndsAtItsTimeUnfinished) {
    auto a = View::create(), b = View::create();
    View::animate(0.2, [&] {
        a->setAlpha(0);
        b->setAlpha(0);
    }, recordInto(first));
    advance(0.05);
    // Takes over a alone at 0.05 and ends at 0.10. The first block still waits for b until 0.2, so
    // it is pending at 0.15 and done at 0.21, unfinished because a was taken from it.
    View::animate(0.05, [&] { a->setAlpha(1); });
    advance(0.1);
    EXPECT_FALSE(first.has_value()) << "b is still on its way";
    EXPECT_TRUE(b->hasAnimations());
    advance(0.06);
    EXPECT_EQ(first, false);
}

// The tab bar's animated hide sets the bar's final frame in its completion, finished or not; a show
// that interrupts it must not be overtaken inside its own animation block.
TEST_F(Animation, InterruptedCompletionRunsAfterTheBlockThatInterruptedIt) {
    auto bar = View::create({0, 431, 320, 45});
    View::animate(0.2, [&] { bar->setFrame({0, 530, 320, 45}); }, [&](bool finished) {
        log.push_back(finished ? "hide finished" : "hide interrupted");
        bar->setFrame({0, 530, 320, 0});
    });
    advance(0.1);
    // This plain set interrupts the hide and leaves its completion waiting. Run right here or
    // inside the block below, it would log before "show block".
    bar->setFrame({0, 480, 320, 45});
    View::animate(0.2, [&] {
        bar->setFrame({0, 435, 320, 45});
        log.push_back("show block");
    });
    EXPECT_EQ(log, std::vector<std::string>{"show block"});
    advance(0);
    EXPECT_EQ(log, (std::vector<std::string>{"show block", "hide interrupted"}));
    // The late completion has the last word: its zero height replaces the frame that the show had
    // set.
    EXPECT_EQ(bar->frame(), Rect(0, 530, 320, 0));
    EXPECT_FALSE(bar->hasAnimations()) << "the completion's plain set ended the show's animation too";
}

TEST_F(Animation, OlderBlockFormTakesItsDurationAndStopCallAtCommit) {
    auto v = View::create();
    View::beginAnimations();
    View::setAnimationDuration(0.5);
    View::setAnimationDidStop(recordInto(first));
    v->setAlpha(0);
    View::commitAnimations();
    advance(0.49);
    EXPECT_FALSE(first.has_value());
    advance(0.02);
    EXPECT_EQ(first, true);

    // The 0.5 set for the block before must not carry over; this one falls back to 0.2 and is over
    // after 0.21.
    View::beginAnimations();
    View::setAnimationDidStop(recordInto(second));
    v->setAlpha(1);
    View::commitAnimations();
    advance(0.21);
    EXPECT_EQ(second, true) << "0.2 s unless set";
}

TEST_F(Animation, NestedBlocksKeepTheirOwnChanges) {
    auto bar = View::create(), nav = View::create();
    View::beginAnimations();
    View::setAnimationDidStop(recordInto(first));
    // Runs inside the open outer block, yet bar keeps its own 0.2 seconds and its own completion.
    View::animate(0.2, [&] { bar->setAlpha(0); }, recordInto(second));
    nav->setAlpha(0);
    // Set after nav's change and still applied to it, since the duration is taken at commit. The
    // outer block therefore ends at 0.35, between the checks at 0.21 and 0.36.
    View::setAnimationDuration(0.35);
    View::commitAnimations();
    advance(0.21);
    EXPECT_EQ(second, true);
    EXPECT_FALSE(first.has_value());
    EXPECT_TRUE(nav->hasAnimations());
    advance(0.15);
    EXPECT_EQ(first, true);
}

TEST_F(Animation, BlockWithoutChangesOrDurationCompletesOnTheNextTurn) {
    View::animate(0.3, [] {}, recordInto(first));
    auto v = View::create();
    // A zero duration sets the value without an animation, but its completion still waits for the
    // next turn.
    View::animate(0, [&] { v->setAlpha(0); }, recordInto(second));
    EXPECT_FALSE(v->hasAnimations());
    EXPECT_FLOAT_EQ(v->presentationAlpha(), 0);
    EXPECT_FALSE(first.has_value());
    advance(0);
    EXPECT_EQ(first, true);
    EXPECT_EQ(second, true);
}

TEST_F(Animation, FinishAllRunsEveryAnimationAndTheOnesItsCompletionsStart) {
    auto v = View::create();
    View::animate(5, [&] { v->setAlpha(0); }, [&](bool finished) {
        log.push_back(finished ? "fade out" : "?");
        View::animate(5, [&] { v->setAlpha(1); }, [&](bool f) { log.push_back(f ? "fade in" : "?"); });
    });
    // Ten seconds of animation end within this call, including the fade in that starts only when
    // the fade out completes.
    View::finishAllAnimations();
    EXPECT_EQ(log, (std::vector<std::string>{"fade out", "fade in"}));
    EXPECT_FALSE(View::animationsRunning());
    EXPECT_FLOAT_EQ(v->presentationAlpha(), 1);
    advance(10);
    EXPECT_EQ(log.size(), 2u) << "nothing runs twice";
}

TEST_F(Animation, CompletionOfAViewThatWentAwayStillRuns) {
    auto v = View::create();
    View::animate(0.2, [&] { v->setAlpha(0); }, recordInto(first));
    // Drops the test's only reference while the fade is running; the completion belongs to the
    // block, not to the view.
    v.reset();
    advance(0.3);
    EXPECT_EQ(first, true);
}

}  // namespace
