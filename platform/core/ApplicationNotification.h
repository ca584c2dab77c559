#pragma once

namespace core {

// The names under which the application object posts its lifecycle on the default notification centre,
// with itself as the object. Observers that must follow the application without knowing it (the SDKs)
// listen for these.
struct ApplicationNotification {
    static constexpr const char* didFinishLaunching = "UIApplicationDidFinishLaunchingNotification";
    static constexpr const char* didBecomeActive = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* willResignActive = "UIApplicationWillResignActiveNotification";
    static constexpr const char* didEnterBackground = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* willEnterForeground = "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* willTerminate = "UIApplicationWillTerminateNotification";
};

}  // namespace core
