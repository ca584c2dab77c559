/*
 * Drives the application object through its life: launch and state changes, root controllers in a
 * window, status bar geometry, rotation, and handing addresses to an outside command. Delegate
 * calls, posted notifications and the screens' own callbacks go into one shared log, so comparing
 * it with a list checks their order as well as their presence. Tests clear the log when only later
 * entries matter. Work put on the run loop happens only while the loop runs, so tests that depend
 * on it run the loop themselves or let the application's run do so.
 */
#include "ControllerTestSupport.h"

#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/support/TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <signal.h>
#include <unistd.h>

using namespace ui;
using controllertest::ControllerTest;
using controllertest::Screen;
using Log = std::vector<std::string>;

namespace {

// Writes one line per delegate call into a log it holds by reference, so that log must outlive it.
// In the fixture below the log is inherited, and so is constructed before the delegate that uses
// it.
class RecordingDelegate : public ApplicationDelegate {
public:
    explicit RecordingDelegate(Log& log) : log_(log) {}
    bool didFinishLaunchingWithOptions(Application&, const core::Value&) override {
        log_.push_back("delegate didFinishLaunching");
        // Runs after the launch has been logged and before it is reported as successful. The check
        // is needed because calling an empty std::function throws.
        if (onLaunch) onLaunch();
        return true;
    }
    void applicationDidBecomeActive(Application&) override { log_.push_back("delegate didBecomeActive"); }
    void applicationWillResignActive(Application&) override { log_.push_back("delegate willResignActive"); }
    void applicationDidEnterBackground(Application&) override { log_.push_back("delegate didEnterBackground"); }
    void applicationWillEnterForeground(Application&) override { log_.push_back("delegate willEnterForeground"); }
    void applicationWillTerminate(Application&) override { log_.push_back("delegate willTerminate"); }
    void applicationDidReceiveMemoryWarning(Application&) override { log_.push_back("delegate memoryWarning"); }
    std::function<void()> onLaunch;

private:
    Log& log_;
};

// Joins two sources in the inherited log: the delegate's lines and a "posted ..." line for each
// observed notification. Their interleaving shows whether the delegate or the observers heard
// first.
class Applications : public ControllerTest {
protected:
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>(log);
    // The object of the latest notification, overwritten each time. It is kept only to compare
    // addresses and is never dereferenced.
    const void* posterSeen = nullptr;

    void SetUp() override {
        ControllerTest::SetUp();
        application().setDelegate(delegate);
        for (const char* name : {ApplicationNotifications::didFinishLaunching, ApplicationNotifications::didBecomeActive,
                                 ApplicationNotifications::willResignActive, ApplicationNotifications::didEnterBackground,
                                 ApplicationNotifications::willEnterForeground, ApplicationNotifications::willTerminate,
                                 ApplicationNotifications::didReceiveMemoryWarning}) {
            // All seven observers are registered under the fixture's address, which lets TearDown
            // drop them with a single call. The callback captures the fixture, so it must not stay
            // registered once the fixture is gone.
            core::NotificationCenter::defaultCenter().addObserver(this, name, [this](const core::Notification& n) {
                log.push_back("posted " + n.name);
                posterSeen = n.object;
            });
        }
    }
    void TearDown() override {
        // Comes before the base teardown, so nothing posted from there on reaches this fixture's
        // log.
        core::NotificationCenter::defaultCenter().removeObserver(this);
        ControllerTest::TearDown();
    }
};

// Walks the states in order and expects each call to leave a pair in the log, the delegate's line
// first. Coming back to the foreground gives Inactive, not Active; becoming active is a step of
// its own.
TEST_F(Applications, LifecycleCallsReachTheDelegateThenPostTheirNotifications) {
    auto& app = application();
    EXPECT_EQ(app.applicationState(), ApplicationState::Inactive);
    app.becomeActive();
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    app.resignActive();
    EXPECT_EQ(app.applicationState(), ApplicationState::Inactive);
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    app.enterForeground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Inactive);
    app.receiveMemoryWarning();
    EXPECT_EQ(log, (Log{"delegate didBecomeActive", "posted UIApplicationDidBecomeActiveNotification",
                        "delegate willResignActive", "posted UIApplicationWillResignActiveNotification",
                        "delegate didEnterBackground", "posted UIApplicationDidEnterBackgroundNotification",
                        "delegate willEnterForeground", "posted UIApplicationWillEnterForegroundNotification",
                        "delegate memoryWarning", "posted UIApplicationDidReceiveMemoryWarningNotification"}));
    // Only the last poster is remembered, so this looks at the memory warning's notification.
    EXPECT_EQ(posterSeen, &app) << "posted with the application as the object";
}

// The program's entry: launch, become active, then the run loop until terminate().
TEST_F(Applications, RunLaunchesBecomesActiveAndRunsUntilTerminate) {
    // Termination is posted to the loop instead of being called during launch. The application can
    // then finish launching and become active first, which is why didBecomeActive stands before
    // willTerminate in the expected log.
    delegate->onLaunch = [this] {
        loop.post([] { Application::sharedApplication()->terminate(); });
    };
    // Returns only once the posted task has ended the loop; without that task the test would not
    // come back from here.
    EXPECT_EQ(Application::run(delegate), 0);
    EXPECT_EQ(log, (Log{"delegate didFinishLaunching", "posted UIApplicationDidFinishLaunchingNotification",
                        "delegate didBecomeActive", "posted UIApplicationDidBecomeActiveNotification",
                        "delegate willTerminate", "posted UIApplicationWillTerminateNotification"}));
}

TEST_F(Applications, TheWindowsRootFillsItBelowTheStatusBar) {
    auto root = screen("root");
    // Setting the root loads its view and puts it into the window at once, but no appearance
    // callback follows until the window is shown. The height is the screen's 480 less 20 for the
    // status bar.
    window->setRootViewController(root);
    EXPECT_FALSE(window->isKeyWindow());
    EXPECT_EQ(root->view()->superview(), window);
    EXPECT_EQ(root->view()->frame(), Rect(0, 20, 320, 460));
    EXPECT_EQ(log, Log{"root load"});
    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(application().keyWindow(), window);
    EXPECT_EQ(log, (Log{"root load", "root willAppear", "root didAppear"}));

    log.clear();
    auto next = screen("next");
    // In a visible window the two controllers' callbacks interleave: the old root is told it will
    // disappear before the new view is even loaded, and the new one has appeared only after the
    // old one is gone.
    window->setRootViewController(next);
    EXPECT_EQ(log, (Log{"root willDisappear", "next load", "next willAppear", "root didDisappear", "next didAppear"}));
    EXPECT_FALSE(root->view()->superview());
    // The old view has left the window, so the new root's view is the only one in it.
    ASSERT_EQ(window->subviews().size(), 1u);
}

TEST_F(Applications, TheStatusBarTakesTwentyPointsAtTheTop) {
    auto& app = application();
    auto root = screen("root");
    show(root);
    EXPECT_EQ(app.statusBarFrame(), Rect(0, 0, 320, 20));
    EXPECT_EQ(app.applicationFrame(), Rect(0, 20, 320, 460));

    // Hiding empties the bar's frame and gives its 20 points back, so both the application frame
    // and the root's view grow from 460 to 480 without a new call to show the root.
    app.setStatusBarHidden(true, StatusBarAnimation::Fade);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(app.statusBarAnimation(), StatusBarAnimation::Fade);
    EXPECT_EQ(app.statusBarFrame(), Rect());
    EXPECT_EQ(app.applicationFrame(), Rect(0, 0, 320, 480));
    EXPECT_EQ(root->view()->frame(), Rect(0, 0, 320, 480)) << "the root takes the room";
    // The overload taking a bool: true for animated is recorded as Fade.
    app.setStatusBarHidden(false, true);
    EXPECT_EQ(app.statusBarAnimation(), StatusBarAnimation::Fade);
    EXPECT_EQ(root->view()->frame(), Rect(0, 20, 320, 460));

    app.setStatusBarStyle(StatusBarStyle::BlackTranslucent, true);
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::BlackTranslucent);
    // The frame follows the device's idiom: 1024 points of height less the bar's 20 leaves 1004.
    core::Device::current().setIdiom(core::Device::Idiom::Pad);
    EXPECT_EQ(app.applicationFrame(), Rect(0, 20, 768, 1004));
}

TEST_F(Applications, AFullScreenLayoutCoversTheStatusBar) {
    auto root = screen("root");
    root->setWantsFullScreenLayout(true);
    show(root);
    EXPECT_EQ(root->view()->frame(), Rect(0, 0, 320, 480));

    auto viewer = screen("viewer");
    viewer->setWantsFullScreenLayout(true);
    // The wrapper is never asked for a full-screen layout itself. Its frame starting at 0 shows
    // that it takes the wish from the controller it contains.
    auto wrapper = std::make_shared<NavigationController>(viewer);
    root->presentModalViewController(wrapper, false);
    EXPECT_EQ(wrapper->view()->frame(), Rect(0, 0, 320, 480));
    // Only the navigation bar keeps clear of the status bar, from 20 to 64. The viewer's view
    // takes all 480 points and so runs beneath both bars.
    EXPECT_EQ(wrapper->navigationBar()->frame(), Rect(0, 20, 320, 44)) << "under the status bar";
    EXPECT_EQ(viewer->view()->frame(), Rect(0, 0, 320, 480));
}

// Follows one root through a refused and a granted rotation, then lets a presented controller take
// over the decision. The numbers in the log are orientation values: 1 is portrait and 4 is
// landscape left.
TEST_F(Applications, RotationIsAskedOfTheTopmostController) {
    auto& app = application();
    auto root = screen("root");
    show(root);
    EXPECT_FALSE(app.rotateToDeviceOrientation(InterfaceOrientation::LandscapeLeft)) << "portrait only by default";
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_TRUE(log.empty());

    root->rotatesEverywhere = true;
    ASSERT_TRUE(app.rotateToDeviceOrientation(InterfaceOrientation::LandscapeLeft));
    // The geometry changes at once, while didRotate waits for the rotation's animation to end;
    // finishing the animations below brings the second line.
    EXPECT_EQ(log, Log{"root willRotate 4"});
    EXPECT_EQ(core::Device::current().statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(root->interfaceOrientation(), InterfaceOrientation::LandscapeLeft);
    // Window and view are measured in the turned interface, 480 wide with 300 left below the bar.
    // The status bar's frame stays in the coordinates of the upright screen, so it is a strip 20
    // wide at x = 320 - 20 = 300.
    EXPECT_EQ(window->frame(), Rect(0, 0, 480, 320));
    EXPECT_EQ(root->view()->frame(), Rect(0, 20, 480, 300));
    EXPECT_EQ(app.statusBarFrame(), Rect(300, 0, 20, 480)) << "along the interface's top, on the screen";
    View::finishAllAnimations();
    EXPECT_EQ(log, (Log{"root willRotate 4", "root didRotate from 1"}));
    EXPECT_FALSE(app.rotateToDeviceOrientation(InterfaceOrientation::LandscapeLeft)) << "already there";

    // A presented controller decides while it is shown.
    log.clear();
    auto player = screen("player");
    root->presentModalViewController(player, false);
    // Drops what loading and presenting the player logged, leaving only rotation lines for the
    // comparison below.
    log.clear();
    EXPECT_FALSE(app.rotateToDeviceOrientation(InterfaceOrientation::LandscapeRight)) << "the root would allow it";
    player->rotatesEverywhere = true;
    EXPECT_TRUE(app.rotateToDeviceOrientation(InterfaceOrientation::Portrait));
    View::finishAllAnimations();
    // The presented controller decides, yet both are told, the presenting root first in each
    // phase.
    EXPECT_EQ(log, (Log{"root willRotate 1", "player willRotate 1", "root didRotate from 4", "player didRotate from 4"}));
    EXPECT_EQ(player->view()->frame(), Rect(0, 20, 320, 460));
}

TEST_F(Applications, TheTabBarHookKeepsTheInterfaceInPortrait) {
    auto& app = application();
    auto root = screen("root");
    root->rotatesEverywhere = true;
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({std::make_shared<NavigationController>(root)});
    show(tabs);
    // Set on the class, not on this one controller. The mask has no landscape, so LandscapeRight
    // is refused although the root inside would accept any orientation.
    TabBarController::setSupportedInterfaceOrientationsHook(
        [](const TabBarController&) { return OrientationMask::Portrait | OrientationMask::PortraitUpsideDown; });
    EXPECT_FALSE(app.rotateToDeviceOrientation(InterfaceOrientation::LandscapeRight));
    EXPECT_TRUE(app.rotateToDeviceOrientation(InterfaceOrientation::PortraitUpsideDown));
    View::finishAllAnimations();
    EXPECT_EQ(log, (Log{"root willRotate 2", "root didRotate from 1"})) << "passed on to the visible screen";
    // Upside down has the same proportions as portrait, so the window keeps its size.
    EXPECT_EQ(window->frame(), Rect(0, 0, 320, 480));
}

TEST_F(Applications, FlagsForTheDisplay) {
    auto& app = application();
    EXPECT_FALSE(app.isIdleTimerDisabled());
    app.setIdleTimerDisabled(true);
    EXPECT_TRUE(app.isIdleTimerDisabled());
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
}

// --- opening addresses

// An open command that writes its argument count and arguments, one a line, into a file, and the
// numbers of the file descriptors it was started with into another.
class OpenCommand {
public:
    // The folder path is taken from temporary_, which must therefore stay declared before folder_.
    // The script writes its process id and descriptors first, and the arguments into a ".part"
    // file that it renames last. Once output_ exists, everything else is complete too.
    OpenCommand() : folder_(temporary_.path()) {
        script_ = folder_ / "open";
        output_ = folder_ / "arguments";
        // The stream is a temporary, closed at the end of this statement. That matters because a
        // file still open for writing cannot be executed. $$ is the shell's own id, so the listing
        // shows the shell's descriptors and not those of ls.
        std::ofstream(script_) << "#!/bin/sh\necho $$ > \"" << (folder_ / "pid").string() << "\"\n"
                               << "ls /proc/$$/fd > \"" << (folder_ / "descriptors").string() << "\"\n"
                               << "printf '%s\\n' \"$#\" \"$@\" > \"" << output_.string() << ".part\"\n"
                               << "mv \"" << output_.string() << ".part\" \"" << output_.string() << "\"\n";
        std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
    }
    const std::filesystem::path& path() const { return script_; }
    const std::filesystem::path& folder() const { return folder_; }
    bool ran() const { return std::filesystem::exists(output_); }
    std::string output() const { return read(output_); }
    std::string descriptors() const { return read(folder_ / "descriptors"); }
    // The leading "0" makes a missing or empty file read as 0 instead of making stol throw; "0"
    // followed by 4711 still gives 4711, and the newline after it is ignored.
    pid_t pid() const { return static_cast<pid_t>(std::stol("0" + read(folder_ / "pid"))); }

private:
    // A file that does not exist gives an empty string.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TemporaryFolder temporary_;
    std::filesystem::path folder_, script_, output_;
};

TEST_F(Applications, OpenURLRefusesWhatIsNoWebOrMailAddress) {
    OpenCommand command;
    application().setOpenCommand(command.path().string());
    // Covers empty text, missing schemes, other schemes, text that looks like an option, addresses
    // without a host or recipient, and embedded spaces or newlines. The query and the opening must
    // agree in refusing each.
    for (const char* address : {"", "not an address", "www.example.com", "-h", "--help http://example.com",
                                "javascript:alert(1)", "file:///etc/passwd", "ftp://example.com/a", "http://",
                                "http:///only/a/path", "https://exa mple.com/", "http://example.com/\n", "mailto:",
                                "data:text/html,hello", "x-tovix:run"}) {
        EXPECT_FALSE(application().canOpenURL(address)) << address;
        EXPECT_FALSE(application().openURL(address)) << address;
    }
    // These are only queried, not opened, since opening one would run the script and spoil the
    // check below. The second shows that the scheme's case does not matter.
    for (const char* address : {"http://example.com/a?b=c", "HTTPS://Example.org", "mailto:someone@example.com"}) {
        EXPECT_TRUE(application().canOpenURL(address)) << address;
    }
    // The condition is never true, so the loop runs for its full time and a command started by
    // mistake gets a chance to leave its file.
    loop.runUntil([] { return false; }, 0.05);
    EXPECT_FALSE(command.ran()) << "nothing refused reached the open command";
}

TEST_F(Applications, OpenURLHandsTheAddressOverAsOneArgumentWithoutAShell) {
    OpenCommand command;
    application().setOpenCommand(command.path().string());
    std::string marker = (command.folder() / "ran-a-shell").string();
    // Full of characters a shell would act on. Read by one, the part after the semicolon would
    // become a touch command creating the marker file; passed as a plain argument, the text
    // arrives unchanged.
    std::string address = "http://example.com/get?a=$(touch%20x);touch$IFS" + marker + "&b='1'#top";
    // dup2 leaves close-on-exec unset on the new descriptor, so a started program would inherit it
    // unless the launch takes care of it. It stays open until the command has run.
    int open = ::dup2(STDERR_FILENO, 57);  // a descriptor of the program that the command must not get
    ASSERT_TRUE(application().canOpenURL(address));
    ASSERT_TRUE(application().openURL(address));
    ASSERT_TRUE(loop.runUntil([&] { return command.ran(); }, 10.0));
    ::close(open);
    // The script prints the argument count first, so "1" shows that the address was not split.
    EXPECT_EQ(command.output(), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
    // The newline put in front lets a 57 on the first line match as well, and the newlines around
    // the number keep 157 or 570 from matching.
    EXPECT_EQ(("\n" + command.descriptors()).find("\n57\n"), std::string::npos) << command.descriptors();
    const pid_t pid = command.pid();
    // Must hold before the probe below, because kill with 0 addresses the whole process group.
    ASSERT_GT(pid, 0);
    // Signal 0 only asks whether the process exists. One that has exited but has not been waited
    // for still does, so ESRCH means it has been reaped as well.
    EXPECT_TRUE(loop.runUntil([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }, 10.0))
        << "the command was left a zombie";

    // The address is an ordinary one, so the false result comes from starting the command.
    application().setOpenCommand((command.folder() / "no-such-program").string());
    EXPECT_FALSE(application().openURL("http://example.com/")) << "a command that cannot start is a failure";
}

}  // namespace
