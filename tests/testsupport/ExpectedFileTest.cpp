/*
 * Exercises both modes of ExpectedFile, once with a text and once with a drawn frame. Each test
 * compares while the file is missing, writes it in update mode, compares again with success, then
 * compares something changed. Failed comparisons must say how to update the file.
 */
#include "tests/support/ExpectedFile.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TemporaryFolder.h"

#include "platform/ui/Color.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using Mode = ExpectedFile::Mode;

namespace {

std::string messageOf(const ::testing::AssertionResult& result) { return result.message(); }

}  // namespace

TEST(ExpectedFile, ComparesATextOrWritesItAnew) {
    TemporaryFolder folder;
    const fs::path path = folder / "tree.txt";

    const auto missing = ExpectedFile(path, Mode::Compare).matches("a\nb\n");
    EXPECT_FALSE(missing);
    EXPECT_NE(messageOf(missing).find("TOVIX_UPDATE_EXPECTED=1"), std::string::npos) << messageOf(missing);
    EXPECT_FALSE(fs::exists(path)) << "comparing writes nothing";

    EXPECT_TRUE(ExpectedFile(path, Mode::Update).matches("a\nb\nc\n"));
    EXPECT_TRUE(ExpectedFile(path, Mode::Compare).matches("a\nb\nc\n"));

    struct Case {
        const char* actual;
        const char* shown;  // in the message
    };
    for (const Case& c : {Case{"a\nB\nc\n", "at line 2 of 3"}, Case{"a\nb\n", "at line 3 of 3"},
                          Case{"a\nb\nc\nd\n", "at line 4 of 3"}, Case{"a\nb\nc", "only in the last line's end"}}) {
        SCOPED_TRACE(c.actual);
        const auto differs = ExpectedFile(path, Mode::Compare).matches(c.actual);
        EXPECT_FALSE(differs);
        EXPECT_NE(messageOf(differs).find(c.shown), std::string::npos) << messageOf(differs);
        EXPECT_NE(messageOf(differs).find("TOVIX_UPDATE_EXPECTED=1"), std::string::npos) << messageOf(differs);
    }
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a\nb\nc\n") << "left as it was";

    // An update that cannot write, here for want of the parent folder, must answer false.
    EXPECT_FALSE(ExpectedFile(folder / "no-such-folder" / "tree.txt", Mode::Update).matches("x"));
}

TEST(ExpectedFile, ComparesTheFrameOrWritesTheReferenceAnew) {
    // A clock that moves only when told keeps the frames independent of how long the test takes.
    FreshProcess::useManualClock();
    TemporaryFolder folder;
    const fs::path path = folder / "frame.png";
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 40, 30));
    window->setBackgroundColor(ui::Color::whiteColor());
    auto stripe = ui::View::create({0, 0, 40, 10});
    stripe->setBackgroundColor(ui::Color::rgba(1, 0, 0));
    window->addSubview(stripe);
    ui::TestDriver driver(window, 1);

    EXPECT_FALSE(ExpectedFile(path, Mode::Compare).matchesFrame(driver));
    EXPECT_TRUE(ExpectedFile(path, Mode::Update).matchesFrame(driver));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(ExpectedFile(path, Mode::Compare).matchesFrame(driver));

    // The red stripe moves from rows 0 to 9 down to rows 10 to 19. The frame keeps its size, so
    // the mismatch has to be found in the pixels.
    stripe->setFrame({0, 10, 40, 10});
    const auto moved = ExpectedFile(path, Mode::Compare).matchesFrame(driver);
    EXPECT_FALSE(moved);
    EXPECT_NE(messageOf(moved).find("pixels differ"), std::string::npos) << messageOf(moved);
    EXPECT_NE(messageOf(moved).find("TOVIX_UPDATE_EXPECTED=1"), std::string::npos) << messageOf(moved);
    const auto at = messageOf(moved).find("frame written to ");
    ASSERT_NE(at, std::string::npos);
    const auto end = messageOf(moved).find(';', at);
    // The path starts after the 17 characters of "frame written to " and ends before the
    // semicolon. The frame is removed here by the path in the message.
    fs::remove(messageOf(moved).substr(at + 17, end - at - 17));
    ui::View::finishAllAnimations();
}
