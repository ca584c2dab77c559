/*
 * Works through the actions on listed files the way a user would: a row is tapped, an action sheet
 * comes up, and one of its buttons unzips, plays, renames or saves the file. `tapRow` calls the
 * table's selection method, `choose` then taps the sheet's button through the test driver, and
 * `settle` finishes animations and layout after each step. The screen works from a listing it
 * holds in memory, so files written straight to disk need `reload` before they can be tapped.
 * Results are read from disk, from that listing or from the controllers shown.
 */
#include "DownloadsTestSupport.h"

#include "downloads/DlMan.h"
#include "downloads/FileViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/DocumentPreviewController.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TestClip.h"
#include "tests/support/TestZip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace downloadstest;

namespace {

// Paths relative to `folder`, at any depth and with folders included, as a set so directory order
// does not matter.
std::set<std::string> contents(const fs::path& folder) {
    std::set<std::string> out;
    for (auto& entry : fs::recursive_directory_iterator(folder)) out.insert(fs::relative(entry.path(), folder).string());
    return out;
}

// The downloads screen at the root of its tab's navigation controller in a phone's window; the cases tap a
// listed file, then a button of the sheet that comes up, as the user does.
class FileActions : public ::testing::Test {
protected:
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::TestDriver> driver;

    void SetUp() override {
        FreshProcess::useManualClock();
        navigation = std::make_shared<ui::NavigationController>(DlMan::sharedInstance());
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::TestDriver>(window, 1);
        settle();
    }
    void TearDown() override {
        // Stops a movie a test has left playing, so playback does not run on into the teardown of
        // the window.
        if (auto player = screen().theMovieView()) player->moviePlayer()->stop();
        settle();
    }
    // Brings views to their final places; the taps aim at a button's middle, so they need it.
    void settle() {
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
    }
    static fs::path documents() { return core::Sandbox::documents(); }
    static DlMan& screen() { return *DlMan::sharedInstance(); }
    static std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (const auto& entry : screen().allFiles()) names.push_back(entry.file);
        return names;
    }
    // The position in the listing is the row number. A failed `ASSERT_NE` leaves just this
    // function, not the test that called it.
    void tapRow(const std::string& name) {
        const auto names = listed();
        const auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name << " is not listed";
        screen().didSelectRowAtIndexPath(*screen().tableView(), {DlMan::kListingSection, int(at - names.begin())});
        settle();
    }
    // Taps the row, then the button of that title in the sheet it brings up.
    void choose(const std::string& name, const std::string& title) {
        tapRow(name);
        std::shared_ptr<ui::ActionSheet> sheet;
        for (const auto& view : navigation->view()->subviews())
            if (auto s = std::dynamic_pointer_cast<ui::ActionSheet>(view)) sheet = s;
        ASSERT_NE(sheet, nullptr) << "no sheet for " << name;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) {
            // Matched by title, so the order of buttons may change; an absent title is reported as
            // a failure at the end.
            if (sheet->buttonTitleAtIndex(i) != title) continue;
            auto button = sheet->buttonAtIndex(i);
            driver->tap(button.get(), {button->bounds().midX(), button->bounds().midY()});
            settle();
            return;
        }
        ADD_FAILURE() << "no button " << title;
    }
    // An alert sits two levels down, inside a backdrop view in the window. Null means none is
    // shown, which tests also use to see that an alert has closed.
    std::shared_ptr<ui::AlertView> shownAlert() const {
        for (const auto& backdrop : window->subviews())
            for (const auto& view : backdrop->subviews())
                if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view)) return alert;
        return nullptr;
    }
    void reload() {
        screen().reloadMyData();
        settle();
    }
};

}  // namespace

TEST_F(FileActions, UnzipExtractsIntoTheCurrentFolderOverwritingAndReloadsOnlyWhenWhole) {
    writeFile(documents() / "b.txt", 3);
    // An entry name ending in a slash makes a folder. The archive's b.txt holds "new", so it must
    // replace the "xxx" written above.
    ASSERT_TRUE(TestZip::write(documents() / "pack.zip", {{"album/", ""}, {"album/a.txt", "inside"}, {"b.txt", "new"}}));
    reload();
    choose("pack.zip", "Unzip");
    EXPECT_EQ(readFile(documents() / "album" / "a.txt"), "inside");
    EXPECT_EQ(readFile(documents() / "b.txt"), "new");
    EXPECT_TRUE(fs::exists(documents() / "pack.zip"));
    EXPECT_FALSE(fs::exists(documents() / "pack"));  // no folder named after the archive
    // No `reload` here: the unzip itself must have refreshed the listing.
    EXPECT_EQ(listed(), (std::vector<std::string>{"album", "b.txt", "pack.zip"}));

    // An entry that climbs out stops the extraction: nothing lands above the folder and the listing stays.
    ASSERT_TRUE(TestZip::write(documents() / "evil.zip", {{"fine.txt", "x"}, {"../escaped.txt", "x"}}));
    reload();
    choose("evil.zip", "Unzip");
    EXPECT_FALSE(fs::exists(documents().parent_path() / "escaped.txt"));
    EXPECT_TRUE(fs::exists(documents() / "fine.txt"));  // written before the failure, it stays
    // fine.txt is on disk but missing here, which shows the listing was not read again after the
    // failure.
    EXPECT_EQ(listed(), (std::vector<std::string>{"album", "b.txt", "evil.zip", "pack.zip"}));
}

TEST_F(FileActions, PlayOnAFileInAFolderNamedLikeADocumentPreviewsIt) {
    // The folder's name contains .PDF while the file ends in .mp4. The preview is expected, so the
    // decision depends on more of the path than the file's own extension.
    fs::create_directories(documents() / "Scans.PDF files");
    ASSERT_TRUE(TestClip::make(documents() / "Scans.PDF files" / "clip.mp4", 1));
    reload();
    tapRow("Scans.PDF files");
    choose("clip.mp4", "Play on iPhone");
    const auto presented = std::dynamic_pointer_cast<ui::NavigationController>(screen().presentedViewController());
    ASSERT_NE(presented, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<media::DocumentPreviewController>(presented->topViewController()), nullptr);
    EXPECT_EQ(screen().theMovieView(), nullptr);
}

TEST_F(FileActions, PlayStartsTheFileFullScreenWithTheRateAtOne) {
    ASSERT_TRUE(TestClip::make(documents() / "clip.mp4", 5));
    reload();
    choose("clip.mp4", "Play on iPhone");
    auto player = screen().theMovieView();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(screen().presentedViewController(), player);
    ASSERT_NE(screen().mySlider(), nullptr);
    EXPECT_EQ(screen().mySlider()->tag(), 18976);
    // The label is found by its tag and cast without a check, so tag 12345 must stay on a `Label`.
    EXPECT_EQ(std::static_pointer_cast<ui::Label>(screen().mySlider()->viewWithTag(12345))->text(), "1.00x");
    // Playback starts later than the tap, so the run loop has to turn until the state changes.
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] {
        return player->moviePlayer()->playbackState() == media::MoviePlaybackState::Playing;
    }, 20));
    EXPECT_EQ(player->moviePlayer()->currentPlaybackRate(), 1.0f);
}

TEST_F(FileActions, RenameMovesToAFreeNonEmptyNameOnSaveAndReloadsEitherWay) {
    struct Case {
        std::string typed, button;
        std::set<std::string> after;
    };
    const std::vector<Case> cases = {
        {"b.mp4", "Save", {"a.mp4", "b.mp4"}},  // an existing name
        {"", "Save", {"a.mp4", "b.mp4"}},       // no text
        {"c.mp4", "Cancel", {"a.mp4", "b.mp4"}},
        {"clip", "Save", {"clip", "b.mp4"}},    // no extension is allowed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + " " + c.button);
        // `writeFile` below makes the folder again.
        fs::remove_all(documents());
        writeFile(documents() / "a.mp4");
        writeFile(documents() / "b.mp4");
        reload();
        choose("a.mp4", "Rename");
        auto alert = shownAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Rename");
        ASSERT_NE(screen().myTextField(), nullptr);
        // Typed text goes to the first responder, so without focus the field would stay empty.
        EXPECT_TRUE(screen().myTextField()->isFirstResponder());
        window->handleText(c.typed);
        writeFile(documents() / "late.txt");  // shows only if the listing is read again
        const int index = c.button == "Save" ? 1 : alert->cancelButtonIndex();
        auto button = alert->buttonAtIndex(index);
        driver->tap(button.get(), {button->bounds().midX(), button->bounds().midY()});
        settle();
        EXPECT_EQ(shownAlert(), nullptr);
        // Taken away before the disk is compared; the listing in memory still names it if it was
        // read in between.
        fs::remove(documents() / "late.txt");
        EXPECT_EQ(contents(documents()), c.after);
        const auto names = listed();
        // Save rereads the folder even when the name is empty or taken and nothing is renamed;
        // Cancel does not.
        EXPECT_EQ(std::count(names.begin(), names.end(), "late.txt"), c.button == "Save" ? 1 : 0);
    }
}

TEST_F(FileActions, SaveToPhotoLibraryTakesAVideoAndNothingElse) {
    ASSERT_TRUE(TestClip::make(documents() / "tone.mp3", 1));
    writeFile(documents() / "notes.txt", 40);
    ASSERT_TRUE(TestClip::make(documents() / "clip.mp4", 1));
    reload();
    choose("tone.mp3", "Save to Photo Library");
    choose("notes.txt", "Save to Photo Library");
    choose("clip.mp4", "Save to Photo Library");
    const fs::path album = media::PhotoLibrary::savedPhotosAlbum();
    // Saving ends later than the tap. Waiting for clip.mp4, chosen last, also gives the other two
    // time to show up had they been accepted.
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return fs::exists(album / "clip.mp4"); }, 20));
    EXPECT_EQ(contents(album), std::set<std::string>{"clip.mp4"});
    EXPECT_EQ(shownAlert(), nullptr);  // nothing is shown either way
}

TEST_F(FileActions, TheDetailButtonOpensTheFileNameScreenForItsRow) {
    writeFile(documents() / "sub" / "a.mp4");
    reload();
    tapRow("sub");
    // Taken after entering the folder, so it holds ".." as well as a.mp4; one copy serves both
    // rounds because the listing does not change.
    const auto names = listed();
    for (const std::string name : {"a.mp4", ".."}) {
        const int row = int(std::find(names.begin(), names.end(), name) - names.begin());
        screen().accessoryButtonTappedForRowWithIndexPath(*screen().tableView(), {DlMan::kListingSection, row});
        settle();
        auto top = std::dynamic_pointer_cast<FileViewController>(navigation->topViewController());
        ASSERT_NE(top, nullptr) << name;
        EXPECT_EQ(top->file(), name);
        EXPECT_EQ(top->tableViewStyle(), ui::TableViewStyle::Grouped);
        navigation->popToRootViewControllerAnimated(false);
        settle();
    }
}
