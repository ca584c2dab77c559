#include "LaunchTestSupport.h"

#include "platform/ui/Window.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

using namespace launchtest;

namespace {

// TOVIX_REWRITE_EXPECTED=1 writes the expected files anew from what the launch builds.
bool rewriting() {
    const char* value = std::getenv("TOVIX_REWRITE_EXPECTED");
    return value && std::string(value) == "1";
}

fs::path expectedFile(const std::string& name) { return fs::path(TOVIX_TEST_FIXTURES) / "expected" / name; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pull-to-refresh header shows the time of day it was made; the rest of the tree must not differ.
std::string withoutTimeOfDay(std::string tree) {
    static const std::regex lastUpdated("Last Updated: [^\"]*");
    return std::regex_replace(tree, lastUpdated, "Last Updated: (time)");
}

}  // namespace

TEST_F(LaunchTest, TheWindowsViewTreeAfterTheLaunch) {
    struct Case {
        core::Device::Idiom idiom;
        const char* file;
    };
    for (const Case& c : {Case{core::Device::Idiom::Phone, "window-iphone.txt"},
                          Case{core::Device::Idiom::Pad, "window-ipad.txt"}}) {
        SCOPED_TRACE(c.file);
        TearDown();
        SetUp();
        acceptTermsInHome();
        core::Device::current().setIdiom(c.idiom);
        JXAppDelegate& d = launch();
        ui::View::flushPendingLayouts();
        const std::string tree = withoutTimeOfDay(d.window()->dumpTree());
        const fs::path path = expectedFile(c.file);
        if (rewriting()) {
            std::ofstream(path, std::ios::binary) << tree;
            continue;
        }
        ASSERT_TRUE(fs::exists(path)) << "run with TOVIX_REWRITE_EXPECTED=1 to write " << path;
        EXPECT_EQ(tree, readFile(path)) << "if the change is meant, run with TOVIX_REWRITE_EXPECTED=1";
    }
}
