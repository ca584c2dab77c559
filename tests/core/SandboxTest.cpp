#include "platform/core/Sandbox.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(Sandbox, SetHomeCreatesTheContainerFolders) {
    fs::path home = fs::temp_directory_path() / ("tovix-sandbox-" + std::to_string(::getpid()));
    fs::remove_all(home);
    core::Sandbox::setHome(home);
    EXPECT_EQ(core::Sandbox::home(), home);
    for (const fs::path& p : {core::Sandbox::documents(), core::Sandbox::caches(), core::Sandbox::preferences(),
                              core::Sandbox::tmp()})
        EXPECT_TRUE(fs::is_directory(p)) << p;
    EXPECT_EQ(core::Sandbox::caches(), home / "Library/Caches");
    fs::remove_all(home);
}

TEST(Sandbox, AHomeThatCannotBeOneIsRefusedAndTheOldOneKept) {
    fs::path base = fs::temp_directory_path() / ("tovix-sandbox-" + std::to_string(::getpid()));
    fs::remove_all(base);
    ASSERT_TRUE(core::Sandbox::setHome(base / "good"));
    std::ofstream(base / "a-file") << "in the way";
    struct Case { fs::path home; std::string reason; };
    const Case cases[] = {
        {"", "the home folder's name is empty"},
        {base / "a-file", "cannot make the folder " + (base / "a-file/Documents").string() + ": Not a directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(core::Sandbox::setHome(c.home, &error)) << c.home;
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(core::Sandbox::home(), base / "good");
    }
    fs::remove_all(base);
}

// With no home set and none in the environment, a folder no other user can have prepared: never the
// shared, predictable temporary folder's "tovix". (A fresh process, so that no earlier home is set.)
TEST(Sandbox, WithoutAnyHomeAPrivateFolderIsMadeAnew) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (const char* name : {"HOME", "TOVIX_HOME", "XDG_DATA_HOME"}) ::unsetenv(name);
            std::string error;
            const bool none = !core::Sandbox::environmentHome(&error);
            const fs::path home = core::Sandbox::home();
            struct stat st{};
            const bool own = ::lstat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
                             (st.st_mode & 077) == 0;
            const bool unpredictable = home.filename() != "tovix" && home.filename().string().starts_with("tovix-");
            std::fprintf(stderr, "%s %s", error.c_str(), home.c_str());
            fs::remove_all(home);
            std::exit(none && own && unpredictable ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "none of TOVIX_HOME, XDG_DATA_HOME and HOME is set");
}

TEST(Sandbox, ResourcesAreFoundInTheSourceTreeWhenNothingElseSaysSo) {
    EXPECT_TRUE(fs::is_directory(core::Sandbox::resources())) << core::Sandbox::resources();
    EXPECT_EQ(core::Sandbox::resource("home.png").filename(), "home.png");
}

TEST(Geometry, IntersectsLikeThePlatform) {
    struct Case { ui::Rect a, b; bool expected; };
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
