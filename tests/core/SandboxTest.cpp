/*
 * Checks that core::Sandbox creates its folders under a chosen home and finds the resources, and
 * that ui::Rect::intersects() treats edges, empty rectangles and negative sizes as intended.
 */
#include "platform/core/Sandbox.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(Sandbox, SetHomeCreatesTheContainerFolders) {
    TemporaryFolder folder;
    const fs::path home = folder / "home";
    // The test has not created `home` itself, so setHome() must make it along with the folders
    // inside.
    core::Sandbox::setHome(home);
    EXPECT_EQ(core::Sandbox::home(), home);
    for (const fs::path& p : {core::Sandbox::documents(), core::Sandbox::caches(), core::Sandbox::preferences(),
                              core::Sandbox::tmp()})
        EXPECT_TRUE(fs::is_directory(p)) << p;
    EXPECT_EQ(core::Sandbox::caches(), home / "Library/Caches");
}

TEST(Sandbox, ResourcesAreFoundInTheSourceTreeWhenNothingElseSaysSo) {
    EXPECT_TRUE(fs::is_directory(core::Sandbox::resources())) << core::Sandbox::resources();
    // Compares only the file name; whether the file exists is not tested.
    EXPECT_EQ(core::Sandbox::resource("home.png").filename(), "home.png");
}

TEST(Geometry, IntersectsLikeThePlatform) {
    struct Case { ui::Rect a, b; bool expected; };
    // In the last case the size of -5 from (10, 10) covers 5 to 10 on both axes, so it contains
    // the square at (6, 6).
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, true},
        {{0, 0, 10, 10}, {10, 0, 10, 10}, false},   // touching edges
        {{0, 0, 10, 10}, {2, 2, 0, 5}, false},      // zero width inside
        {{0, 0, 10, 10}, {2, 2, 5, 0}, false},      // zero height inside
        {{0, 0, 0, 0}, {-5, -5, 10, 10}, false},    // zero rectangle
        {{10, 10, -5, -5}, {6, 6, 1, 1}, true},     // negative size is standardised
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.intersects(c.b), c.expected);
}
