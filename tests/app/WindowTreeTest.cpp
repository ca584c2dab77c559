/*
 * Launches the app once as a phone and once as a pad, and compares each window's dumped view tree
 * with a stored text file.
 */
#include "LaunchTestSupport.h"

#include "platform/ui/Window.h"
#include "tests/support/ExpectedFile.h"

#include <regex>
#include <string>

using namespace launchtest;

namespace {

// The pull-to-refresh header shows the time of day it was made; the rest of the tree must not differ.
std::string withoutTimeOfDay(std::string tree) {
    // Stops before the closing quote, so the rest of the line is still compared.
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
        // The fixture was already set up for the first pass; starting over gives each idiom its
        // own launch, and the idiom is set before launch() builds the views.
        TearDown();
        SetUp();
        core::Device::current().setIdiom(c.idiom);
        JXAppDelegate& d = launch();
        ui::View::flushPendingLayouts();
        const std::string tree = withoutTimeOfDay(d.window()->dumpTree());
        EXPECT_TRUE(ExpectedFile(fs::path(TOVIX_TEST_FIXTURES) / "expected" / c.file).matches(tree));
    }
}
