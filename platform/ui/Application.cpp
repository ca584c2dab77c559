/*
 * Carries the application through its lifecycle, keeps the status bar's state, turns the interface
 * and hands web and mail addresses to an external program. A lifecycle call tells the delegate and
 * then posts the matching notification; the point at which the state changes differs from moment
 * to moment. Orientation and screen size are not stored here but read from core::Device, so the
 * status bar rectangles and rotation work from one source. run() ties the launch together and
 * stays in the main run loop until terminate() stops it. The delegate and the key window are held
 * weakly, so the code locks them at each use and does without them when they are gone.
 */
#include "platform/ui/Application.h"

#include "platform/core/ChildReaper.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Url.h"
#include "platform/core/Value.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/FrameRequest.h"

#include <spawn.h>

#include <algorithm>
#include <cctype>
#include <vector>

// POSIX leaves this declaration to the program. openURL() passes it on so that the started program
// gets this process's environment.
extern char** environ;

namespace ui {

const std::shared_ptr<Application>& Application::sharedApplication() { return core::SharedInstance<Application>::get(); }

int Application::run(std::shared_ptr<ApplicationDelegate> delegate) {
    auto& application = sharedApplication();
    // Only a weak reference is stored; the by-value parameter is what owns the delegate until this
    // function returns.
    application->setDelegate(delegate);
    application->finishLaunching();
    application->becomeActive();
    core::RunLoop::main().run();
    return 0;
}

// --- lifecycle

void Application::post(const char* name) { core::NotificationCenter::defaultCenter().post(name, this); }

// Without a delegate the launch counts as accepted. The notification goes out even when the
// delegate answers false; the answer is merely passed back, and run() ignores it.
bool Application::finishLaunching(const core::Value& launchOptions) {
    bool answer = true;
    if (auto d = delegate()) answer = d->didFinishLaunchingWithOptions(*this, launchOptions);
    post(ApplicationNotifications::didFinishLaunching);
    return answer;
}

bool Application::finishLaunching() { return finishLaunching(core::Value()); }

void Application::becomeActive() {
    // Set first, so that the delegate and the observers already read Active.
    state_ = ApplicationState::Active;
    if (auto d = delegate()) d->applicationDidBecomeActive(*this);
    post(ApplicationNotifications::didBecomeActive);
}

void Application::resignActive() {
    if (auto d = delegate()) d->applicationWillResignActive(*this);
    post(ApplicationNotifications::willResignActive);
    // Set last: during both callbacks the application still reads as Active.
    state_ = ApplicationState::Inactive;
}

void Application::enterBackground() {
    state_ = ApplicationState::Background;
    if (auto d = delegate()) d->applicationDidEnterBackground(*this);
    post(ApplicationNotifications::didEnterBackground);
}

void Application::enterForeground() {
    if (auto d = delegate()) d->applicationWillEnterForeground(*this);
    post(ApplicationNotifications::willEnterForeground);
    // Coming to the foreground ends in Inactive, not Active; becomeActive() is a separate step
    // that has to follow.
    state_ = ApplicationState::Inactive;
}

void Application::terminate() {
    if (auto d = delegate()) d->applicationWillTerminate(*this);
    post(ApplicationNotifications::willTerminate);
    core::RunLoop::main().stop();
}

void Application::receiveMemoryWarning() {
    if (auto d = delegate()) d->applicationDidReceiveMemoryWarning(*this);
    post(ApplicationNotifications::didReceiveMemoryWarning);
}

// --- status bar

void Application::layoutKeyWindow() {
    if (auto window = keyWindow()) window->layoutControllerViews();
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation animation) {
    // Stored even when the visibility stays the same; the early return below then leaves the
    // change date alone and causes no layout.
    statusBarAnimation_ = animation;
    if (hidden == statusBarHidden_) return;
    // Must be set before the layout at the end, since statusBarHeight() and applicationFrame()
    // derive their values from it.
    statusBarHidden_ = hidden;
    statusBarChangeDate_ = core::RunLoop::main().now();
    detail::FrameRequest::changed();
    layoutKeyWindow();
}

void Application::setStatusBarHidden(bool hidden, bool animated) {
    setStatusBarHidden(hidden, animated ? StatusBarAnimation::Fade : StatusBarAnimation::None);
}

// The animated flag is ignored: the new style applies at once.
void Application::setStatusBarStyle(StatusBarStyle style, bool) {
    if (style == statusBarStyle_) return;
    statusBarStyle_ = style;
    detail::FrameRequest::changed();
}

void Application::setNetworkActivityIndicatorVisible(bool visible) {
    if (visible == networkActivityIndicatorVisible_) return;
    networkActivityIndicatorVisible_ = visible;
    detail::FrameRequest::changed();
}

InterfaceOrientation Application::statusBarOrientation() const { return core::Device::current().statusBarOrientation(); }

// The animated flag is ignored here too, and the layout runs even when the orientation is the one
// already set.
void Application::setStatusBarOrientation(InterfaceOrientation orientation, bool) {
    core::Device::current().setStatusBarOrientation(orientation);
    layoutKeyWindow();
}

// The screen's coordinates do not turn with the interface, so in landscape the strip runs along a
// long side. On a 320 x 480 screen LandscapeLeft gives {300, 0, 20, 480} and LandscapeRight {0, 0,
// 20, 480}.
Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return {};
    auto screen = core::Device::current().mainScreenBounds();
    float w = float(screen.width), h = float(screen.height), t = kStatusBarHeight;
    switch (statusBarOrientation()) {
        case InterfaceOrientation::Portrait: return {0, 0, w, t};
        case InterfaceOrientation::PortraitUpsideDown: return {0, h - t, w, t};
        case InterfaceOrientation::LandscapeRight: return {0, 0, t, h};
        case InterfaceOrientation::LandscapeLeft: return {w - t, 0, t, h};
    }
    // Reached only by a value outside the four cases, which is treated as portrait.
    return {0, 0, w, t};
}

Rect Application::applicationFrame() const {
    auto screen = core::Device::current().mainScreenBounds();
    // The height is 0 while the bar is hidden, so the result is then the whole screen. With the
    // bar shown on a 320 x 480 screen, Portrait gives {0, 20, 320, 460}.
    float w = float(screen.width), h = float(screen.height), t = statusBarHeight();
    switch (statusBarOrientation()) {
        case InterfaceOrientation::Portrait: return {0, t, w, h - t};
        case InterfaceOrientation::PortraitUpsideDown: return {0, 0, w, h - t};
        case InterfaceOrientation::LandscapeRight: return {t, 0, w - t, h};
        case InterfaceOrientation::LandscapeLeft: return {0, 0, w - t, h};
    }
    return {0, t, w, h - t};
}

// --- rotation

bool Application::rotateToDeviceOrientation(InterfaceOrientation orientation) {
    auto window = keyWindow();
    if (!window || orientation == statusBarOrientation()) return false;
    std::vector<std::shared_ptr<ViewController>> controllers;
    if (auto& root = window->rootViewController()) controllers.push_back(root);
    for (auto& presented : window->presentedControllers()) controllers.push_back(presented);
    // The root went in first and the presented controllers after it, so the last entry is the
    // topmost one, and it alone is asked.
    if (controllers.empty() || !controllers.back()->allowsRotationTo(orientation)) return false;

    // Read before the device is changed below, because statusBarOrientation() would then already
    // answer the new orientation.
    InterfaceOrientation from = statusBarOrientation();
    for (auto& c : controllers) c->forwardWillRotate(orientation, kRotationDuration);
    core::Device::current().setStatusBarOrientation(orientation);
    auto screen = core::Device::current().mainScreenBounds();
    Size size{float(screen.width), float(screen.height)};
    // The screen bounds stay portrait, so a landscape window needs the sides exchanged: 320 x 480
    // becomes 480 x 320.
    if (core::Device::isLandscape(orientation)) std::swap(size.width, size.height);
    // This block captures locals by reference and so must run before the method returns. The
    // completion block outlives the call: it owns copies, and its weak pointers skip a controller
    // that has gone in the meantime.
    View::animate(kRotationDuration, [&] {
        window->setFrame({{0, 0}, size});
        window->layoutControllerViews();
        for (auto& c : controllers) c->forwardWillAnimateRotation(orientation, kRotationDuration);
    }, [weak = std::vector<std::weak_ptr<ViewController>>(controllers.begin(), controllers.end()), from](bool) {
        for (auto& w : weak) {
            if (auto c = w.lock()) c->forwardDidRotate(from);
        }
    });
    return true;
}

// --- opening addresses

bool Application::canOpenURL(std::string_view address) const {
    auto url = core::Url::parse(address);
    if (!url) return false;
    std::string scheme = url->scheme();
    // Schemes are compared without regard to case, so HTTP counts as http. The unsigned char
    // parameter matters, as std::tolower is undefined for negative values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme == "http" || scheme == "https") return url->hasAuthority() && !url->host().empty();
    if (scheme == "mailto") return !url->path().empty();
    return false;
}

bool Application::openURL(std::string_view address) {
    // An empty open command makes every call answer false without starting anything.
    if (!canOpenURL(address) || openCommand_.empty()) return false;
    // The address is one argument of its own; no shell ever reads it.
    std::string program = openCommand_, argument(address);
    // The spawn call wants writable, null-terminated strings and a null pointer at the end of the
    // list. The two std::string copies provide that, even for a string_view that is not
    // terminated.
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    // Nor does it inherit the program's sockets and files: a browser it starts would keep them open.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Closes descriptor 3 and everything above it in the child; standard input, output and error
    // stay open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // The result is an error number, with 0 for success; errno is not the place to look. The pid
    // may be used only after success.
    int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;
    // Reaped when it ends, so that no zombie is left; the main thread never waits for it.
    core::ChildReaper::reap(pid, core::RunLoop::main());
    return true;
}

}  // namespace ui
