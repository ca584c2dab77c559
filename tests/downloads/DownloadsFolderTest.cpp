/*
 * Checks how the folder for downloads is chosen at launch, on real files. `choose` takes a set of
 * paths: if the system application exists it returns the system folder and gives no path to store;
 * otherwise it moves the entries of the older location into the documents folder, marks them as
 * excluded from backup and returns the documents folder. A move that fails stops the rest, and the
 * next call takes it up again. Each test builds its own `Places` tree, so no files pass between
 * them.
 */
#include "DownloadsTestSupport.h"

#include "downloads/BackupExclusion.h"
#include "downloads/DownloadsFolder.h"
#include "platform/core/Url.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace downloadstest;

namespace {

// A home of its own: the documents folder, the older location, and where the system-application check
// looks.
struct Places {
    // Stays first: the paths in `locations` are built from it.
    TemporaryFolder root;
    DownloadsFolder::Locations locations{(root / "Applications/Tovix.app").string(),
                                         (root / "var/mobile/Media/Downloads/Tovix").string(),
                                         (root / "Documents").string(), (root / "Library/Caches/Documents").string()};
    fs::path documents() const { return locations.documents; }
    fs::path older() const { return locations.olderLocation; }
    // Just the documents folder exists at first; a test creates the other places it needs.
    Places() { fs::create_directories(documents()); }
};

}  // namespace

TEST(DownloadsFolder, MovesTheOlderLocationIntoTheDocumentsFolderAndMarksWhatItMoved) {
    Places places;
    writeFile(places.older() / "a.mp4", 5);
    writeFile(places.older() / "clips" / "b.mp4", 6);
    writeFile(places.older() / "clips" / "deeper" / "c.mp4", 7);

    const auto choice = DownloadsFolder::choose(places.locations);
    EXPECT_EQ(choice.saveTo, places.locations.documents);
    EXPECT_EQ(choice.stored, places.locations.documents);
    EXPECT_FALSE(fs::exists(places.older())) << "emptied, then removed";
    EXPECT_EQ(readFile(places.documents() / "a.mp4"), "xxxxx");
    EXPECT_EQ(readFile(places.documents() / "clips" / "deeper" / "c.mp4"), "xxxxxxx");
    EXPECT_TRUE(BackupExclusion::isExcluded(places.documents() / "a.mp4"));
    // For a moved folder the mark is checked on the folder itself, not on the files inside it.
    EXPECT_TRUE(BackupExclusion::isExcluded(places.documents() / "clips"));
}

TEST(DownloadsFolder, ANameClashStopsTheMoveAndKeepsTheOlderLocationAtEveryLaunch) {
    Places places;
    // Each file has its own length, so the contents tell which copy survived. Entries go in name
    // order: a.mp4 moves, b.mp4 fails, c.mp4 is left untouched.
    writeFile(places.older() / "a.mp4", 1);
    writeFile(places.older() / "b.mp4", 2);  // clashes
    writeFile(places.older() / "c.mp4", 3);
    writeFile(places.documents() / "b.mp4", 9);

    // The second round starts without a.mp4 in the older location, meets the same clash at once
    // and must leave the same state.
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        EXPECT_EQ(DownloadsFolder::choose(places.locations).saveTo, places.locations.documents);
        EXPECT_TRUE(fs::exists(places.older()));
        EXPECT_TRUE(fs::exists(places.older() / "b.mp4"));
        EXPECT_TRUE(fs::exists(places.older() / "c.mp4")) << "not tried after the failed move";
        EXPECT_FALSE(fs::exists(places.documents() / "c.mp4"));
        EXPECT_EQ(readFile(places.documents() / "b.mp4"), std::string(9, 'x')) << "never replaced";
        // The target of the failed move is marked all the same.
        EXPECT_TRUE(BackupExclusion::isExcluded(places.documents() / "b.mp4"));
    }
    EXPECT_TRUE(BackupExclusion::isExcluded(places.documents() / "a.mp4"));

    // Once the clash is gone, the next launch finishes the move.
    fs::remove(places.documents() / "b.mp4");
    DownloadsFolder::choose(places.locations);
    EXPECT_FALSE(fs::exists(places.older()));
    EXPECT_EQ(readFile(places.documents() / "c.mp4"), "xxx");
}

TEST(DownloadsFolder, AnEmptyOlderLocationIsRemovedAndAMissingOneIsNoMatter) {
    Places places;
    fs::create_directories(places.older());
    DownloadsFolder::choose(places.locations);
    EXPECT_FALSE(fs::exists(places.older()));
    EXPECT_TRUE(fs::is_empty(places.documents()));
    // By now the older location is missing, which is the second case.
    EXPECT_EQ(DownloadsFolder::choose(places.locations).saveTo, places.locations.documents);
}

TEST(DownloadsFolder, TheSystemApplicationInstallationStoresNothingAndMigratesNothing) {
    Places places;
    // One byte at this path is enough: its existence, not its content, selects the system
    // installation.
    writeFile(places.locations.systemApplication);
    writeFile(places.older() / "a.mp4");
    const auto choice = DownloadsFolder::choose(places.locations);
    EXPECT_EQ(choice.saveTo, places.locations.systemDownloads);
    EXPECT_EQ(choice.stored, std::nullopt);
    EXPECT_TRUE(fs::is_directory(places.locations.systemDownloads)) << "made with its intermediate folders";
    EXPECT_TRUE(fs::exists(places.older() / "a.mp4"));
}

TEST(DownloadsFolder, BackupExclusionIsTheOneByteAttribute) {
    TemporaryFolder root;
    writeFile(root / "a");
    EXPECT_TRUE(BackupExclusion::addSkipBackupAttributeToItemAtURL(core::Url::fileUrl((root / "a").string())));
    EXPECT_TRUE(BackupExclusion::isExcluded(root / "a"));
    EXPECT_FALSE(BackupExclusion::addSkipBackupAttributeToItemAtURL(core::Url::fileUrl((root / "gone").string())));
    // Exclusion needs an existing file behind a file URL, so a web address fails like the missing
    // file above.
    EXPECT_FALSE(BackupExclusion::addSkipBackupAttributeToItemAtURL(*core::Url::parse("http://127.0.0.1/a")));
}
