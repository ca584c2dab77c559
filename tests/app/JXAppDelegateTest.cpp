/*
 * Launches the application through the LaunchTest fixture and checks what each launch leaves
 * behind: the order of the resource files opened, the tab frame, the interface file for each
 * device idiom, the start of the ads and the favourites on disk. launch() returns before the
 * configuration's outcome has come through the run loop, so cases check the state at that moment
 * first and then turn the loop, for at most kBound, until the outcome arrives. Table cases rebuild
 * the process state for each row, so anything a row needs in its home, device or settings is set
 * after SetUp() and before the launch.
 */
#include "LaunchTestSupport.h"

#include "app/CommandLine.h"
#include "shell/QXNavigationController.h"
#include "app/Tovix.h"
#include "catalogue/JXViewController.h"
#include "catalogue/VQExploreViewController.h"
#include "catalogue/VQFavViewController.h"
#include "platform/core/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/Window.h"
#include "tests/support/ScopedResources.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace launchtest;
using core::Device;
using ui::Color;
using ui::Image;

namespace {

// The resource files this process opens in a folder, in the order it opens them.
class OpenedFiles {
public:
    // The watch covers files directly in the folder and reports only what happens after it is
    // added. IN_NONBLOCK lets names() stop when the queue is empty, where a plain read would wait
    // for the next open.
    explicit OpenedFiles(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0);
    }
    ~OpenedFiles() { ::close(fd_); }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    // Images and interface files only.
    std::vector<std::string> names() {
        // The records are read in place, so the buffer needs the alignment of inotify_event. One
        // read may return several records, and the outer loop goes on until a read finds nothing
        // more.
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(p);
                // A length of 0 means that the event is about the watched folder itself and
                // carries no name. Otherwise the name is padded with zero bytes, which reading it
                // as a C string drops.
                std::string name = event->len ? event->name : "";
                auto extension = fs::path(name).extension();
                // Names gather in the member, so a later call returns the earlier ones too. The
                // kernel merges equal events that follow each other unread, so a file opened twice
                // in a row may be listed once.
                if (extension == ".png" || extension == ".json") names_.push_back(name);
                // The length counts the padding too, so header plus length lands exactly on the
                // next record.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return names_;
    }

private:
    int fd_;
    std::vector<std::string> names_;
};

// What a tab must show: the class name its navigation controller reports and the files of its two
// images. The rows of kTabs stand in tab order, because the checks pair them with the controllers
// by index.
struct Tab {
    const char* navigationClass;
    const char* image;
    const char* selectedImage;
};

const std::array<Tab, 4> kTabs{{
    {"NavigationController", "home.png", "home-selected.png"},
    {"QXNavigationController", "search.png", "search-selected.png"},
    {"QXNavigationController", "favorites.png", "favorites-selected.png"},
    {"NavigationController", "downloads-new.png", "downloads-selected.png"},
}};

// A controller of another type becomes a null entry and is not dropped, so positions still match
// kTabs and the caller can assert on each one.
std::vector<std::shared_ptr<ui::NavigationController>> tabs(const JXAppDelegate& d) {
    std::vector<std::shared_ptr<ui::NavigationController>> out;
    for (auto& c : d.tabbar()->viewControllers()) out.push_back(std::dynamic_pointer_cast<ui::NavigationController>(c));
    return out;
}

}  // namespace

TEST_F(LaunchTest, StepsRunInOrder) {
    // A private copy of the resources, so that only this process's opens are seen.
    ScopedResources resources(ScopedResources::Contents::CopyOfCurrent);
    // Set up after the copy, whose own opens would otherwise be listed, and before the launch,
    // because earlier opens are never reported.
    OpenedFiles opened(resources.folder());
    ASSERT_FALSE(application().isIdleTimerDisabled());

    launch();

    // Steps 1 to 3: awake, analytics, and the request on its way with the main run loop not yet turned.
    EXPECT_TRUE(application().isIdleTimerDisabled());
    EXPECT_EQ(sdk::Analytics::apiKey(), "TOZJU6SGII5EFPYWRNRM");
    // The feed screen asks for its first page as it comes on screen, so two requests are on their way.
    ASSERT_TRUE(server.requestLog().waitForSize(2, std::chrono::milliseconds(int(kBound * 1000))));
    auto configRequests = [&] {
        auto targets = server.requestLog().targets();
        return std::count(targets.begin(), targets.end(), "/KestruneData.plist");
    };
    EXPECT_EQ(configRequests(), 1);
    EXPECT_EQ(adsStarted, 0) << "its outcome comes through the run loop, after the launch";

    // Steps 5 to 15 by the resources they load: the feed screen's help button as it is made, each tab's
    // two images right after its navigation
    // controller (the downloads tab's after the download manager's instance, its root, which gives its own
    // tab item "40-inbox.png" and its edit button the help button's "button.png"), the tab bar's
    // background, its selected-image tint, the window's background, the feed screen's view, which loads as
    // the window comes on screen, and last (step 15, a new user's home) the terms screen presented over it.
    EXPECT_EQ(opened.names(), (std::vector<std::string>{
                                  "button.png", "question_small.png", "home.png", "home-selected.png", "search.png", "search-selected.png",
                                  "favorites.png", "favorites-selected.png", "40-inbox.png", "downloads-new.png",
                                  "downloads-selected.png", "tabbar_background.png", "tabbar_selected.png",
                                  "BackgroundPattern.png", "JXViewController_iPhone.json",
                                  "navbar_background.png", "navbar_shadow.png", "arrow.png",
                                  "KSTTermsView.json"}));
    EXPECT_EQ(tabs(*delegate).back()->viewControllers()[0], DlMan::sharedInstance());

    ASSERT_TRUE(loop().runUntil([] { return adsStarted == 1; }, kBound));
    EXPECT_EQ(configRequests(), 1) << "fetched once";
}

TEST_F(LaunchTest, BuildsTheFourTabFrame) {
    // Has to come before the launch, which presents the terms screen over the feed tab when the
    // home is a new user's. The last check of this case expects no tab to present anything.
    acceptTermsInHome();
    JXAppDelegate& d = launch();

    ASSERT_TRUE(d.window());
    EXPECT_EQ(d.window()->frame(), ui::Rect(0, 0, 320, 480));
    EXPECT_TRUE(d.window()->isKeyWindow());
    EXPECT_TRUE(d.window()->isVisible());
    EXPECT_EQ(d.window()->backgroundColor(), Color::patternImageNamed("BackgroundPattern.png"));
    EXPECT_EQ(d.window()->rootViewController(), d.tabbar());

    auto navigation = tabs(d);
    ASSERT_EQ(navigation.size(), kTabs.size());
    // Listed in the same order as kTabs, so that one index picks the tab, its root screen and its
    // bar item.
    const std::array<std::shared_ptr<ui::ViewController>, 4> roots{d.viewController(), d.exploreViewController(),
                                                                   d.favViewController(), DlMan::sharedInstance()};
    ui::TextAttributes highlighted;
    highlighted.font = ui::Font::named("HelveticaNeue", 14);
    highlighted.textColor = Color::blackColor();
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        SCOPED_TRACE(kTabs[i].image);
        ASSERT_TRUE(navigation[i]);
        EXPECT_EQ(navigation[i]->className(), kTabs[i].navigationClass);
        ASSERT_EQ(navigation[i]->viewControllers().size(), 1u);
        EXPECT_EQ(navigation[i]->viewControllers()[0], roots[i]);
        const auto& item = navigation[i]->tabBarItem();
        EXPECT_EQ(d.tabbar()->tabBar()->items()[i], item);
        EXPECT_EQ(item->unselectedImage(), Image::named(kTabs[i].image));
        EXPECT_EQ(item->selectedImage(), Image::named(kTabs[i].selectedImage));
        // The two comparisons above would also hold if both sides were empty, so this makes sure
        // there are images to compare.
        EXPECT_TRUE(item->unselectedImage() && item->selectedImage()) << "the images exist";
        EXPECT_EQ(item->titleTextAttributes(ui::ControlState::Highlighted), highlighted);
        EXPECT_EQ(item->titleTextAttributes(ui::ControlState::Normal), ui::TextAttributes{}) << "left as it is";
    }
    EXPECT_EQ(d.tabbar()->selectedIndex(), 0u);
    EXPECT_EQ(d.viewController()->title(), "Tovix");
    EXPECT_EQ(d.exploreViewController()->style(), VQExploreViewController::Style::Plain);

    const auto& tabBar = d.tabbar()->tabBar();
    const Color background = Color::patternImageNamed("tabbar_background.png");
    EXPECT_TRUE(background.isPattern());
    EXPECT_EQ(tabBar->tintColor(), background);
    EXPECT_EQ(tabBar->backgroundColor(), background);
    EXPECT_EQ(tabBar->selectedImageTintColor(), Color::patternImageNamed("tabbar_selected.png"));

    // The bar extensions are in place for every bar and tab-bar controller.
    EXPECT_EQ(d.tabbar()->supportedInterfaceOrientations(), 6u);
    // The tint is read after a draw, so the check covers what drawing leaves set on the bar. The
    // context only gives the bar somewhere to draw, and its pixels are not looked at.
    ui::GraphicsContext context({320, 44}, 1);
    const auto& feedBar = navigation[0]->navigationBar();
    feedBar->draw(context, feedBar->bounds());
    EXPECT_EQ(feedBar->tintColor(), Color::blueColor());

    // The downloads screen was made for its tab, before the window was shown, and loaded its view as it
    // was made.
    EXPECT_TRUE(DlMan::sharedInstance()->isViewLoaded());
    for (const auto& tab : navigation) EXPECT_FALSE(tab->presentedViewController()) << "the terms were accepted before";
}

TEST_F(LaunchTest, FeedAndFavouritesComeFromThePhoneFileOnlyOnAPhone) {
    struct Case {
        Device::Idiom idiom;
        const char* file;
        ui::Rect window;
    };
    // The last row is neither phone nor pad. It must get the pad's file but a 320 by 480 window,
    // so the file depends on being a phone or not, while the window's size does not follow the
    // file.
    const Case cases[] = {
        {Device::Idiom::Phone, "JXViewController_iPhone", {0, 0, 320, 480}},
        {Device::Idiom::Pad, "JXViewController_iPad", {0, 0, 768, 1024}},
        {Device::Idiom(2), "JXViewController_iPad", {0, 0, 320, 480}},  // an idiom of a later platform
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Google Test has already run SetUp() for this case, so the first row throws that state
        // away. After the last row the framework's own TearDown() ends the final one.
        TearDown();
        SetUp();
        acceptTermsInHome();
        // Set after SetUp(), which goes back to a phone, and before the launch, which picks the
        // file and the window's size.
        Device::current().setIdiom(c.idiom);
        EXPECT_STREQ(JXAppDelegate::interfaceFileFor(c.idiom), c.file);
        JXAppDelegate& d = launch();
        EXPECT_EQ(d.window()->frame(), c.window);
        EXPECT_EQ(d.viewController()->nibName(), c.file);
        EXPECT_EQ(d.favViewController()->nibName(), c.file);
        EXPECT_TRUE(d.viewController()->isViewLoaded());
        EXPECT_EQ(d.viewController()->interfaceError(), "");
        EXPECT_EQ(d.favViewController()->view()->autoresizingMask(),
                  ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        EXPECT_EQ(d.favViewController()->interfaceError(), "");
    }
}

TEST_F(LaunchTest, EitherOutcomeOfTheConfigurationStartsTheAds) {
    // The demo server's own two ids, which a fetched configuration must lead to. They are held as
    // copies, since every row stops and restarts the server.
    const std::string a = server.handler().advertisingConfig().mobClixId();
    const std::string b = server.handler().advertisingConfig().kestruneId();
    struct Case {
        const char* what;
        bool reachable;
        std::uint32_t random;
        std::string expected;
        bool startedBefore = false;  // the SDK then ignores the start, and the flag is set all the same
    };
    // A draw of 50 picks the first id and 51 the second, while 101 counts as 0 and picks the first
    // again. When the fetch fails, the same threshold chooses between the two fallback ids of the
    // settings. An SDK that was started before keeps EARLIER-ID whatever the draw.
    const Case cases[] = {
        {"answer, draw at the threshold", true, 50, a},
        {"answer, draw above it", true, 51, b},
        {"answer, draw 101 wraps to 0", true, 101, a},
        {"failure, low draw", false, 50, "FIRST-FALLBACK"},
        {"failure, high draw", false, 51, "SECOND-FALLBACK"},
        {"answer, SDK started before", true, 51, "EARLIER-ID", true},
        {"failure, SDK started before", false, 51, "EARLIER-ID", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (!c.reachable) {
            // Starting on port 0 lets the system choose a free port, so the address has to be
            // taken while this server runs. Only the configuration moves there; the catalogue
            // still answers. SetUp() refills the settings, so the change must follow it, and
            // launch() then hands them to the delegate.
            catalogue_server::CatalogueServer closed;
            closed.start(0);
            settings.configBaseURL = closed.baseUrl();
            closed.stop();  // nothing listens on that port now
        }
        acceptTermsInHome();
        if (c.startedBefore) sdk::AdNetwork::start("EARLIER-ID");
        launch(c.random);
        // Even a refused connection must not be reported during the launch: both outcomes have to
        // arrive through the run loop.
        EXPECT_EQ(adsStarted, 0);
        ASSERT_TRUE(loop().runUntil([] { return adsStarted == 1; }, kBound));
        EXPECT_EQ(sdk::AdNetwork::applicationID(), c.expected);
    }
}

TEST_F(LaunchTest, LeavingTheForegroundSavesTheFavourites) {
    struct Case {
        const char* what;
        // Holds a pointer to a member function, which std::function calls on the Application
        // passed as its argument.
        std::function<void(ui::Application&)> call;
        bool saves;
    };
    const Case cases[] = {
        {"resign active", &ui::Application::resignActive, true},
        {"enter background", &ui::Application::enterBackground, true},
        {"terminate", &ui::Application::terminate, true},
        {"enter foreground", &ui::Application::enterForeground, false},
        {"become active", &ui::Application::becomeActive, false},
    };
    const core::Dictionary item{{"VID", "42"}, {"title", "Harbour at dusk"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The delegate is installed without finishLaunching(), so the callback under test is the
        // only application event it receives before the file is looked at.
        delegate = std::make_shared<JXAppDelegate>(settings);
        application().setDelegate(delegate);
        VQFavorites::sharedInstance()->addToFavorites("42", item);

        c.call(application());

        // A second object opened on the same path shows what has reached the disk, not what the
        // standard defaults hold in memory. The two rows that expect nothing also show that adding
        // a favourite does not write it by itself.
        core::UserDefaults onDisk(core::UserDefaults::standard().path());
        auto stored = onDisk.dictionaryForKey("favorites");
        if (c.saves) {
            ASSERT_TRUE(stored);
            EXPECT_EQ(*stored, (core::Dictionary{{"42", item}}));
        } else {
            EXPECT_FALSE(stored);
        }
    }
}

TEST_F(LaunchTest, TheProcessRunsTheApplicationUntilItTerminates) {
    CommandLine commandLine;
    commandLine.headless = true;
    commandLine.settings = settings;
    // Differs from the key SetUp() put into the current settings, so the check at the end shows
    // that the command line's settings are the ones used. The settings were copied above, so the
    // fixture's own stay as they are.
    commandLine.settings.analyticsKey = "TOGOT2CDSJP6DNVRJJEE";
    bool ranLaunched = false;
    // Posted beforehand because runTovix() keeps hold of this thread until the application
    // terminates. The task runs once the loop turns, and its terminate() is what lets the call
    // return, so the locals it captures by reference are still alive.
    loop().post([&] {
        auto* d = dynamic_cast<JXAppDelegate*>(application().delegate().get());
        // The chain stops at the first null, so a missing delegate or window gives false and the
        // task still goes on to terminate().
        ranLaunched = d && d->window() && d->window()->isKeyWindow() &&
                      application().applicationState() == ui::ApplicationState::Active;
        VQFavorites::sharedInstance()->addToFavorites("7", {{"VID", "7"}});
        application().terminate();
    });

    EXPECT_EQ(runTovix(commandLine), 0);
    EXPECT_TRUE(ranLaunched);
    EXPECT_EQ(sdk::Analytics::apiKey(), "TOGOT2CDSJP6DNVRJJEE");
    EXPECT_TRUE(core::UserDefaults::standard().dictionaryForKey("favorites")) << "saved on terminate";
}
