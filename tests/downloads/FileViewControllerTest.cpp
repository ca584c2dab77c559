/*
 * Checks the screen that shows one item's name in a text field and renames the item when Done is
 * sent, using real files in a temporary folder. The fixture tells the shared DlMan which folder is
 * current, and open pushes a screen and lets animation and layout finish so that its field can be
 * reached. Tests change the field's text, leave by Done or by a plain pop, and then compare the
 * folder's contents and the top of the navigation stack.
 */
#include "downloads/FileViewController.h"

#include "downloads/DlMan.h"
#include "platform/core/Dictionary.h"
#include "platform/kit/TextFieldCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// Lists folders as well as files, by path relative to the given folder, so the empty "old" counts
// as an entry and a file moved into it appears as "old/a.mp4". It compares names only, not what
// the files hold.
std::set<std::string> contents(const fs::path& folder) {
    std::set<std::string> out;
    for (auto& entry : fs::recursive_directory_iterator(folder)) out.insert(fs::relative(entry.path(), folder).string());
    return out;
}

// The downloads screen's current folder "shows" holds a.mp4, b.mp4 and a folder "old"; the screen is pushed on
// a navigation controller as the downloads screen pushes it.
class FileName : public ::testing::Test {
protected:
    // The extra level around "shows" lets a test see an item that has left the current folder,
    // since it would still land inside this temporary one.
    TemporaryFolder outer{"file-name"};
    fs::path folder = outer / "shows";
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::NavigationController> navigation = std::make_shared<ui::NavigationController>(root);
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    std::unique_ptr<ui::TestDriver> driver;

    void SetUp() override {
        FreshProcess::useManualClock();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::TestDriver>(window, 1);
        fs::create_directories(folder / "old");
        std::ofstream(folder / "a.mp4") << "A";
        std::ofstream(folder / "b.mp4") << "B";
        // The screen receives only a file name; the folder is set here, on an object shared by the
        // whole process, and so has to be set before a screen is used.
        DlMan::sharedInstance()->setSaveTo(folder.string());
    }
    void TearDown() override { driver->finishAnimations(); }

    std::shared_ptr<FileViewController> open(const std::string& file) {
        auto screen = FileViewController::create(ui::TableViewStyle::Grouped, file);
        navigation->pushViewController(screen, true);
        driver->finishAnimations();
        ui::View::flushPendingLayouts();
        return screen;
    }
    // Answers null when the first row has no cell or has one of another kind, because the dynamic
    // cast passes null on.
    static std::shared_ptr<ui::TextField> field(FileViewController& screen) {
        auto cell = std::dynamic_pointer_cast<kit::TextFieldCell>(screen.tableView()->cellForRowAtIndexPath({0, 0}));
        return cell ? cell->textField() : nullptr;
    }
};

}  // namespace

TEST_F(FileName, ShowsTheNameInOneFieldWithDoneInTheBackButtonsPlace) {
    auto screen = open("a.mp4");
    EXPECT_EQ(screen->file(), "a.mp4");
    ASSERT_EQ(screen->fileAttributes().size(), 1u);
    EXPECT_EQ(screen->fileAttributes()[0]["desc"].text(), "File Name");
    EXPECT_EQ(screen->fileAttributes()[0]["value"].text(), "a.mp4");
    // Given a path with a folder in it, the screen shows only the last part. No such file exists
    // here, so building the attributes must not depend on one.
    EXPECT_EQ(FileViewController::create(ui::TableViewStyle::Grouped, "sub/c.mp4")->fileAttributes()[0]["value"].text(),
              "c.mp4");
    EXPECT_EQ(screen->tableViewStyle(), ui::TableViewStyle::Grouped);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
    auto text = field(*screen);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "a.mp4");
    EXPECT_EQ(text->clearButtonMode(), ui::TextField::ViewMode::Always);
    auto left = screen->navigationItem()->leftBarButtonItem();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->systemItem(), ui::BarButtonItem::SystemItem::Done);
    EXPECT_EQ(screen->title(), "");
    // A new cell on every call, none taken from the table's pool.
    EXPECT_NE(screen->cellForRowAtIndexPath(*screen->tableView(), {0, 0}),
              screen->cellForRowAtIndexPath(*screen->tableView(), {0, 0}));
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    // Portrait was accepted above; the other three orientations are each refused.
    for (auto turned : {ui::InterfaceOrientation::LandscapeLeft, ui::InterfaceOrientation::LandscapeRight,
                        ui::InterfaceOrientation::PortraitUpsideDown}) {
        EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(turned));
    }
}

TEST_F(FileName, DoneMovesTheItemOnlyToANewFreeNameAndAlwaysReturns) {
    // The field after holds everything that must be found below "shows" once Done has run, so a
    // lost or an extra item fails the case too.
    struct Case {
        std::string file, typed;
        std::set<std::string> after;
    };
    const std::set<std::string> untouched = {"a.mp4", "b.mp4", "old"};
    const std::vector<Case> cases = {
        {"a.mp4", "a.mp4", untouched},                           // unchanged
        {"a.mp4", "c.mp4", {"c.mp4", "b.mp4", "old"}},
        {"a.mp4", "b.mp4", untouched},                           // an existing name
        {"a.mp4", "", untouched},                                // an empty name
        {"a.mp4", "old/a.mp4", {"b.mp4", "old", "old/a.mp4"}},   // into a folder that exists
        {"old", "older", {"a.mp4", "b.mp4", "older"}},           // folders take names too
        {"..", "elsewhere", untouched},                          // the parent cannot go into its own child
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " -> " + c.typed);
        // An earlier case may have renamed or moved something, so each one starts from a newly
        // built folder. The navigation controller is shared, which works because every case must
        // end back at the root.
        fs::remove_all(folder);
        fs::create_directories(folder / "old");
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the screen opens.
        std::ofstream(folder / "a.mp4") << "A";
        std::ofstream(folder / "b.mp4") << "B";
        auto screen = open(c.file);
        auto text = field(*screen);
        ASSERT_NE(text, nullptr);
        // No end of editing is sent after this, so Done has to pick up the text as it stands in
        // the field.
        text->setText(c.typed);
        screen->navigationItem()->leftBarButtonItem()->sendAction();
        driver->finishAnimations();
        EXPECT_EQ(contents(folder), c.after);
        // The screen closes for refused names as well, with nothing moved.
        EXPECT_EQ(navigation->topViewController(), root);
        // Counted from the outer folder, "shows" itself adds one: three untouched items give 4. An
        // item that slipped out beside "shows" would raise the count.
        EXPECT_EQ(contents(outer.path()).size(), c.after.size() + 1);
    }
}

TEST_F(FileName, LeavingWithoutDoneMovesNothing) {
    auto screen = open("a.mp4");
    field(*screen)->setText("c.mp4");
    // Pops the screen without sending the Done action, so the typed "c.mp4" must be dropped.
    navigation->popViewControllerAnimated(true);
    driver->finishAnimations();
    // The parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(contents(folder), (std::set<std::string>{"a.mp4", "b.mp4", "old"}));
}
