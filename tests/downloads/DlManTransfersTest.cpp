/*
 * Runs real transfers through the shared downloads screen and checks its rows, its listing and the
 * files on disk. Adding a link first sends a probe; the answer adds a row to `contentArray`, and
 * that row's request then fills a temporary file that ends up under the chosen name in the save
 * folder. The base fixture puts the screen in a window and drains the request queue afterwards;
 * the derived ones add a plain web server or one whose faults are set through its fields.
 */
#include "DownloadsTestSupport.h"

#include "downloads/BackupExclusion.h"
#include "downloads/DlMan.h"
#include "downloads/HVColoredProgressView.h"
#include "platform/core/BackgroundTasks.h"
#include "platform/core/FileManager.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Url.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/RequestQueue.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/FaultyMediaServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace downloadstest;

namespace {

constexpr core::TimeInterval kBound = 20;
constexpr const char* kFailed = "Download Failed Click to Retry";

// The downloads screen in a window, on the real clock, with a media server of its own.
class DlManTransfersTest : public ::testing::Test {
protected:
    void SetUp() override {
        navigation = std::make_shared<ui::NavigationController>(DlMan::sharedInstance());
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        ui::View::finishAllAnimations();
    }
    // The screen and the request queue are shared objects, so transfers are cancelled and the
    // queue drained while the window still exists. The rows are not removed here; tests that use
    // row 0 count on starting with an empty list.
    void TearDown() override {
        for (auto& record : screen().contentArray()) record.request->cancel();
        core::RunLoop::main().runUntil([] { return net::RequestQueue::shared().running() == 0; }, kBound);
        ui::View::finishAllAnimations();
        window.reset();
        navigation.reset();
    }

    static DlMan& screen() { return *DlMan::sharedInstance(); }
    static std::vector<TransferRecord>& records() { return screen().contentArray(); }
    static fs::path documents() { return core::Sandbox::documents(); }

    // The probe's answer adds a row: nothing shows before it.
    static bool addAndRunUntilRow(const std::string& url) {
        // Taken before the call, so the check below sees an unchanged list as long as the run loop
        // has not turned. The second argument of `addDownload` does not decide the stored name:
        // the tests get a.mp4, not ignored.name.
        const std::size_t before = records().size();
        screen().addDownload(url, "ignored.name");
        EXPECT_EQ(records().size(), before) << "a row appeared before the answer";
        return core::RunLoop::main().runUntil([&] { return records().size() > before; }, kBound);
    }
    // Ended covers success, failure and cancellation alike, so callers check the outcome
    // themselves. The row is looked up again on each check, so its index must stay valid during
    // the wait.
    static bool runUntilEnded(std::size_t row) {
        return core::RunLoop::main().runUntil([&] { return records()[row].request->isFinished(); }, kBound);
    }
    static std::string name(std::size_t row) { return records()[row].progress->nameLabel()->text(); }
    static std::string progressText(std::size_t row) { return records()[row].progress->pLab()->text(); }
    // Reads the list the screen holds, not the disk, so a listing that was not rebuilt shows up as
    // a missing name.
    static std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (const auto& entry : screen().allFiles()) names.push_back(entry.file);
        return names;
    }
    static bool excludedFromBackup(const fs::path& path) {
        return core::FileManager::extendedAttribute(path.string(), "com.apple.MobileBackup").has_value();
    }

    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

class DlManNginxTest : public DlManTransfersTest {
protected:
    void SetUp() override {
        DlManTransfersTest::SetUp();
        writeFile(media / "a.mp4", 300000);
    }
    // Must be declared before `nginx`, which takes its path on construction; as members are
    // destroyed in reverse order, the server goes before its folder.
    TemporaryFolder media{"tovix-media"};
    NginxServer nginx{media.path()};
};

TEST_F(DlManNginxTest, ADownloadShowsItsRowAndLandsUnderAFreeNameInTheShownFolder) {
    // `present` holds the files already in the folder. A taken name gets an underscore before its
    // extension until it is free: with a.mp4 and a_.mp4 present, the next try is a__.mp4.
    struct Case { std::string folder; std::vector<std::string> present; std::string stored; };
    const Case cases[] = {
        {"", {}, "a.mp4"},
        {"", {"a.mp4", "a_.mp4"}, "a__.mp4"},
        {"sub", {"a.mp4"}, "a_.mp4"},  // sought and stored in the subfolder the screen shows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + " in '" + c.folder + "'");
        fs::remove_all(documents());
        fs::create_directories(documents() / "sub");
        for (const auto& present : c.present) writeFile(documents() / c.folder / present, 10);
        screen().setSaveTo((documents() / c.folder).string());
        screen().reloadMyData();

        ASSERT_TRUE(addAndRunUntilRow(nginx.url("/a.mp4")));
        // Rows of earlier cases stay in the list, so the new one is the last, not row 0.
        const std::size_t row = records().size() - 1;
        EXPECT_EQ(name(row), c.stored);
        ASSERT_TRUE(runUntilEnded(row));
        EXPECT_FALSE(records()[row].request->error());
        EXPECT_EQ(fs::file_size(documents() / c.folder / c.stored), 300000u);
        EXPECT_TRUE(excludedFromBackup(documents() / c.folder / c.stored));
        const auto shown = listed();
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.stored), shown.end()) << "the listing was not rebuilt";
        EXPECT_EQ(name(row), c.stored);
        // 300000 / 1048576 is 0.286, shown as 0.29; the sizes count in units of 1048576 bytes.
        EXPECT_EQ(progressText(row), "0.29 MB of 0.29MB (100.00%)");
        // The temporary name: host part of 127.0.0.1, the length, "_", the name.
        EXPECT_EQ(fs::path(records()[row].request->temporaryFileDownloadPath()).filename().string(),
                  "01300000_" + c.stored);
    }
}

// Both links are added before the run loop turns. Either answer may come first, so the test
// compares the rows with each other and ties no link to a row.
TEST_F(DlManNginxTest, TwoDownloadsOfOneFileAtOnceNeverShareADestinationOrATemporaryFile) {
    screen().setSaveTo(documents().string());
    screen().addDownload(nginx.url("/a.mp4"), "");
    screen().addDownload(nginx.url("/redirect/2/a.mp4"), "");
    ASSERT_TRUE(core::RunLoop::main().runUntil([] { return records().size() == 2; }, kBound));
    EXPECT_NE(name(0), name(1));
    EXPECT_NE(records()[0].request->temporaryFileDownloadPath(), records()[1].request->temporaryFileDownloadPath());
    ASSERT_TRUE(runUntilEnded(0));
    ASSERT_TRUE(runUntilEnded(1));
    EXPECT_EQ(fs::file_size(documents() / "a.mp4"), 300000u);
    EXPECT_EQ(fs::file_size(documents() / "a_.mp4"), 300000u);
}

TEST_F(DlManNginxTest, DeletingAFinishedRowKeepsItsFile) {
    screen().setSaveTo(documents().string());
    ASSERT_TRUE(addAndRunUntilRow(nginx.url("/a.mp4")));
    ASSERT_TRUE(runUntilEnded(0));
    screen().commitEditingStyle(*screen().tableView(), ui::TableViewCellEditingStyle::Delete,
                                {DlMan::kTransfersSection, 0});
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(fs::file_size(documents() / "a.mp4"), 300000u);
}

TEST_F(DlManNginxTest, AFifthDownloadWaitsStartingUntilOneOfFourEnds) {
    FaultyMediaServer stalled;
    stalled.stallAt = 1000;
    screen().setSaveTo(documents().string());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(addAndRunUntilRow(stalled.url()));
    // The four downloads must have reached the server before the fifth link is added, or it could
    // take a free place.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return stalled.requests() == 8; }, kBound));  // 4 probes, 4 downloads
    // The row appears although four downloads are running, so the probe does not wait behind them;
    // the download itself does.
    ASSERT_TRUE(addAndRunUntilRow(nginx.url("/a.mp4")));
    EXPECT_EQ(progressText(4), "Download Starting");
    EXPECT_FALSE(records()[4].request->isFinished());
    // Cancelling frees a place but leaves row 0 in the list, so the fifth download is still at
    // index 4.
    records()[0].request->cancel();
    ASSERT_TRUE(runUntilEnded(4));
    EXPECT_EQ(fs::file_size(documents() / "a.mp4"), 300000u);
}

// Faults are set on `server` before the request they should affect; -1 in `cutAt` or `stallAt`
// switches that fault off again.
class DlManFaultyTest : public DlManTransfersTest {
protected:
    void SetUp() override {
        DlManTransfersTest::SetUp();
        screen().setSaveTo(documents().string());
    }
    FaultyMediaServer server;
};

TEST_F(DlManFaultyTest, AFailedRowRetriesOnATapAndResumesWhileOtherRowsIgnoreTaps) {
    server.cutAt = 1'000'000;
    ASSERT_TRUE(addAndRunUntilRow(server.url()));
    // Tapping a running row does nothing.
    screen().didSelectRowAtIndexPath(*screen().tableView(), {DlMan::kTransfersSection, 0});
    ASSERT_EQ(records().size(), 1u);
    ASSERT_TRUE(runUntilEnded(0));
    EXPECT_EQ(name(0), kFailed);
    EXPECT_NE(progressText(0), "") << "the progress text keeps its last value";

    server.cutAt = -1;
    screen().didSelectRowAtIndexPath(*screen().tableView(), {DlMan::kTransfersSection, 0});
    EXPECT_TRUE(records().empty()) << "a retry removes the old row at once";
    // The retry goes through the probe again, so the list is empty until the answer brings the new
    // row at index 0.
    ASSERT_TRUE(core::RunLoop::main().runUntil([] { return !records().empty(); }, kBound));
    ASSERT_TRUE(runUntilEnded(0));
    // Range positions count from 0, so with 1000000 bytes held (0 to 999999) the next one needed
    // is 1000000.
    EXPECT_EQ(server.lastRange(), "bytes=1000000-");
    EXPECT_EQ(name(0), "file.bin");
    EXPECT_TRUE(readFile(documents() / "file.bin") == server.content()) << "the resumed file is not the served one";

    // A finished row ignores taps too.
    screen().didSelectRowAtIndexPath(*screen().tableView(), {DlMan::kTransfersSection, 0});
    EXPECT_EQ(records().size(), 1u);
    EXPECT_EQ(name(0), "file.bin");
}

TEST_F(DlManFaultyTest, MoreThanFiveMebibytesShortFailsTheRowAndKeepsTheFileListed) {
    // Five mebibytes are 5 * 1048576 = 5242880 bytes; the body falls one byte more than that short
    // of the announced length, so it counts as a failure.
    server.announcedLength = std::int64_t(FaultyMediaServer::kLength) + 5'242'881;
    ASSERT_TRUE(addAndRunUntilRow(server.url()));
    ASSERT_TRUE(runUntilEnded(0));
    ASSERT_TRUE(records()[0].request->error());
    EXPECT_EQ(records()[0].request->error()->code(), 2);
    EXPECT_EQ(records()[0].request->error()->description, "The request timed out");
    EXPECT_EQ(name(0), kFailed);
    // Although the row failed, the short file has been moved to its final name and marked, which
    // is why it is listed.
    EXPECT_TRUE(excludedFromBackup(documents() / "file.bin"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"file.bin"}));

    // The short file holds the name: the retry takes the next one and starts from the beginning.
    server.announcedLength = std::int64_t(FaultyMediaServer::kLength) + 5'242'880;  // exactly the rule: not short
    screen().didSelectRowAtIndexPath(*screen().tableView(), {DlMan::kTransfersSection, 0});
    ASSERT_TRUE(core::RunLoop::main().runUntil([] { return !records().empty(); }, kBound));
    ASSERT_TRUE(runUntilEnded(0));
    EXPECT_FALSE(records()[0].request->error());
    EXPECT_EQ(name(0), "file_.bin");
    // An empty range means the whole file was asked for: the earlier data left the temporary file
    // when it moved to file.bin.
    EXPECT_EQ(server.lastRange(), "");
}

TEST_F(DlManFaultyTest, NoLengthMeansMinusOneInTheTemporaryNameAndNeverShort) {
    server.unsized = true;
    ASSERT_TRUE(addAndRunUntilRow(server.url()));
    EXPECT_EQ(fs::path(records()[0].request->temporaryFileDownloadPath()).filename().string(), "01-1_file.bin");
    ASSERT_TRUE(runUntilEnded(0));
    // Without an announced length there is no shortfall to measure, so the end of the body counts
    // as success.
    EXPECT_FALSE(records()[0].request->error());
    EXPECT_EQ(name(0), "file.bin");
}

TEST_F(DlManFaultyTest, DeletingARunningRowRemovesItsPartialDataSoTheLinkStartsAgainFromZero) {
    server.stallAt = 200000;
    ASSERT_TRUE(addAndRunUntilRow(server.url()));
    // A copy of the shared pointer keeps the request readable once its row is gone.
    const auto request = records()[0].request;
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return records()[0].progress->progress() > 0; }, kBound));
    screen().commitEditingStyle(*screen().tableView(), ui::TableViewCellEditingStyle::Delete,
                                {DlMan::kTransfersSection, 0});
    EXPECT_TRUE(records().empty());
    // Its cancellation reaches the failure callback later and changes no row.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return request->isFinished(); }, kBound));
    EXPECT_TRUE(request->isCancelled());
    EXPECT_FALSE(fs::exists(request->temporaryFileDownloadPath()));

    server.stallAt = -1;
    ASSERT_TRUE(addAndRunUntilRow(server.url()));
    ASSERT_TRUE(runUntilEnded(0));
    // The same link gets the same temporary name, so leftover data would have produced a range
    // here; an empty one shows a start from zero.
    EXPECT_EQ(server.lastRange(), "");
}

TEST_F(DlManFaultyTest, TheEndOfTheBackgroundAllowanceLeavesTheRowAsItWasAndATapResumes) {
    server.stallAt = 300000;
    ASSERT_TRUE(addAndRunUntilRow(server.url()));
    // Progress is a float fraction, so multiplying back may land slightly under 300000; one byte
    // of slack absorbs that. The range checked below depends on the full 300000 bytes having
    // arrived before the expiry.
    ASSERT_TRUE(core::RunLoop::main().runUntil(
        [&] { return double(records()[0].progress->progress()) * double(FaultyMediaServer::kLength) >= 299999; },
        kBound));
    // Ends the request by cancellation rather than failure, so the row keeps its name instead of
    // the retry text, yet a tap still restarts it from the data it holds.
    core::BackgroundTasks::expireAll();
    ASSERT_TRUE(runUntilEnded(0));
    EXPECT_TRUE(records()[0].request->isCancelled());
    EXPECT_EQ(name(0), "file.bin") << "a cancelled row keeps its name";

    server.stallAt = -1;
    screen().didSelectRowAtIndexPath(*screen().tableView(), {DlMan::kTransfersSection, 0});
    ASSERT_TRUE(core::RunLoop::main().runUntil([] { return !records().empty(); }, kBound));
    ASSERT_TRUE(runUntilEnded(0));
    EXPECT_EQ(server.lastRange(), "bytes=300000-");
    EXPECT_TRUE(readFile(documents() / "file.bin") == server.content());
}

}  // namespace
