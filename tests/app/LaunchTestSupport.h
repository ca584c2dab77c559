#pragma once

// A fixture for tests of the launch: every case gets a fresh process state (a fresh home, fresh user
// defaults, fresh single instances, a phone in portrait), the manual clock and the demo catalogue server
// on a free port of 127.0.0.1, which the settings point at. Cases that launch once per row of a table call
// TearDown() and SetUp() between rows, each of which starts from a fresh process state again.

#include "app/JXAppDelegate.h"
#include "catalogue/VQFavorites.h"
#include "downloads/DlMan.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "shell/Flags.h"
#include "shell/Settings.h"
#include "tests/support/FreshProcess.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace launchtest {

namespace fs = std::filesystem;

inline constexpr core::TimeInterval kBound = 10.0;  // generous: the sanitizer build is slow

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        process.emplace();
        FreshProcess::useManualClock();
        server.start(0);
        settings = Settings::fromEnvironment();
        settings.catalogueBaseURL = server.baseUrl();
        settings.configBaseURL = server.baseUrl();
        settings.analyticsKey = "TOVIX0TEST0ANALYTICS";
        settings.fallbackAdAppIDs = {"FIRST-FALLBACK", "SECOND-FALLBACK"};
        Settings::current() = settings;
    }

    void TearDown() override {
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
        delegate.reset();  // the window and the screens go before the single instances
        process.reset();
        server.stop();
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

    std::optional<FreshProcess> process;
    catalogue_server::CatalogueServer server;
    Settings settings;
    std::shared_ptr<JXAppDelegate> delegate;
};

}  // namespace launchtest
