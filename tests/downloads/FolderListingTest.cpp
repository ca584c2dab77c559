/*
 * Checks how a folder on disk becomes a sorted list of entries, when a ".." entry joins it, and
 * what becomes of links, odd names and unreadable folders. Tests build real files, pass list the
 * folder and the stored downloads folder, and compare either the names or whole entries with their
 * folder flag and size. The ordering rule is also tested alone through namesInOrder.
 */
#include "DownloadsTestSupport.h"

#include "downloads/FolderListing.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace downloadstest;

namespace {

std::vector<std::string> names(const std::vector<ListingEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.file);
    return out;
}

}  // namespace

// The parent entry is sorted by its own characters and not pinned to the top: "-" (0x2D) comes
// before "." (0x2E), so "-notes.txt" precedes "..", and the second "." puts ".." ahead of
// ".hidden".
TEST(FolderListing, SortsCaseInsensitivelyWithTheParentEntryTakingPart) {
    TemporaryFolder root;
    const fs::path folder = root / "sub";
    for (const char* name : {"b.mp4", "Apple", ".hidden", "-notes.txt"}) writeFile(folder / name, 3);
    const auto entries = FolderListing::list(folder.string(), root.path().string());
    EXPECT_EQ(names(entries), (std::vector<std::string>{"-notes.txt", "..", ".hidden", "Apple", "b.mp4"}));
    EXPECT_EQ(entries[1], (ListingEntry{"..", true, std::nullopt}));
    EXPECT_EQ(entries[4], (ListingEntry{"b.mp4", false, 3}));
}

TEST(FolderListing, NamesInOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool before;
    };
    // Names equal but for case fall back to an exact comparison, so "ABC" precedes "abc" and never
    // the reverse. A name is not before itself, as a sort's comparison requires. A prefix comes
    // first, and bytes that are not valid UTF-8 still get a fixed place, with 0xff after "Z".
    const Case cases[] = {
        {"apple", "Banana", true}, {"Banana", "apple", false}, {" x", "..", true}, {"(a)", "..", true},
        {"..", ".a", true},        {"a", "a.txt", true},        {"ABC", "abc", true},  {"abc", "ABC", false},
        {"Z", "\xff", true},       {"\xc3\x28", "\xc3", false},  {"", "a", true},    {"a", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(FolderListing::namesInOrder(c.a, c.b), c.before);
    }
}

TEST(FolderListing, TheDownloadsFolderHasNoParentEntry) {
    TemporaryFolder root;
    writeFile(root / "a.txt");
    // Both arguments are the same text, so no parent entry is added.
    EXPECT_EQ(names(FolderListing::list(root.path().string(), root.path().string())), (std::vector<std::string>{"a.txt"}));
    // The stored folder compares as text: the same folder spelt with a trailing "/" is another.
    EXPECT_EQ(names(FolderListing::list(root.path().string(), root.path().string() + "/")),
              (std::vector<std::string>{"..", "a.txt"}));
    // None stored (the system-application installation): every folder has one.
    EXPECT_EQ(names(FolderListing::list(root.path().string(), std::nullopt)), (std::vector<std::string>{"..", "a.txt"}));
}

TEST(FolderListing, ShowsWhatItCanOfAnOddFolder) {
    TemporaryFolder root;
    writeFile(root / "file.bin", 10);
    fs::create_directories(root / "inner" / "deep");
    writeFile(root / "inner" / "deep" / "never-listed.txt");
    // The link's target does not exist, and the link is missing from the expected list.
    fs::create_symlink(root / "nowhere", root / "dangling");
    fs::create_symlink(root / "inner", root / "folder-link");
    fs::create_symlink(root / "file.bin", root / "file-link");
    const std::string invalid = "bad\xff\xfe.txt";
    writeFile(root / invalid, 2);

    const auto entries = FolderListing::list(root.path().string(), root.path().string());
    // Links are shown as what they point to: "file-link" has its target's 10 bytes and
    // "folder-link" is a folder without a size. The invalid name is kept byte for byte, and
    // nothing from inside "inner" appears.
    EXPECT_EQ(entries, (std::vector<ListingEntry>{
                           {invalid, false, 2},
                           {"file-link", false, 10},
                           {"file.bin", false, 10},
                           {"folder-link", true, std::nullopt},
                           {"inner", true, std::nullopt},
                       }));

    // A folder that is gone or cannot be read lists the parent entry alone.
    EXPECT_EQ(names(FolderListing::list((root / "gone").string(), root.path().string())), (std::vector<std::string>{".."}));
    EXPECT_EQ(names(FolderListing::list((root / "file.bin").string(), root.path().string())),
              (std::vector<std::string>{".."}));
    // Root reads a folder whatever its mode, so this part would fail for it. The mode is restored
    // afterwards so that the folder can be read and cleared again.
    if (::geteuid() != 0) {
        ::chmod((root / "inner").c_str(), 0);
        EXPECT_EQ(names(FolderListing::list((root / "inner").string(), root.path().string())),
                  (std::vector<std::string>{".."}));
        ::chmod((root / "inner").c_str(), 0755);
    }
}
