#pragma once

#include "platform/ui/Forward.h"

#include <memory>

namespace ui::detail {

// Coalesces layout requests: the first request schedules one flush on the main run loop, later ones
// join it. The renderer can also flush before it draws.
class LayoutScheduler {
public:
    static void request(const std::shared_ptr<View>& view);
    static void flush();
    static bool pending();

private:
    static void schedule();
};

}  // namespace ui::detail
