#pragma once

#include "platform/core/ApplicationNotification.h"

namespace ui {

// The names under which the application posts its lifecycle on the default notification centre, with
// itself as the object, each after the delegate's method of the same moment. The lifecycle names live
// in core so that observers below the view layer (the SDK stand-ins) can follow them.
struct ApplicationNotifications : core::ApplicationNotification {
    static constexpr const char* didReceiveMemoryWarning = "UIApplicationDidReceiveMemoryWarningNotification";
};

}  // namespace ui
