#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forward.h"

#include <ctime>
#include <string>

namespace ui {

// The strip the application's status bar shows along the top of the key window: the signal and carrier at
// the left, the network activity indicator beside them while it is visible, the time of day in the middle
// and the battery at the right, in the bar's style. Drawn over the window by the renderer, so it is no view
// of the tree; showing or hiding it with a fade fades it over kFadeDuration.
class StatusBar {
public:
    static constexpr core::TimeInterval kFadeDuration = 0.3;

    struct Look {
        StatusBarStyle style = StatusBarStyle::Default;
        bool networkActivity = false;
        std::string time;  // "9:41 AM"
        float alpha = 0;   // 0: nothing is drawn
        bool operator==(const Look&) const = default;
    };

    // What the application's bar shows at the run loop's time `now`, with the time of day `clock`.
    static Look look(const Application& application, core::TimeInterval now, std::time_t clock);
    // The same for this moment: the time of day from the system clock, which the run loop's steady clock
    // does not know.
    static Look currentLook();
    // Seconds until the time of day shown next changes.
    static core::TimeInterval secondsUntilTheTimeChanges();

    // Hours and minutes in the local time zone, on a twelve-hour clock.
    static std::string timeText(std::time_t clock);
    // The bar `width` points wide at the context's origin.
    static void draw(GraphicsContext& context, float width, const Look& look);
};

}  // namespace ui
