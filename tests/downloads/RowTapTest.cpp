/*
 * Follows a tap on a row of the file listing through the pure decisions behind it. actionFor()
 * picks an action from the entry's kind and name, photoPages() turns the listing into pages for
 * the viewer, and optionsSheet() builds the sheet for the two actions that have one.
 * FolderNavigation then works out the path after entering or leaving a folder.
 */
#include "downloads/FolderNavigation.h"
#include "downloads/RowTap.h"
#include "platform/ui/ActionSheet.h"

#include <gtest/gtest.h>

using Action = RowTap::Action;

TEST(RowTap, RoutesByKindAndName) {
    struct Case {
        ListingEntry entry;
        Action action;
    };
    // The rules run in a fixed order: folder, photo ending, zip ending, preview, and the file
    // sheet for the rest. The two folder rows show that the kind outranks the name, since "x.jpg"
    // is entered and not opened as a photo.
    const Case cases[] = {
        {{"Report.PDF.txt", false, 1}, Action::Preview},   // ".pdf" anywhere, any case
        {{"book.EPUB", false, 1}, Action::Preview},
        {{"scan.JPG", false, 1}, Action::OpenPhotos},
        {{"shot.png", false, 1}, Action::OpenPhotos},
        {{"photo.jpeg", false, 1}, Action::FileSheet},     // only .png and .jpg are photos
        {{"pack.ZIP", false, 1}, Action::ZipSheet},
        {{"notes.pdf.zip", false, 1}, Action::ZipSheet},   // the zip rule comes first
        {{"cover.pdf.png", false, 1}, Action::OpenPhotos}, // and the photo rule before it
        {{"song.mp3", false, 1}, Action::FileSheet},
        {{"README", false, 1}, Action::FileSheet},
        {{"x.jpg", true, std::nullopt}, Action::EnterFolder},
        {{"..", true, std::nullopt}, Action::EnterFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.file);
        EXPECT_EQ(RowTap::actionFor(c.entry), c.action);
    }
}

TEST(RowTap, PhotoPagesCountOnlyImageNamesInListingOrder) {
    const std::vector<ListingEntry> entries{
        {"..", true, {}},          {"a.png", false, 1}, {"notes.txt", false, 1}, {"b.JPG", false, 1},
        {"clip.mp4", false, 1},    {"c.jpg", false, 1},
    };
    // The last argument is a row of the listing, the result's index a page among the images. Row 3
    // is b.JPG with only a.png before it among the images, so it is page 1.
    const auto pages = RowTap::photoPages(entries, "/d/sub", 3);
    EXPECT_EQ(pages.paths, (std::vector<std::string>{"/d/sub/a.png", "/d/sub/b.JPG", "/d/sub/c.jpg"}));
    EXPECT_EQ(pages.index, 1);
    EXPECT_EQ(RowTap::photoPages(entries, "/d/sub", 5).index, 2);

    // A folder named like an image is entered when tapped, yet counts as a page.
    const std::vector<ListingEntry> withFolder{{"a.png", false, 1}, {"x.jpg", true, {}}, {"z.png", false, 1}};
    // Row 2 is z.png. The folder at row 1 takes page 1, which pushes z.png to page 2; leaving
    // folders out of the count would give 1.
    const auto mixed = RowTap::photoPages(withFolder, "/d", 2);
    EXPECT_EQ(mixed.paths.size(), 3u);
    EXPECT_EQ(mixed.index, 2);
}

TEST(RowTap, TheOptionsSheets) {
    auto zip = RowTap::optionsSheet(Action::ZipSheet, {});
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->title(), "Options");
    EXPECT_EQ(zip->actionSheetStyle(), ui::ActionSheet::Style::BlackTranslucent);
    // -1 means that no button is marked destructive.
    EXPECT_EQ(zip->destructiveButtonIndex(), -1);
    ASSERT_EQ(zip->numberOfButtons(), 2);
    EXPECT_EQ(zip->buttonTitleAtIndex(0), "Unzip");
    EXPECT_EQ(zip->buttonTitleAtIndex(zip->cancelButtonIndex()), "Cancel");

    auto file = RowTap::optionsSheet(Action::FileSheet, {});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->title(), "Options");
    std::vector<std::string> titles;
    for (int i = 0; i < file->numberOfButtons(); ++i) titles.push_back(file->buttonTitleAtIndex(i));
    EXPECT_EQ(titles, (std::vector<std::string>{"Play on iPhone", "Save to Photo Library", "Rename", "Cancel"}));
    // Cancel comes last, after the three actions at 0 to 2.
    EXPECT_EQ(file->cancelButtonIndex(), 3);

    // A preview opens without asking, so there is no sheet and the result is null.
    EXPECT_FALSE(RowTap::optionsSheet(Action::Preview, {}));
}

TEST(FolderNavigation, EntersAndLeavesButNeverLeavesAFolderNamedTovix) {
    struct Case {
        const char* saveTo;
        const char* name;  // nullptr: leaveDir
        // nullopt means that the move is refused, as opposed to a path that stays the same.
        std::optional<std::string> after;
    };
    // Only the last component of the path is compared, whole and by case. A folder inside the
    // guarded one can therefore be left, and a longer name that merely starts the same is not
    // guarded.
    const Case cases[] = {
        {"/home/Documents", "clips", "/home/Documents/clips"},
        {"/home/Documents/clips", "..", "/home/Documents"},
        {"/home/Documents/clips", nullptr, "/home/Documents"},
        {"/var/mobile/Media/Downloads/Tovix", "..", std::nullopt},
        {"/home/Documents/Tovix", nullptr, std::nullopt},
        {"/home/Documents/tovix", nullptr, "/home/Documents"},  // case-sensitive
        {"/home/Documents/Tovix/inner", "..", "/home/Documents/Tovix"},
        {"/home/Documents/Tovix2", "..", "/home/Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.saveTo) + " " + (c.name ? c.name : "leaveDir"));
        // The ".." entry and leaveDir() are two ways to the same step up, so one table serves
        // both.
        EXPECT_EQ(c.name ? FolderNavigation::goToDir(c.saveTo, c.name) : FolderNavigation::leaveDir(c.saveTo), c.after);
    }
}
