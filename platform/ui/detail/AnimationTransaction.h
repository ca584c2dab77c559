#pragma once

#include "platform/core/Forward.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/detail/PropertyAnimation.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ui::detail {

// One animation block: every property change made while it is the innermost open block becomes one of
// its animations. When it is committed its animations run on the main run loop's clock; its completion
// runs on the run loop once all of them have ended: after the duration with finished = true, or, when a
// later change took over one of them, with finished = false (at once if nothing of it is left running).
class AnimationTransaction : public std::enable_shared_from_this<AnimationTransaction> {
public:
    using Completion = std::function<void(bool finished)>;

    AnimationTransaction(core::TimeInterval duration, const AnimationOptions& options, Completion completion);
    ~AnimationTransaction();

    // The stack of open blocks.
    static std::shared_ptr<AnimationTransaction> current();
    static void open(std::shared_ptr<AnimationTransaction> transaction);
    static void commitCurrent();
    // Test aid: ends every committed animation now, running completions as they come due.
    static void finishAll();
    static bool anyRunning();

    core::TimeInterval duration() const { return duration_; }
    void setDuration(core::TimeInterval duration) { duration_ = duration; }
    const AnimationOptions& options() const { return options_; }
    AnimationOptions& options() { return options_; }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }
    bool animates() const { return duration_ > 0; }

    // Eased fraction of the animation at time `now`.
    float fraction(core::TimeInterval now) const;

    void added(std::weak_ptr<View> view, AnimatedProperty property);
    // One of this block's animations was taken over by a later change of its property.
    void interrupted();

private:
    void commit();
    void endNaturally();
    void complete();

    core::TimeInterval duration_;
    AnimationOptions options_;
    Completion completion_;
    core::TimeInterval start_;
    std::vector<std::pair<std::weak_ptr<View>, AnimatedProperty>> entries_;
    int live_ = 0;
    bool anyInterrupted_ = false;
    bool committed_ = false;
    bool completed_ = false;
    std::shared_ptr<core::Timer> timer_;
};

}  // namespace ui::detail
