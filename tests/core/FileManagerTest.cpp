/*
 * Runs FileManager against real files and links in a temporary folder and compares its answers
 * with what std::filesystem and plain streams see on disk. The cases cover queries, moves,
 * removal, folder creation, listings and extended attributes, with most of the weight on symbolic
 * links and on refusals that must leave everything as it was. Cases that need a second file system
 * or user attributes probe for them first and skip themselves otherwise.
 */
#include "platform/core/FileManager.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;
using core::FileManager;
using Links = core::FileManager::Links;

namespace {

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next line can rely on its content. An existing file is truncated. Failure is silent, so the
// parent folder must already exist.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that cannot be opened reads as empty text, so a match with non-empty text also proves
// that the file is there.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileManagerTest : public ::testing::Test {
protected:
    // Must be declared before root, which is initialised from it. GoogleTest builds a new fixture
    // for each case, so no case sees another's files.
    TemporaryFolder folder;
    const fs::path root = folder.path();
};

}  // namespace

TEST_F(FileManagerTest, ExistsAndIsDirectoryFollowLinksUnlessAsked) {
    write(root / "file", "x");
    fs::create_directory(root / "folder");
    fs::create_directory_symlink(root / "folder", root / "to-folder");
    // The target "gone" is not created, so following this link leads nowhere.
    fs::create_symlink(root / "gone", root / "dangling");

    EXPECT_TRUE(FileManager::fileExists(root / "file"));
    EXPECT_FALSE(FileManager::isDirectory(root / "file"));
    EXPECT_TRUE(FileManager::isDirectory(root / "folder"));
    EXPECT_TRUE(FileManager::isDirectory(root / "to-folder"));
    // With DontFollow the question is about the link itself, and a link is not a directory even
    // when it leads to one.
    EXPECT_FALSE(FileManager::isDirectory(root / "to-folder", Links::DontFollow));
    EXPECT_FALSE(FileManager::fileExists(root / "dangling"));
    EXPECT_TRUE(FileManager::fileExists(root / "dangling", Links::DontFollow));
    EXPECT_FALSE(FileManager::fileExists(root / "missing"));
}

TEST_F(FileManagerTest, MoveNeverReplacesWhatIsThere) {
    write(root / "a.mp4", "new");
    write(root / "b.mp4", "old");
    // A dangling link still occupies its name. A check that follows links would take the name as
    // free, and a rename would then silently replace the link.
    fs::create_symlink(root / "nowhere", root / "dangling");
    fs::create_directories(root / "dir/sub");

    EXPECT_FALSE(FileManager::moveItem(root / "a.mp4", root / "b.mp4"));
    EXPECT_FALSE(FileManager::moveItem(root / "a.mp4", root / "dangling"));
    EXPECT_FALSE(FileManager::moveItem(root / "dir", root / "dir/sub/inside"));  // into itself
    // "dir/sub/.." is "dir" itself, so this is another move of a folder into itself. The text of
    // the two paths does not show it: the target does not begin with "dir/sub/..", so they have to
    // be resolved before they are compared.
    EXPECT_FALSE(FileManager::moveItem(root / "dir/sub/..", root / "dir/sub/parent"));
    EXPECT_FALSE(FileManager::moveItem(root / "missing", root / "c.mp4"));
    // After five refusals both the sources and the occupied targets must be untouched.
    EXPECT_EQ(read(root / "a.mp4"), "new");
    EXPECT_EQ(read(root / "b.mp4"), "old");
    EXPECT_TRUE(fs::is_symlink(root / "dangling"));
    EXPECT_TRUE(fs::is_directory(root / "dir/sub"));

    EXPECT_TRUE(FileManager::moveItem(root / "a.mp4", root / "dir/sub/a.mp4"));
    EXPECT_FALSE(fs::exists(root / "a.mp4"));
    EXPECT_EQ(read(root / "dir/sub/a.mp4"), "new");
    // The folder takes along the file moved into it above, which is why it is then found under
    // "renamed/sub".
    EXPECT_TRUE(FileManager::moveItem(root / "dir", root / "renamed"));
    EXPECT_EQ(read(root / "renamed/sub/a.mp4"), "new");
}

// /dev/shm is a file system of its own on Linux machines, so a move there cannot be a rename.
TEST_F(FileManagerTest, MoveAcrossFileSystemsCopiesThenRemoves) {
    // Different st_dev numbers mean different file systems. If they are equal, a move could be a
    // plain rename and the copying path would go untested, so the case is skipped.
    struct stat here, there;
    if (::stat(root.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    TemporaryFolder elsewhere("tovix-fm", "/dev/shm");
    const fs::path other = elsewhere.path();

    fs::create_directories(root / "tree/sub");
    write(root / "tree/sub/clip.mp4", std::string(200000, 'v'));
    // Owner-only permissions differ from what a newly created file usually gets, so the check
    // below shows that the mode was carried over and not left to the default.
    fs::permissions(root / "tree/sub/clip.mp4", fs::perms::owner_read | fs::perms::owner_write);
    // The target is relative. The link has to be recreated with the same text, not replaced by the
    // file it leads to, so that it works inside the moved tree.
    fs::create_symlink("sub/clip.mp4", root / "tree/link");
    // The source file system may not take user attributes. The result is kept so that the
    // attribute is only expected at the destination if it was set here.
    const bool attributes = FileManager::setExtendedAttribute(root / "tree/sub/clip.mp4", "com.apple.MobileBackup", {1});
    write(other / "taken", "keep");

    // The rule against replacing holds on the copying path too, and a refused move must not remove
    // the source.
    EXPECT_FALSE(FileManager::moveItem(root / "tree", other / "taken"));
    EXPECT_EQ(read(other / "taken"), "keep");
    EXPECT_TRUE(fs::exists(root / "tree/sub/clip.mp4"));

    ASSERT_TRUE(FileManager::moveItem(root / "tree", other / "tree"));
    EXPECT_FALSE(fs::exists(root / "tree"));
    EXPECT_EQ(read(other / "tree/sub/clip.mp4"), std::string(200000, 'v'));
    EXPECT_EQ(fs::status(other / "tree/sub/clip.mp4").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::read_symlink(other / "tree/link"), "sub/clip.mp4");
    if (attributes) {
        EXPECT_EQ(FileManager::extendedAttribute(other / "tree/sub/clip.mp4", "com.apple.MobileBackup"),
                  std::vector<std::uint8_t>{1});
    }
}

// Two links lead to "outside", one deep within the removed tree and one removed directly. In both
// cases only the link may go, which the surviving "precious" file proves.
TEST_F(FileManagerTest, RemoveTakesEverythingInsideButNeverFollowsALink) {
    fs::create_directories(root / "outside");
    write(root / "outside/precious", "x");
    fs::create_directories(root / "victim/deep/er");
    write(root / "victim/deep/er/file", "y");
    fs::create_directory_symlink(root / "outside", root / "victim/deep/link-out");
    fs::create_directory_symlink(root / "outside", root / "top-link");

    EXPECT_TRUE(FileManager::removeItem(root / "victim/"));
    // symlink_status looks at the name itself. Plain exists would follow a link, and could report
    // a leftover one as absent if its target were missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "victim")));
    EXPECT_TRUE(FileManager::removeItem(root / "top-link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "top-link")));
    EXPECT_EQ(read(root / "outside/precious"), "x");

    EXPECT_FALSE(FileManager::removeItem(root / "missing"));
    // Removing through ".." would empty the folder above; it is refused.
    EXPECT_FALSE(FileManager::removeItem(root / "outside/.."));
    EXPECT_TRUE(fs::exists(root / "outside/precious"));
}

TEST_F(FileManagerTest, CreateDirectoryMakesIntermediates) {
    EXPECT_TRUE(FileManager::createDirectory(root / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
    EXPECT_TRUE(FileManager::createDirectory(root / "a/b"));  // already there
    write(root / "file", "x");
    // A regular file stands where a parent folder is needed, so the path cannot be made.
    EXPECT_FALSE(FileManager::createDirectory(root / "file/sub"));
}

TEST_F(FileManagerTest, ListingLeavesOutDanglingLinks) {
    write(root / "b.mp4", "x");
    write(root / ".hidden", "x");
    write(root / "-notes.txt", "x");
    fs::create_directory(root / "Apple");
    fs::create_symlink(root / "b.mp4", root / "link.mp4");
    fs::create_symlink(root / "gone", root / "dangling");

    // The expected order is by byte value: "-" (45), "." (46), "A" (65), then lower-case letters.
    // Hidden files and links with a live target are listed.
    EXPECT_EQ(FileManager::contentsOfDirectory(root),
              (std::vector<std::string>{"-notes.txt", ".hidden", "Apple", "b.mp4", "link.mp4"}));
    EXPECT_EQ(FileManager::contentsOfDirectory(root / "missing"), std::nullopt);
    // A path that is not a folder gives nullopt, which keeps failure apart from an empty folder.
    EXPECT_EQ(FileManager::contentsOfDirectory(root / "b.mp4"), std::nullopt);
}

TEST_F(FileManagerTest, EntriesCarryTheirKindAndSizeAsLinksLeadAndLeaveOutDanglingOnes) {
    write(root / "b.mp4", "xyz");
    fs::create_directory(root / "Apple");
    fs::create_symlink(root / "b.mp4", root / "link.mp4");
    fs::create_directory_symlink(root / "Apple", root / "to-apple");
    fs::create_symlink(root / "gone", root / "dangling");

    auto entries = FileManager::entriesOfDirectory(root);
    ASSERT_TRUE(entries);
    // Sorted here so that the comparison does not depend on the order in which entries are
    // returned.
    std::sort(entries->begin(), entries->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::vector<std::string> described;
    // Folders are described by a slash without their size, since that number varies between file
    // systems. "link.mp4 3" shows the size of the three-byte target, not of the link.
    for (const auto& entry : *entries)
        described.push_back(entry.name + (entry.isDirectory ? "/" : " " + std::to_string(entry.size)));
    EXPECT_EQ(described, (std::vector<std::string>{"Apple/", "b.mp4 3", "link.mp4 3", "to-apple/"}));
    EXPECT_EQ(FileManager::entriesOfDirectory(root / "missing"), std::nullopt);
    EXPECT_EQ(FileManager::entriesOfDirectory(root / "b.mp4"), std::nullopt);
}

TEST_F(FileManagerTest, DeepWalkPutsEachFolderBeforeItsContentAndDoesNotEnterLinks) {
    fs::create_directories(root / "b/c");
    write(root / "a.txt", "x");
    write(root / "b/x", "x");
    write(root / "b/c/d", "x");
    fs::create_directory_symlink(root / "b", root / "link");

    // Names are sorted within each folder and a folder's content follows it at once, so "b/c/d"
    // comes before "b/x". "link" is listed, but there is no "link/c". Paths are relative to the
    // starting folder, hence plain "d" below.
    EXPECT_EQ(FileManager::subpaths(root), (std::vector<std::string>{"a.txt", "b", "b/c", "b/c/d", "b/x", "link"}));
    EXPECT_EQ(FileManager::subpaths(root / "b/c"), (std::vector<std::string>{"d"}));
    EXPECT_EQ(FileManager::subpaths(root / "missing"), std::nullopt);
}

TEST_F(FileManagerTest, FileSizeFollowsLinks) {
    write(root / "clip.3GP", std::string(1572864, 'x'));
    fs::create_symlink(root / "clip.3GP", root / "link");
    EXPECT_EQ(FileManager::fileSize(root / "clip.3GP"), 1572864u);
    // The link's own size would be the length of its target path, so this number can only come
    // from the file behind it.
    EXPECT_EQ(FileManager::fileSize(root / "link"), 1572864u);
    EXPECT_EQ(FileManager::fileSize(root / "missing"), std::nullopt);
}

TEST_F(FileManagerTest, ExtendedAttributeRoundTrip) {
    write(root / "movie.mp4", "x");
    char probe = 0;
    // Sets an attribute directly first, so that a file system without support leads to a skip and
    // not to a failure blamed on FileManager.
    if (::setxattr((root / "movie.mp4").c_str(), "user.probe", &probe, 1, 0) != 0)
        GTEST_SKIP() << root << " is on a file system without user attributes";

    ASSERT_TRUE(FileManager::setExtendedAttribute(root / "movie.mp4", "com.apple.MobileBackup", {1}));
    // Written under the bare name and read with the "user." prefix: both must reach the same
    // attribute. Linux lets ordinary programs store their own attributes under that prefix.
    EXPECT_EQ(FileManager::extendedAttribute(root / "movie.mp4", "user.com.apple.MobileBackup"),
              std::vector<std::uint8_t>{1});
    // Replaces one byte with three. The leading zero shows that the value is handled by length and
    // not as a terminated string.
    ASSERT_TRUE(FileManager::setExtendedAttribute(root / "movie.mp4", "user.com.apple.MobileBackup", {0, 255, 7}));
    EXPECT_EQ(FileManager::extendedAttribute(root / "movie.mp4", "com.apple.MobileBackup"),
              (std::vector<std::uint8_t>{0, 255, 7}));
    EXPECT_EQ(FileManager::extendedAttribute(root / "movie.mp4", "com.example.absent"), std::nullopt);
    EXPECT_FALSE(FileManager::setExtendedAttribute(root / "missing", "com.apple.MobileBackup", {1}));
}

// procfs takes no user attributes: the answer is false, not an exception.
TEST_F(FileManagerTest, ExtendedAttributeAnswersFalseWhereTheFileSystemHasNone) {
    const fs::path procFile = "/proc/self/status";
    if (!fs::exists(procFile)) GTEST_SKIP() << "no /proc";
    EXPECT_FALSE(FileManager::setExtendedAttribute(procFile, "com.apple.MobileBackup", {1}));
    EXPECT_EQ(FileManager::extendedAttribute(procFile, "com.apple.MobileBackup"), std::nullopt);
}
