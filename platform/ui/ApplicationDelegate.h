#pragma once

#include "platform/core/Forward.h"
#include "platform/ui/Forward.h"

namespace ui {

// What the application tells its delegate. Every method has an empty default.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // The launch options are those run() was given (none from the program's entry). The answer goes
    // back to whoever finished the launch.
    virtual bool didFinishLaunchingWithOptions(Application& application, const core::Value& launchOptions) {
        (void)application, (void)launchOptions;
        return true;
    }
    virtual void applicationDidBecomeActive(Application& application) { (void)application; }
    virtual void applicationWillResignActive(Application& application) { (void)application; }
    virtual void applicationDidEnterBackground(Application& application) { (void)application; }
    virtual void applicationWillEnterForeground(Application& application) { (void)application; }
    virtual void applicationWillTerminate(Application& application) { (void)application; }
    virtual void applicationDidReceiveMemoryWarning(Application& application) { (void)application; }
};

}  // namespace ui
