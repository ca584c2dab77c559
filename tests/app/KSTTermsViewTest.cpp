// The terms screen at launch. Accept and exit run in forked copies of the test process, so that exit can
// end its process and the next launch, in a copy of its own, reads what the first left in the home.

#include "LaunchTestSupport.h"

#include "app/KSTTermsView.h"
#include "shell/CatalogueAddresses.h"
#include "catalogue/JXViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace launchtest;

namespace {

constexpr int kAcceptTag = 1, kExitTag = 2;  // the controls' tags in the interface file

std::shared_ptr<ui::ViewController> feedTab(const JXAppDelegate& d) { return d.tabbar()->viewControllers().at(0); }

std::shared_ptr<KSTTermsView> termsScreen(const JXAppDelegate& d) {
    return std::dynamic_pointer_cast<KSTTermsView>(feedTab(d)->presentedViewController());
}

ui::Point centre(const ui::View& view) { return {view.bounds().width() / 2, view.bounds().height() / 2}; }

std::size_t threadCount() {
    auto tasks = fs::directory_iterator("/proc/self/task");
    return std::size_t(std::distance(fs::begin(tasks), fs::end(tasks)));
}

// A child that ends with 1 says why on its standard error.
int failure(const char* why) {
    std::fprintf(stderr, "child: %s\n", why);
    return 1;
}

// Runs `body` in a forked copy of this process, which then ends with exit() and the body's result (so
// that, as at any normal end, the user defaults reach their file). Answers the copy's exit status, or -1
// when it did not exit within the bound (it is then killed) or ended by a signal.
int statusOfChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) std::exit(body());
    if (pid < 0) return -1;
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    pollfd ended{pidfd, POLLIN, 0};
    const bool exited = pidfd >= 0 && ::poll(&ended, 1, int(kBound * 1000)) == 1;
    if (!exited) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (pidfd >= 0) ::close(pidfd);
    return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(LaunchTest, AFirstLaunchPresentsTheTermsOverTheFeedTab) {
    JXAppDelegate& d = launch();

    const auto terms = termsScreen(d);
    ASSERT_TRUE(terms) << "presented by the feed tab's navigation controller";
    EXPECT_EQ(terms->presentingViewController(), feedTab(d));
    EXPECT_EQ(terms->appearance(), ui::ViewController::Appearance::Appearing) << "animated: still sliding up";
    EXPECT_EQ(terms->interfaceError(), "");
    ASSERT_TRUE(terms->termsView());
    EXPECT_TRUE(terms->termsView()->isDescendantOf(terms->view().get()));
    EXPECT_FALSE(terms->termsView()->delegate());
    for (auto [tag, title] : {std::pair{kAcceptTag, "Accept"}, std::pair{kExitTag, "Exit"}}) {
        auto control = std::dynamic_pointer_cast<ui::Button>(terms->view()->viewWithTag(tag));
        ASSERT_TRUE(control) << title;
        EXPECT_EQ(control->currentTitle(), title);
    }

    const std::string page = CatalogueAddresses::current().termsPage();
    ASSERT_TRUE(loop().runUntil([&] { return terms->termsView()->request().url == page; }, kBound));
    const auto targets = server.requestLog().targets();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/termsm.php"), 1);

    ui::TestDriver(d.window()).settle();
    EXPECT_EQ(terms->appearance(), ui::ViewController::Appearance::Appeared);
    EXPECT_EQ(terms->view()->frame(), ui::Rect(0, 20, 320, 460));
    EXPECT_FALSE(d.viewController()->isShowing()) << "the feed lies beneath";

    using core::Device;
    for (auto orientation : {Device::Orientation::Portrait, Device::Orientation::PortraitUpsideDown,
                             Device::Orientation::LandscapeLeft, Device::Orientation::LandscapeRight}) {
        EXPECT_EQ(terms->shouldAutorotateToInterfaceOrientation(orientation),
                  orientation == Device::Orientation::Portrait);
    }
}

TEST_F(LaunchTest, AcceptShowsTheFeedForGoodAndExitEndsTheProcessUntilTheNextLaunch) {
    enum class Page { Served, Refused };
    struct Case {
        const char* what;
        Page page;
        int tag;
        bool nextLaunchShowsTerms;
    };
    const Case cases[] = {
        {"accept", Page::Served, kAcceptTag, false},
        {"exit", Page::Served, kExitTag, true},
        {"accept with no page", Page::Refused, kAcceptTag, false},
        {"exit with no page", Page::Refused, kExitTag, true},
    };
    // A fork copies only the calling thread: the program's own threads (the HTTP client's, the pools')
    // must not have started in this process yet, as in the process of its own that ctest runs a case in.
    if (threadCount() > 2) GTEST_SKIP() << "run this case in a process of its own: it forks";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.page == Page::Refused) {
            catalogue_server::CatalogueServer closed;
            closed.start(0);
            settings.catalogueBaseURL = closed.baseUrl();
            Settings::current() = settings;  // the screens take their addresses from there
            closed.stop();                   // nothing listens on that port now
        }

        const int status = statusOfChild([&] {
            JXAppDelegate& d = launch();
            const auto terms = termsScreen(d);
            if (!terms || !terms->termsView()) return failure("no terms screen with its web view");
            ui::TestDriver driver(d.window());
            if (!driver.settle()) return failure("the terms screen did not settle");
            if (!loop().runUntil([&] { return !terms->termsView()->isLoading(); }, kBound)) {
                return failure("the terms page neither loaded nor failed");
            }
            const bool shown = !terms->termsView()->request().url.empty();
            if (shown != (c.page == Page::Served)) return failure("the page shown is not the one expected");

            const auto control = terms->view()->viewWithTag(c.tag);
            if (!control) return failure("no such control");
            driver.tap(control.get(), centre(*control));
            if (c.tag == kExitTag) return failure("exit returned");
            if (!core::UserDefaults::standard().boolForKey(KSTTermsView::kAcceptedPermissionsKey)) {
                return failure("the acceptance is not recorded");
            }
            driver.settle();
            if (feedTab(d)->presentedViewController()) return failure("the terms screen is still presented");
            if (!d.viewController()->isShowing()) return failure("the feed screen is not back");
            return 0;
        });
        EXPECT_EQ(status, 0) << "both actions end well, exit with status 0";

        const bool accepted = c.tag == kAcceptTag;
        core::UserDefaults onDisk(core::UserDefaults::standard().path());
        EXPECT_EQ(onDisk.boolForKey(KSTTermsView::kAcceptedPermissionsKey), accepted);

        constexpr int kShowsTerms = 10, kShowsNone = 11;
        const int nextLaunch = statusOfChild([&] {
            core::UserDefaults::reloadStandard();
            return termsScreen(launch()) ? kShowsTerms : kShowsNone;
        });
        EXPECT_EQ(nextLaunch, c.nextLaunchShowsTerms ? kShowsTerms : kShowsNone);
    }
}
