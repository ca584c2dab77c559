/*
 * Checks that process-wide state is reset both when a FreshProcess is made and when it ends, and
 * that each case gets its own home. The main test runs a table of state pieces: each is disturbed,
 * a FreshProcess begins or ends, and each is then asked whether it looks new. The remaining tests
 * cover the manual clock, the home a case starts with and TemporaryFolder.
 */
#include "tests/support/FreshProcess.h"
#include "tests/support/TemporaryFolder.h"

#include "catalogue/VQFavorites.h"
#include "downloads/DlMan.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBarController.h"
#include "shell/Flags.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One piece of process-wide state: how a case leaves it behind, and whether it is as a new process has it.
struct Piece {
    const char* what;
    // Called twice per piece, so it must work again on state that has just been reset.
    std::function<void()> leaveBehind;
    // May act on the state to find out, for example by running pending work or posting a
    // notification, so it is more than a plain read.
    std::function<bool()> isFresh;
};

}  // namespace

TEST(FreshProcess, EveryPieceOfProcessWideStateStartsAfreshAndTheEarlierHomeComesBack) {
    const fs::path outerHome = core::Sandbox::home();
    core::UserDefaults::standard().setString("kept", "in the file");
    // Saving puts "kept" in the outer home's file, from which it must come back at the end. The
    // "left" value in the table is deliberately not saved and must vanish.
    ASSERT_TRUE(core::UserDefaults::standard().synchronize());

    core::RunLoop& loop = core::RunLoop::main();
    // Weak pointers watch the instances without keeping them alive, so they expire once the
    // process-wide owners let go.
    std::weak_ptr<ui::Application> application;
    std::weak_ptr<VQFavorites> favorites;
    std::weak_ptr<DlMan> downloads;
    // Held strongly, so that the timer can still be asked whether it is valid after the loop has
    // dropped it.
    std::shared_ptr<core::Timer> timer;
    bool ran = false, observed = false;
    int hookCalls = 0;
    const int observer = 0;
    // The lambdas refer to locals of this test, so the hooks, observers and pending work they
    // leave behind must be gone before it returns. The end of `fresh` takes care of that.
    const Piece pieces[] = {
        {"single instances",
         [&] {
             application = ui::Application::sharedApplication();
             favorites = VQFavorites::sharedInstance();
             downloads = DlMan::sharedInstance();
         },
         [&] { return application.expired() && favorites.expired() && downloads.expired(); }},
        {"the run loop's clock", [&] { FreshProcess::useManualClock(); },
         [&] { return dynamic_cast<core::SteadyClock*>(&loop.clock()) != nullptr; }},
        {"the run loop's pending work",
         [&] {
             // With a delay of 0 the work is due at once, so the runPending() in the check would
             // run it if the reset had left it queued.
             timer = loop.scheduleTimer(0, false, [&](core::Timer&) { ran = true; });
             loop.performAfter(0, [&] { ran = true; });
             loop.post([&] { ran = true; });
         },
         [&] {
             loop.runPending();
             return !timer->isValid() && !ran;
         }},
        {"notification observers",
         [&] { core::NotificationCenter::defaultCenter().addObserver(&observer, "left", [&](auto&) { observed = true; }); },
         [&] {
             core::NotificationCenter::defaultCenter().post("left");
             return !observed;
         }},
        {"the analytics SDK", [] { sdk::Analytics::startSession("KEY"); }, [] { return !sdk::Analytics::apiKey(); }},
        {"the advertising SDK", [] { sdk::AdNetwork::start("ID"); }, [] { return !sdk::AdNetwork::isStarted(); }},
        {"the device", [] { core::Device::current().setIdiom(core::Device::Idiom::Pad); },
         [] { return core::Device::current().userInterfaceIdiom() == core::Device::Idiom::Phone; }},
        {"the navigation bar's drawing hook",
         [&] { ui::NavigationBar::setDrawHook([&](ui::NavigationBar&, ui::GraphicsContext&, const ui::Rect&) { ++hookCalls; }); },
         [&] {
             // Drawing a new bar would call a hook that survived. hookCalls is not set back
             // between the two checks, so it has to stay 0 throughout.
             auto bar = std::make_shared<ui::NavigationBar>();
             ui::GraphicsContext context({320, 44}, 1);
             bar->draw(context, bar->bounds());
             return hookCalls == 0;
         }},
        {"the tab-bar controller's orientation hook",
         [] { ui::TabBarController::setSupportedInterfaceOrientationsHook([](const ui::TabBarController&) { return 0u; }); },
         [] { return std::make_shared<ui::TabBarController>()->supportedInterfaceOrientations() != 0u; }},
        {"the images' scale", [] { ui::Image::setPreferredScale(2); }, [] { return ui::Image::preferredScale() == 1; }},
        {"the settings", [] { Settings::current().catalogueBaseURL = "http://127.0.0.1:9"; },
         [] { return Settings::current().catalogueBaseURL == Settings::fromEnvironment().catalogueBaseURL; }},
        {"the flags", [] { barsHidden = adsStarted = favoritesChanged = 1; },
         [] { return barsHidden == 0 && adsStarted == 0 && favoritesChanged == 0; }},
        {"unsaved user defaults", [] { core::UserDefaults::standard().setString("left", "unsaved"); },
         [] { return !core::UserDefaults::standard().objectForKey("left"); }},
    };

    fs::path innerHome;
    {
        // Disturbing the state before `fresh` is made tests its constructor; disturbing it again
        // at the end of the block tests its destructor.
        for (const Piece& p : pieces) p.leaveBehind();
        FreshProcess fresh;
        for (const Piece& p : pieces) EXPECT_TRUE(p.isFresh()) << p.what;
        innerHome = fresh.home();
        EXPECT_EQ(core::Sandbox::home(), innerHome);
        EXPECT_NE(innerHome, outerHome);
        EXPECT_TRUE(fs::is_directory(core::Sandbox::preferences()));
        // "kept" was saved in the outer home, so finding it here would mean the defaults still
        // came from there.
        EXPECT_FALSE(core::UserDefaults::standard().objectForKey("kept")) << "the defaults of the new home";
        for (const Piece& p : pieces) p.leaveBehind();
    }
    for (const Piece& p : pieces) EXPECT_TRUE(p.isFresh()) << p.what << ", once it ends";
    EXPECT_FALSE(fs::exists(innerHome));
    EXPECT_EQ(core::Sandbox::home(), outerHome);
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("kept"), "in the file") << "read anew from the outer home";
}

TEST(FreshProcess, TheManualClockReadsTheSameTimeInEveryCase) {
    core::RunLoop& loop = core::RunLoop::main();
    bool ran = false;
    // Scheduled before the manual clock takes over. Advancing by the same 1 second afterwards
    // would run it if the switch had kept pending work.
    loop.performAfter(1, [&] { ran = true; });
    core::ManualClock& clock = FreshProcess::useManualClock();
    EXPECT_EQ(&clock, &loop.clock());
    EXPECT_EQ(loop.now(), FreshProcess::kManualStart);
    loop.advance(1);
    EXPECT_FALSE(ran) << "what was pending before is dropped";

    // Moves the clock well away from its start, so that the next call has to set it back for the
    // comparison to hold.
    loop.advance(41.5);
    FreshProcess::useManualClock();
    EXPECT_EQ(loop.now(), FreshProcess::kManualStart) << "a later case starts at the same time";
}

TEST(FreshProcess, EveryCaseHasAnEmptyHomeOfItsOwnInTheTemporaryFolder) {
    // No FreshProcess is made in this test: the home comes from the one the test program sets up
    // around every case.
    const fs::path home = core::Sandbox::home();
    // Compares the folders themselves, not their spelling, since the temporary path may contain a
    // symbolic link.
    EXPECT_TRUE(fs::equivalent(home.parent_path(), fs::temp_directory_path())) << home;
    EXPECT_TRUE(fs::is_directory(core::Sandbox::documents()));
    EXPECT_FALSE(fs::exists(core::UserDefaults::standard().path())) << "no defaults written yet";
    EXPECT_EQ(core::UserDefaults::standard().path().parent_path(), core::Sandbox::preferences());
}

TEST(TemporaryFolder, IsNewAndEmptyAndGoesWithEverythingInIt) {
    fs::path first, second;
    {
        TemporaryFolder a, b("tovix-other");
        // Copies of the paths, needed after the folders' objects are gone.
        first = a.path(), second = b.path();
        EXPECT_NE(first, second);
        EXPECT_TRUE(fs::is_empty(first));
        // A result of 0 from rfind(..., 0) means the name starts with that text. The last hyphen
        // is added by TemporaryFolder, not by the prefix.
        EXPECT_EQ(second.filename().string().rfind("tovix-other-", 0), 0u);
        fs::create_directories(a / "inside/deeper");
        std::ofstream(a / "inside/deeper/file") << "x";
        // The destructor must then cope with a folder that no longer exists.
        fs::remove_all(second);  // a case may remove it itself
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}
