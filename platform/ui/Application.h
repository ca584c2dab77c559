#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Forward.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/InterfaceOrientation.h"

#include <memory>
#include <string>
#include <string_view>

namespace ui {

// The platform's values.
enum class StatusBarStyle { Default = 0, BlackTranslucent = 1, BlackOpaque = 2 };
enum class StatusBarAnimation { None = 0, Fade = 1, Slide = 2 };
enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

// The process's one application: its delegate and lifecycle, the key window, the status bar, the
// device flags, rotation, and handing addresses to the system. Main thread only.
class Application {
public:
    static constexpr float kStatusBarHeight = 20;
    static constexpr core::TimeInterval kRotationDuration = 0.3;

    static const std::shared_ptr<Application>& sharedApplication();

    // The program's part after its entry: makes `delegate` the delegate (kept alive until the run
    // loop ends), finishes the launch, becomes active, then runs the main run loop until terminate().
    // Returns the exit status.
    static int run(std::shared_ptr<ApplicationDelegate> delegate);

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    ApplicationState applicationState() const { return state_; }

    // --- lifecycle: one entry per moment, for run(), a display or a test. Each calls the delegate's
    // method, then posts the matching name of ApplicationNotifications with the application as object.
    bool finishLaunching(const core::Value& launchOptions);
    bool finishLaunching();
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    // Then ends the main run loop's run().
    void terminate();
    // Then every controller whose view is loaded hears of it (ViewController::didReceiveMemoryWarning).
    void receiveMemoryWarning();

    // --- windows
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(std::weak_ptr<Window> window) { keyWindow_ = std::move(window); }

    // --- input: while ignoring (the calls nest), no touch begins in any window and typing goes nowhere;
    // touches already down go on to their end.
    void beginIgnoringInteractionEvents() { ++ignoringInteraction_; }
    void endIgnoringInteractionEvents() {
        if (ignoringInteraction_ > 0) --ignoringInteraction_;
    }
    bool isIgnoringInteractionEvents() const { return ignoringInteraction_ > 0; }

    // --- flags the display shows
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
    void setNetworkActivityIndicatorVisible(bool visible);

    // --- status bar: kStatusBarHeight along the interface's top edge while shown. A change lays the key
    // window's controller views out again; the animation is kept for the display to show it.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    // The older form: animated is a fade.
    void setStatusBarHidden(bool hidden, bool animated);
    StatusBarAnimation statusBarAnimation() const { return statusBarAnimation_; }
    // The run loop's time when the bar was last hidden or shown.
    core::TimeInterval statusBarChangeDate() const { return statusBarChangeDate_; }
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    // In the main screen's coordinates (always portrait): a strip along the edge that is the interface's
    // top; empty while hidden.
    Rect statusBarFrame() const;
    // The strip's thickness: kStatusBarHeight, or 0 while hidden.
    float statusBarHeight() const { return statusBarHidden_ ? 0 : kStatusBarHeight; }
    InterfaceOrientation statusBarOrientation() const;
    // Through core::Device; lays the key window out for it without asking any controller.
    void setStatusBarOrientation(InterfaceOrientation orientation, bool animated = false);
    // The main screen less the status bar, in the main screen's coordinates.
    Rect applicationFrame() const;

    // --- rotation: the device turned. The topmost controller of the key window (the last one presented,
    // else the root) decides; when it allows the orientation, the visible controllers hear
    // willRotate, the status bar turns, the window takes the turned screen's size and lays out in an
    // animation of kRotationDuration (willAnimateRotation inside it), then didRotate. Answers whether the
    // interface turned.
    bool rotateToDeviceOrientation(InterfaceOrientation orientation);

    // --- handing addresses to the system
    // Only absolute http and https addresses with a host, and mailto addresses, are handed on; anything
    // else (file addresses, other schemes, text that is no address) is refused.
    bool canOpenURL(std::string_view address) const;
    // Starts the open command with the address as its one argument, never through a shell; answers
    // whether it could be started (what it does with the address is not known here).
    bool openURL(std::string_view address);
    // "xdg-open" (looked up in PATH) unless set otherwise.
    const std::string& openCommand() const { return openCommand_; }
    void setOpenCommand(std::string program) { openCommand_ = std::move(program); }

private:
    friend class core::SharedInstance<Application>;
    Application() = default;
    void post(const char* name);
    void layoutKeyWindow();

    std::weak_ptr<ApplicationDelegate> delegate_;
    std::weak_ptr<Window> keyWindow_;
    std::string openCommand_ = "xdg-open";
    ApplicationState state_ = ApplicationState::Inactive;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    StatusBarAnimation statusBarAnimation_ = StatusBarAnimation::None;
    bool statusBarHidden_ = false;
    core::TimeInterval statusBarChangeDate_ = -1e9;
    bool idleTimerDisabled_ = false;
    bool networkActivityIndicatorVisible_ = false;
    int ignoringInteraction_ = 0;
};

}  // namespace ui
