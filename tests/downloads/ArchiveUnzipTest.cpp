/*
 * Checks that unpacking an archive blocks its caller but keeps the main run loop turning. Timers
 * and posted blocks run inside the call, touches are dropped until it returns, and a stop
 * requested meanwhile is left for the loop outside. Both tests write a real archive to a temporary
 * folder and compare or look for what comes out.
 */
#include "downloads/ArchiveUnzip.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestZip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

// On the real clock: the loop is not advanced by hand here, it runs inside the call.
TEST(ArchiveUnzip, TheLoopKeepsFiringTimersWhileTheArchiveInflatesAndTouchesWait) {
    TemporaryFolder folder{"unzip"};
    std::vector<TestZip::Entry> entries;
    // Sixteen entries of 2 MiB keep the call busy long enough for a 1 ms timer. Every 4099th byte
    // is varied, so misplaced data shows in the comparison.
    for (int i = 0; i < 16; ++i) {
        std::string data(2 << 20, char('a' + i));
        for (std::size_t at = 0; at < data.size(); at += 4099) data[at] = char(at * 31 + i);
        entries.push_back({"clips/" + std::to_string(i) + ".bin", data, TestZip::Entry::Stored});
    }
    ASSERT_TRUE(TestZip::write(folder / "pack.zip", entries));
    fs::create_directory(folder / "here");

    core::RunLoop& loop = core::RunLoop::main();
    int firings = 0;
    auto timer = loop.scheduleTimer(0.001, true, [&](core::Timer&) { ++firings; });
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    auto button = ui::Button::create({0, 0, 100, 100});
    window->addSubview(button);
    int touched = 0;
    button->addTarget(std::weak_ptr<const void>{}, [&](ui::Control&) { ++touched; }, ui::ControlEvent::TouchDown);
    bool ignoredInside = false;
    // Nothing runs the loop before the unzip call, so this block can only run inside it.
    loop.post([&] {
        ignoredInside = ui::Application::sharedApplication()->isIgnoringInteractionEvents();
        window->handleTouch(1, ui::TouchPhase::Began, {50, 50});
        window->handleTouch(1, ui::TouchPhase::Ended, {50, 50});
    });

    EXPECT_TRUE(ArchiveUnzip::unzipFileAtPath(folder / "pack.zip", folder / "here"));
    // The callback refers to a local counter, so the timer must not outlive this test.
    timer->invalidate();
    EXPECT_GT(firings, 0);
    EXPECT_TRUE(ignoredInside);
    EXPECT_EQ(touched, 0);
    EXPECT_FALSE(ui::Application::sharedApplication()->isIgnoringInteractionEvents());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::ifstream in(folder / "here" / entries[i].name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), entries[i].data) << i;
    }
    EXPECT_TRUE(fs::exists(folder / "pack.zip"));  // the archive stays

    // A new touch with its own identifier, since the earlier one began while touches were ignored.
    window->handleTouch(2, ui::TouchPhase::Began, {50, 50});
    EXPECT_EQ(touched, 1);  // touches reach the screen again
    EXPECT_FALSE(ArchiveUnzip::unzipFileAtPath(folder / "missing.zip", folder / "here"));
}

// The window closed while the archive inflates: the loop that runs the program still ends, once it is through.
TEST(ArchiveUnzip, AStopAskedForMeanwhileStillEndsTheLoopOutside) {
    TemporaryFolder folder{"unzip-stop"};
    ASSERT_TRUE(TestZip::write(folder / "pack.zip", {{"a.txt", std::string(1 << 20, 'a')}}));
    core::RunLoop& loop = core::RunLoop::main();
    loop.post([&] { loop.stop(); });
    EXPECT_TRUE(ArchiveUnzip::unzipFileAtPath(folder / "pack.zip", folder.path()));
    EXPECT_TRUE(fs::exists(folder / "a.txt"));
    bool ranAfter = false;
    loop.post([&] { ranAfter = true; });
    loop.runUntil([] { return false; }, 5);  // ends at once: the stop is still there for it
    EXPECT_FALSE(ranAfter);
    // The main loop is shared, and the block still waiting in it refers to a local variable.
    loop.cancelAll();
}
