#pragma once

// A fixture for tests of the launch: every case gets a fresh home, fresh user defaults, fresh single
// instances, a phone in portrait, the manual clock and the demo catalogue server on a free port of
// 127.0.0.1, which the settings point at.

#include "shell/Flags.h"
#include "app/JXAppDelegate.h"
#include "app/KSTTermsView.h"
#include "shell/Settings.h"
#include "catalogue/VQFavorites.h"
#include "downloads/DlMan.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace launchtest {

namespace fs = std::filesystem;

inline constexpr core::TimeInterval kBound = 10.0;  // generous: the sanitizer build is slow

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tovix-launch-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home = pattern;
        core::Sandbox::setHome(home);
        core::UserDefaults::reloadStandard();
        resetProcessState();
        loop().useManualClock();
        server.start(0);
        settings = Settings::fromEnvironment();
        settings.catalogueBaseURL = server.baseUrl();
        settings.configBaseURL = server.baseUrl();
        settings.analyticsKey = "TOVIX0TEST0ANALYTICS";
        settings.fallbackAdAppIDs = {"FIRST-FALLBACK", "SECOND-FALLBACK"};
        savedSettings = Settings::current();
        Settings::current() = settings;
    }

    void TearDown() override {
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
        delegate.reset();  // the window and the screens go before the single instances
        resetProcessState();
        server.stop();
        Settings::current() = savedSettings;
        core::UserDefaults::reloadStandard();
        fs::remove_all(home);
    }

    static core::RunLoop& loop() { return core::RunLoop::main(); }
    static ui::Application& application() { return *ui::Application::sharedApplication(); }

    // Launches through the application object, with a fixed draw for the configuration's outcome.
    JXAppDelegate& launch(std::uint32_t random = 0) {
        delegate = std::make_shared<JXAppDelegate>(settings, [random] { return random; });
        application().setDelegate(delegate);
        EXPECT_TRUE(application().finishLaunching());
        return *delegate;
    }

    // Gives the home user defaults that hold the terms as accepted, as an earlier launch leaves them:
    // for the cases about what lies beneath the terms screen.
    void acceptTermsInHome() {
        core::UserDefaults::standard().setBool(KSTTermsView::kAcceptedPermissionsKey, true);
        ASSERT_TRUE(core::UserDefaults::standard().synchronize());
    }

    fs::path home;
    catalogue_server::CatalogueServer server;
    Settings settings;
    std::shared_ptr<JXAppDelegate> delegate;

private:
    static void resetProcessState() {
        loop().cancelAll();
        core::SharedInstance<ui::Application>::resetForTesting();
        core::SharedInstance<VQFavorites>::resetForTesting();
        core::SharedInstance<DlMan>::resetForTesting();
        core::Device::current().reset();
        sdk::Analytics::resetForTesting();
        sdk::AdNetwork::resetForTesting();
        ui::NavigationBar::setDrawHook({});
        ui::NavigationBar::setDrawBackgroundHook({});
        ui::TabBarController::setSupportedInterfaceOrientationsHook({});
        ui::TabBarController::setShouldAutorotateHook({});
        adsStarted = 0;
        barsHidden = 0;
        favoritesChanged = 0;
    }

    Settings savedSettings;
};

}  // namespace launchtest
