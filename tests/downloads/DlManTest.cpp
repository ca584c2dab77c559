/*
 * Drives the downloads screen the way a user would and checks both what it shows and what happens
 * on disk. A test first fills the documents folder, then show() puts the shared DlMan in a
 * navigation controller and a window, and tap() selects rows by file name. Because the screen is a
 * single shared object, the tests reach its state through screen() and table() and own only the
 * window and the navigation controller around it. Section 0 holds transfers, which come from
 * contentArray, and section 1 lists the current folder.
 */
#include "DownloadsTestSupport.h"

#include "downloads/BackupExclusion.h"
#include "downloads/DlMan.h"
#include "downloads/HVColoredProgressView.h"
#include "downloads/QXTableViewCell.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/DocumentPreviewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/FreshProcess.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

using namespace downloadstest;
using ui::IndexPath;

namespace {

// The downloads screen at the root of its tab's navigation controller in a phone's window, over a home
// whose documents folder the case fills first.
class DlManTest : public ::testing::Test {
protected:
    void SetUp() override { FreshProcess::useManualClock(); }
    // Animations and layouts are brought to an end while their views still have a window; only
    // then are the window and the navigation controller let go. The screen itself stays, being
    // held by its shared instance.
    void TearDown() override {
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
        window.reset();
        navigation.reset();
    }

    static fs::path documents() { return core::Sandbox::documents(); }

    // Call this after writing the files: the folder is listed when the screen appears, so a file
    // written later is missing until the next reload or appearance. Finishing animations and
    // layouts at the end lets a test look at cells at once.
    DlMan& show() {
        navigation = std::make_shared<ui::NavigationController>(DlMan::sharedInstance());
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
        return screen();
    }
    static DlMan& screen() { return *DlMan::sharedInstance(); }
    static ui::TableView& table() { return *screen().tableView(); }

    static std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (const auto& entry : screen().allFiles()) names.push_back(entry.file);
        return names;
    }
    // Rows shift whenever a file is added or removed, so tests look the row up just before using
    // it. A missing name marks the test as failed but does not stop it, and the caller goes on
    // with -1.
    static int rowOf(const std::string& name) {
        const auto& files = screen().allFiles();
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i].file == name) return int(i);
        ADD_FAILURE() << name << " is not listed";
        return -1;
    }
    // Calls the selection handler directly, so the table does not mark the row as selected by
    // itself. The row is looked up in the current listing, which may still name a file that is
    // gone from disk.
    static void tap(const std::string& name) {
        screen().didSelectRowAtIndexPath(table(), {DlMan::kListingSection, rowOf(name)});
        ui::View::finishAllAnimations();
        ui::View::flushPendingLayouts();
    }
    // Asks the data source and not a header view, so it works without layout; "none" stands for a
    // section without a title.
    static std::string header(int section) { return table().dataSource()->titleForHeaderInSection(table(), section).value_or("none"); }

    // An action sheet is expected as a direct subview of the navigation controller's view. Null
    // means that none is up, which tests also use to check that a sheet has gone.
    std::shared_ptr<ui::ActionSheet> shownSheet() const {
        for (const auto& view : navigation->view()->subviews())
            if (auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(view)) return sheet;
        return nullptr;
    }

    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

// Produces a real one-page document, filled with red, because the preview has to open it. The
// drawing context is released before the surface is finished, and finishing is what completes the
// file on disk.
void writePdf(const fs::path& path) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 200, 300);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

}  // namespace

TEST_F(DlManTest, InitSetsUpTheScreenAndTheDownloadsFolder) {
    // These files have to exist before sharedInstance() is called below, since setting up the
    // screen is what moves them into the documents folder.
    const fs::path older = core::Sandbox::caches() / "Documents";
    writeFile(older / "old.mp4", 4);
    writeFile(older / "kept" / "inner.mp3", 2);

    DlMan& dlman = *DlMan::sharedInstance();
    EXPECT_EQ(dlman.title(), "Downloads");
    EXPECT_EQ(dlman.navigationItem()->title(), "Downloads");
    const auto& edit = dlman.navigationItem()->rightBarButtonItem();
    ASSERT_EQ(edit, dlman.editButtonItem());
    EXPECT_EQ(edit->backgroundImage(ui::ControlState::Normal), ui::Image::named("button.png"));
    ui::TextAttributes attributes;
    attributes.font = ui::Font::named("HelveticaNeue", 13);
    attributes.textColor = ui::Color::blackColor();
    attributes.textShadowColor = ui::Color::clear();
    EXPECT_EQ(edit->titleTextAttributes(ui::ControlState::Normal), attributes);
    EXPECT_EQ(dlman.tabBarItem()->title(), "Transfers");
    EXPECT_EQ(dlman.tabBarItem()->image(), ui::Image::named("40-inbox.png"));
    ASSERT_TRUE(dlman.isViewLoaded());
    EXPECT_EQ(dlman.tableView()->style(), ui::TableViewStyle::Plain);
    EXPECT_EQ(dlman.tableView()->backgroundColor(), ui::Color::whiteColor());

    EXPECT_EQ(dlman.saveTo(), documents().string());
    EXPECT_EQ(DlMan::downloadsFolder(), documents().string());
    EXPECT_FALSE(fs::exists(older));
    // The moved file is not just in its new place, it is also marked to be left out of backups.
    EXPECT_TRUE(BackupExclusion::isExcluded(documents() / "old.mp4"));
    EXPECT_TRUE(fs::exists(documents() / "kept" / "inner.mp3"));
    EXPECT_TRUE(dlman.allFiles().empty()) << "listed when it comes on screen";
    EXPECT_TRUE(dlman.contentArray().empty());
    EXPECT_EQ(DlMan::timeOutError().code(), 2);
    EXPECT_EQ(DlMan::timeOutError().description, "The request timed out");
    EXPECT_EQ(DlMan::sharedInstance().get(), &dlman) << "one instance";
}

TEST_F(DlManTest, ListsTheFolderEntersFoldersAndComesBack) {
    // 1572864 bytes are 1.5 times 1048576, which the cell shows as "1.50 Mb".
    writeFile(documents() / "b.txt", 1572864);
    writeFile(documents() / "clips" / "a.mp4");
    writeFile(documents() / "clips" / "-notes.txt");
    show();
    EXPECT_EQ(table().numberOfSections(), 2);
    EXPECT_EQ(header(0), "Transfers");
    EXPECT_EQ(header(1), "~/Documents");
    EXPECT_EQ(listed(), (std::vector<std::string>{"b.txt", "clips"})) << "no parent entry at the downloads folder";
    auto cell = std::dynamic_pointer_cast<QXTableViewCell>(table().cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
    EXPECT_EQ(cell->detailTextLabel()->text(), "1.50 Mb");
    EXPECT_EQ(cell->imageView()->image(), ui::Image::named("txt.png"));

    tap("clips");
    EXPECT_EQ(screen().saveTo(), (documents() / "clips").string());
    EXPECT_EQ(header(1), "~/clips");
    // The parent entry is sorted in with the others by character code: "-" comes before ".", so
    // "-notes.txt" precedes ".." and the parent entry is not always row 0.
    EXPECT_EQ(listed(), (std::vector<std::string>{"-notes.txt", "..", "a.mp4"}));
    // "clips" was row 1 of the listing it was tapped in; in the new listing that row belongs to
    // the parent entry.
    EXPECT_EQ(screen().selectedRow(), 1);

    // A file appearing meanwhile is listed when the screen comes back into view.
    writeFile(documents() / "clips" / "c.mp4");
    // Covering the screen and uncovering it again makes it appear anew, which is what triggers the
    // fresh listing.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(listed().back(), "c.mp4");

    tap("..");
    EXPECT_EQ(screen().saveTo(), documents().string());
    EXPECT_EQ(listed(), (std::vector<std::string>{"b.txt", "clips"}));

    // A folder removed between listing and tap is entered all the same and lists its parent entry alone.
    fs::remove_all(documents() / "clips");
    // The name is still found because the listing on screen dates from before the removal.
    tap("clips");
    EXPECT_EQ(listed(), (std::vector<std::string>{".."}));
}

// The current folder's own name blocks the way up, although this one lies directly below the
// documents folder and ".." is listed in it.
TEST_F(DlManTest, TheParentEntryDoesNothingInsideAFolderNamedTovix) {
    writeFile(documents() / "Tovix" / "in.mp4");
    show();
    tap("Tovix");
    const std::string inside = (documents() / "Tovix").string();
    ASSERT_EQ(screen().saveTo(), inside);
    // tap() bypasses the table's own selection, so the row is selected by hand here; otherwise
    // there would be no selection whose survival could be checked.
    table().selectRowAtIndexPath({1, rowOf("..")}, false);
    tap("..");
    EXPECT_EQ(screen().saveTo(), inside);
    EXPECT_TRUE(table().indexPathForSelectedRow()) << "no reload: the tapped row stays selected";
    // Called without a tap, leaveDir() refuses as well, so the rule does not depend on the row
    // handler.
    screen().leaveDir();
    EXPECT_EQ(screen().saveTo(), inside);
}

TEST_F(DlManTest, DeletesRowsAndWhatTheyName) {
    writeFile(documents() / "box" / "inner" / "deep.mp4");
    writeFile(documents() / "box" / "gone.mp4");
    writeFile(documents() / "box" / "kept.mp4");
    show();
    tap("box");
    auto& dlman = screen();
    EXPECT_EQ(dlman.editingStyleForRowAtIndexPath(table(), {1, rowOf("..")}), ui::TableViewCellEditingStyle::None);
    EXPECT_EQ(dlman.editingStyleForRowAtIndexPath(table(), {1, rowOf("inner")}), ui::TableViewCellEditingStyle::Delete);
    // The transfers section answers Delete for its rows without looking them up: there are no
    // transfers here.
    EXPECT_EQ(dlman.editingStyleForRowAtIndexPath(table(), {0, 0}), ui::TableViewCellEditingStyle::Delete);

    dlman.commitEditingStyle(table(), ui::TableViewCellEditingStyle::Delete, {1, rowOf("inner")});
    EXPECT_FALSE(fs::exists(documents() / "box" / "inner")) << "with everything inside it";
    // Removing the file behind the screen's back leaves a row with nothing on disk, and the commit
    // must still drop that row.
    fs::remove(documents() / "box" / "gone.mp4");
    dlman.commitEditingStyle(table(), ui::TableViewCellEditingStyle::Delete, {1, rowOf("gone.mp4")});
    EXPECT_EQ(listed(), (std::vector<std::string>{"..", "kept.mp4"})) << "an item already gone still loses its row";
    EXPECT_EQ(table().numberOfRowsInSection(1), 2);
    // Committing directly skips the editing style, which would have offered no deletion, so this
    // checks the commit's own guard for the parent entry.
    dlman.commitEditingStyle(table(), ui::TableViewCellEditingStyle::Delete, {1, rowOf("..")});
    EXPECT_EQ(listed().size(), 2u) << "the parent entry cannot be deleted";
    EXPECT_TRUE(fs::exists(documents() / "box" / "kept.mp4"));

    // Through the table: the edit button, the row's editing control, then its Delete button.
    dlman.editButtonItem()->sendAction();
    EXPECT_TRUE(table().isEditing());
    ui::View::flushPendingLayouts();
    auto cell = table().cellForRowAtIndexPath({1, rowOf("kept.mp4")});
    ASSERT_TRUE(cell && cell->editingControl());
    EXPECT_FALSE(table().cellForRowAtIndexPath({1, rowOf("..")})->editingControl());
    // Deleting takes two touches: this one brings up the confirmation button, and only that
    // button's action removes the file.
    cell->editingControl()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(cell->deleteConfirmationButton());
    cell->deleteConfirmationButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(fs::exists(documents() / "box" / "kept.mp4"));
    EXPECT_EQ(listed(), (std::vector<std::string>{".."}));
}

TEST_F(DlManTest, TheTitleAndTheBarAreDecoratedOnce) {
    show();
    const auto title = std::dynamic_pointer_cast<ui::Label>(screen().navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->tag(), 77777);
    EXPECT_EQ(title->text(), "    DL");
    EXPECT_EQ(title->font(), ui::Font::named("HelveticaNeue", 26));
    const auto& bar = navigation->navigationBar();
    EXPECT_EQ(title->frame().height(), bar->frame().height());
    EXPECT_EQ(bar->backgroundView()->image(), ui::Image::named("navbar_background.png"));
    // Taken before the screen appears a second time, so that a strip added on each appearance
    // would show as a higher count.
    const auto strips = bar->backgroundView()->subviews().size();
    EXPECT_EQ(strips, 1u);

    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigation->popViewControllerAnimated(false);
    // The same label object is expected, not an equal one built again.
    EXPECT_EQ(screen().navigationItem()->titleView(), title) << "kept";
    EXPECT_EQ(bar->backgroundView()->subviews().size(), strips);
}

TEST_F(DlManTest, TappingAFileOffersWhatSuitsIt) {
    // The upper-case extension still has to be recognised as an archive, so the sheet offers
    // "Unzip" and none of the media actions.
    writeFile(documents() / "pack.ZIP");
    writeFile(documents() / "song.mp3");
    // The name ends in ".txt" but has ".PDF" inside it, and tapping it must open the PDF preview
    // without an action sheet.
    writePdf(documents() / "Report.PDF.txt");
    show();

    struct Case {
        const char* file;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"pack.ZIP", {"Unzip", "Cancel"}},
        {"song.mp3", {"Play on iPhone", "Save to Photo Library", "Rename", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tap(c.file);
        auto sheet = shownSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), "Options");
        EXPECT_EQ(sheet->actionSheetStyle(), ui::ActionSheet::Style::BlackTranslucent);
        EXPECT_EQ(std::dynamic_pointer_cast<DlMan>(sheet->delegate()), DlMan::sharedInstance());
        std::vector<std::string> buttons;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) buttons.push_back(sheet->buttonTitleAtIndex(i));
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(screen().selectedEntry()->file, c.file);
        // The sheet has to be gone before the next round, or shownSheet() could return this one
        // for the next file. Cancelling leaves the screen where it was.
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        ui::View::finishAllAnimations();
        EXPECT_FALSE(shownSheet());
    }

    tap("Report.PDF.txt");
    const auto presented = std::dynamic_pointer_cast<ui::NavigationController>(screen().presentedViewController());
    ASSERT_TRUE(presented);
    const auto preview = std::dynamic_pointer_cast<media::DocumentPreviewController>(presented->topViewController());
    ASSERT_TRUE(preview);
    // Asking for the view makes the controller load it before its kind is read.
    preview->view();
    EXPECT_EQ(preview->kind(), media::DocumentPreviewController::Kind::Pdf);
    EXPECT_FALSE(shownSheet());
    preview->doneItem()->sendAction();
    ui::View::finishAllAnimations();
    EXPECT_FALSE(screen().presentedViewController());
}

TEST_F(DlManTest, TheTappedFileIsFoundAgainByNameAfterARebuild) {
    writeFile(documents() / "song.mp3");
    show();
    tap("song.mp3");
    // Index 0 is the first button and not Cancel, so the choice is made and the tapped file stays
    // selected.
    shownSheet()->dismissWithClickedButtonIndex(0, false);
    ASSERT_EQ(screen().selectedRow(), 0);
    // "a-new.mp3" sorts before "song.mp3" and pushes it from row 0 to row 1. A selection kept only
    // as a row number would now point at the new file.
    writeFile(documents() / "a-new.mp3");  // a download finishing lists a file before it
    screen().reloadMyData();
    ASSERT_TRUE(screen().selectedEntry());
    EXPECT_EQ(screen().selectedEntry()->file, "song.mp3");
    EXPECT_EQ(screen().selectedRow(), 1);
    fs::remove(documents() / "song.mp3");
    // With the name no longer in the listing, the selection must become empty and not fall back to
    // the row it had, which no longer belongs to that file.
    screen().reloadMyData();
    EXPECT_FALSE(screen().selectedEntry()) << "gone: no action may hit another file";
}

TEST_F(DlManTest, TransferRowsShowTheirRecordsInCellsOfTheirOwn) {
    writeFile(documents() / "a.mp4");
    show();
    auto& dlman = screen();
    // The records are put straight into the array, with a null first field, so the rows can be
    // checked without a running download. The table does not learn of this by itself and needs the
    // reload below.
    for (const char* name : {"one.mp4", "two.mp4"}) {
        auto progress = HVColoredProgressView::create(ui::Rect());
        progress->setName(name);
        dlman.contentArray().push_back({nullptr, progress});
    }
    table().reloadData();
    ui::View::flushPendingLayouts();
    ASSERT_EQ(table().numberOfRowsInSection(0), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<QXTableViewCell>(table().cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        // The row number is part of the identifier, "Cell0-0" and "Cell0-1", so one transfer's
        // cell is not reused for another and its progress view stays in place.
        EXPECT_EQ(cell->reuseIdentifier(), "Cell0-" + std::to_string(row));
        EXPECT_TRUE(cell->isDownload());
        const auto& record = dlman.contentArray()[std::size_t(row)];
        EXPECT_EQ(cell->myProgressView(), record.progress);
        // The record's own progress view sits in the cell, not a copy, so whatever updates the
        // record is seen in the row. Its name label is placed beside it in the content view, not
        // inside it.
        EXPECT_EQ(record.progress->superview(), cell->contentView());
        EXPECT_EQ(record.progress->nameLabel()->superview(), cell->contentView());
        EXPECT_EQ(cell->accessoryType(), ui::TableViewCell::AccessoryType::None);
        EXPECT_EQ(table().rectForRowAtIndexPath({0, row}).height(), 44);
    }
    auto listing = std::dynamic_pointer_cast<QXTableViewCell>(table().cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(listing);
    EXPECT_FALSE(listing->isDownload());
    // A listing cell must carry none of the subviews with these tags, so nothing of a transfer row
    // shows up among the files.
    for (int tag : {11, 22, 33}) EXPECT_FALSE(listing->contentView()->viewWithTag(tag));
    // Rotation: every orientation.
    EXPECT_TRUE(dlman.shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
}
