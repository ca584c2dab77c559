/*
 * Carries an animation block from its opening to its completion. Open blocks sit on a stack, the
 * innermost last; committing pops one, starts its clock and puts it on a running list that keeps
 * it alive. From there it ends by its timer, by finishAll, or early when later changes have taken
 * over its last animation. These routes meet in complete, which runs the completion once.
 */
#include "platform/ui/detail/AnimationTransaction.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/detail/FrameRequest.h"

#include <algorithm>

namespace ui::detail {

namespace {

std::vector<std::shared_ptr<AnimationTransaction>>& openBlocks() {
    static std::vector<std::shared_ptr<AnimationTransaction>> blocks;
    return blocks;
}

// Committed blocks whose completion has not run: they stay alive here until it has.
std::vector<std::shared_ptr<AnimationTransaction>>& runningBlocks() {
    static std::vector<std::shared_ptr<AnimationTransaction>> blocks;
    return blocks;
}

}  // namespace

// Both values must hold the same alternative, or std::get throws. From 10 to 30 at f = 0.25, mix
// gives 10 + 20 * 0.25 = 15.
AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, float f) {
    auto mix = [f](float a, float b) { return a + (b - a) * f; };
    if (auto* a = std::get_if<float>(&from)) return mix(*a, std::get<float>(to));
    if (auto* a = std::get_if<Rect>(&from)) {
        const Rect& b = std::get<Rect>(to);
        return Rect(mix(a->x(), b.x()), mix(a->y(), b.y()), mix(a->width(), b.width()), mix(a->height(), b.height()));
    }
    const Color& a = std::get<Color>(from);
    const Color& b = std::get<Color>(to);
    if (a.isPattern() || b.isPattern()) return f < 1 ? a : b;  // patterns do not blend
    return Color::rgba(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha));
}

AnimationTransaction::AnimationTransaction(core::TimeInterval duration, const AnimationOptions& options,
                                           Completion completion)
    : duration_(duration), options_(options), completion_(std::move(completion)),
      start_(core::RunLoop::main().now()) {}

AnimationTransaction::~AnimationTransaction() {
    if (timer_) timer_->invalidate();
}

std::shared_ptr<AnimationTransaction> AnimationTransaction::current() {
    auto& blocks = openBlocks();
    return blocks.empty() ? nullptr : blocks.back();
}

void AnimationTransaction::open(std::shared_ptr<AnimationTransaction> transaction) {
    openBlocks().push_back(std::move(transaction));
}

void AnimationTransaction::commitCurrent() {
    auto& blocks = openBlocks();
    if (blocks.empty()) return;  // an unbalanced commit is ignored
    auto transaction = std::move(blocks.back());
    blocks.pop_back();
    transaction->commit();
}

void AnimationTransaction::finishAll() {
    // Completions may start new animations; those are run to their end as well, within reason.
    for (int round = 0; round < 1000 && !runningBlocks().empty(); ++round) {
        // A copy, since a block that ends takes itself off the running list.
        auto snapshot = runningBlocks();
        for (auto& transaction : snapshot) transaction->endNaturally();
    }
}

bool AnimationTransaction::anyRunning() { return !runningBlocks().empty(); }

// With a delay of 0.1 and a duration of 0.4, a time 0.3 after the start gives (0.3 - 0.1) / 0.4 =
// 0.5, which then goes through the curve. During the delay the value is negative and clamps to 0.
float AnimationTransaction::fraction(core::TimeInterval now) const {
    if (duration_ <= 0) return 1;
    double t = (now - start_ - options_.delay) / duration_;
    return timingCurveValue(options_.curve, float(std::clamp(t, 0.0, 1.0)));
}

void AnimationTransaction::added(std::weak_ptr<View> view, AnimatedProperty property) {
    entries_.emplace_back(std::move(view), property);
    ++live_;
}

void AnimationTransaction::interrupted() {
    anyInterrupted_ = true;
    // While other animations of the block are live, its timer goes on and the completion later
    // gets false. In a block still open this only counts down, and commit deals with a count of 0.
    if (--live_ > 0 || !committed_ || completed_) return;
    // Nothing of this block is left on screen: tell its owner now, but from the run loop, so that the
    // completion never runs inside the setter that took the animation over.
    if (timer_) timer_->invalidate();
    core::RunLoop::main().post([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->complete();
    });
}

void AnimationTransaction::commit() {
    committed_ = true;
    // Time counts from the commit, not from the opening, so slow set-up code takes nothing off the
    // animation.
    start_ = core::RunLoop::main().now();
    runningBlocks().push_back(shared_from_this());
    FrameRequest::changed();
    std::weak_ptr<AnimationTransaction> weak = weak_from_this();
    // A block with nothing left to animate completes from the run loop without waiting for its
    // duration.
    if (live_ == 0) {
        core::RunLoop::main().post([weak] {
            if (auto self = weak.lock()) self->complete();
        });
        return;
    }
    timer_ = core::RunLoop::main().scheduleTimer(options_.delay + duration_, false, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->endNaturally();
    });
}

void AnimationTransaction::endNaturally() {
    if (completed_) return;
    for (auto& [weakView, property] : entries_) {
        if (auto view = weakView.lock()) view->animationEnded(property, this);
    }
    live_ = 0;
    complete();
}

void AnimationTransaction::complete() {
    if (completed_) return;
    completed_ = true;
    // The running list may hold the last reference, so erasing from it could destroy this object
    // in mid-call. The erasure comes before the completion, so anyRunning called there no longer
    // counts this block.
    auto keepAlive = shared_from_this();
    if (timer_) timer_->invalidate();
    auto& running = runningBlocks();
    running.erase(std::remove(running.begin(), running.end(), keepAlive), running.end());
    FrameRequest::changed();  // the end state is the next frame's
    if (auto completion = std::move(completion_)) completion(!anyInterrupted_);
}

}  // namespace ui::detail
