#pragma once

namespace ui {

// The names under which the application posts its lifecycle on the default notification centre, with
// itself as the object, each after the delegate's method of the same moment. Observers that must follow
// the application without knowing it (the SDK stand-ins) listen for these.
struct ApplicationNotifications {
    static constexpr const char* didFinishLaunching = "UIApplicationDidFinishLaunchingNotification";
    static constexpr const char* didBecomeActive = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* willResignActive = "UIApplicationWillResignActiveNotification";
    static constexpr const char* didEnterBackground = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* willEnterForeground = "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* willTerminate = "UIApplicationWillTerminateNotification";
    static constexpr const char* didReceiveMemoryWarning = "UIApplicationDidReceiveMemoryWarningNotification";
};

}  // namespace ui
