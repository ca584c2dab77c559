/*
 * Builds small archives with TestZip, extracts them into a temporary folder and checks both the
 * outcome and what is on the disk afterwards. The cases cover ordinary entries, hostile names and
 * sizes, links already in the destination, and damaged bytes. Extraction goes in archive order and
 * stops at the first bad entry, so the tests expect the entries before it to remain and those
 * after it to be absent. Damage is made by writing a sound archive, finding a marker in its raw
 * bytes and flipping one bit there.
 */
#include "platform/archive/ZipExtractor.h"

#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestZip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using archive::ZipExtractor;
using archive::ZipLimits;
using Outcome = archive::ZipExtractor::Outcome;
namespace fs = std::filesystem;

namespace {

using Entry = TestZip::Entry;

// A failed ASSERT returns from this helper alone; the calling test goes on with the failure
// recorded.
void writeZip(const fs::path& path, const std::vector<Entry>& entries) { ASSERT_TRUE(TestZip::write(path, entries)); }

// A missing file reads as an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file; the temporary stream is flushed and closed at the end of the statement.
void writeFile(const fs::path& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// Every case extracts into `dest`, beside a folder `outside` that must stay empty.
class ZipExtractorTest : public ::testing::Test {
protected:
    TemporaryFolder temporary{"zip-test"};
    // Refers into `temporary`, which must therefore be declared first.
    const fs::path& root = temporary.path();
    fs::path dest, outside, zip;

    void SetUp() override {
        dest = root / "dest";
        outside = root / "outside";
        zip = root / "in.zip";
        fs::create_directories(dest);
        fs::create_directories(outside);
    }
    // Looks for strays anywhere below the root, not just in `outside`. The archive, the two
    // folders and what lies below `dest` are allowed; the added "/" keeps a sibling such as
    // "dest2" from passing as part of `dest`. The iterator does not enter linked folders by
    // default, so a link in `dest` is not walked through.
    bool outsideUntouched() const {
        std::vector<fs::path> found;
        for (const auto& item : fs::recursive_directory_iterator(root)) {
            const fs::path p = item.path();
            if (p == zip || p == dest || p == outside || p.string().starts_with(dest.string() + "/")) continue;
            found.push_back(p);
        }
        return found.empty() && fs::is_empty(outside);
    }
};

TEST_F(ZipExtractorTest, FoldersAndFilesExtractOverwritingAndTheArchiveStays) {
    // Longer than its replacement on purpose: writing "new" over it without truncating would leave
    // " and longer" behind.
    writeFile(dest / "b.txt", "old and longer");
    // "docs/" is a folder entry, "deep/er/c.txt" has no entries for its folders, and "./" names
    // the destination itself, which must be accepted without adding anything.
    writeZip(zip, {{"docs/", ""},
                   {"docs/a.txt", "alpha"},
                   {"b.txt", "new"},
                   {"deep/er/c.txt", std::string(300'000, 'c'), Entry::Stored},
                   {"r\xC3\xA9sum\xC3\xA9/\xC3\xBC.txt", "utf"},
                   {"wide/z64.txt", "sixty-four", Entry::Zip64},
                   {"./", ""}});
    ZipExtractor extractor;
    EXPECT_EQ(extractor.extract(zip, dest), Outcome::Extracted);
    EXPECT_TRUE(fs::is_directory(dest / "docs"));
    EXPECT_EQ(readFile(dest / "docs/a.txt"), "alpha");
    EXPECT_EQ(readFile(dest / "b.txt"), "new");
    EXPECT_EQ(readFile(dest / "deep/er/c.txt"), std::string(300'000, 'c'));
    EXPECT_EQ(readFile(dest / "r\xC3\xA9sum\xC3\xA9/\xC3\xBC.txt"), "utf");
    EXPECT_EQ(readFile(dest / "wide/z64.txt"), "sixty-four");
    EXPECT_TRUE(fs::exists(zip));
    EXPECT_TRUE(outsideUntouched());
    // Nothing half-written is left beside the files.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& item : fs::recursive_directory_iterator(dest)) ++count;
    // Five files and five folders: docs, deep, deep/er, wide and the one with the accented name.
    EXPECT_EQ(count, 10u);
    // A second extraction over the files just made succeeds too.
    EXPECT_TRUE(ZipExtractor::unzipFileAtPath(zip, dest));
}

// Hostile archives: each answers as stated, the entries before the bad one stay, nothing lands outside.
TEST_F(ZipExtractorTest, HostileArchives) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        Outcome outcome;
        std::vector<std::string> present;  // relative to dest after the extraction
        std::vector<std::string> absent;
    };
    // 2,097,152 bytes, twice the entry cap set below.
    const std::string big(2 << 20, 'z');
    // The "parent inside" case also expects no folder "ok": the name is refused before its first
    // component is made. In the link case the link entry counts as extracted, but "link" has to
    // end up as something other than a link, with the file really inside `dest`.
    const std::vector<Case> cases = {
        {"parent component", {{"first.txt", "1"}, {"../evil.txt", "x"}}, Outcome::UnsafeName, {"first.txt"}, {}},
        {"parent inside", {{"ok/../../evil.txt", "x"}}, Outcome::UnsafeName, {}, {"ok"}},
        {"absolute", {{"/tmp/zip-test-evil.txt", "x"}}, Outcome::UnsafeName, {}, {}},
        {"backslash", {{"..\\evil.txt", "x"}}, Outcome::UnsafeName, {}, {}},
        {"drive letter", {{"C:evil.txt", "x"}}, Outcome::UnsafeName, {}, {}},
        {"link entry then a file through it",
         {{"link", "../outside", Entry::SymbolicLink}, {"link/evil.txt", "x"}}, Outcome::Extracted,
         {"link/evil.txt"}, {}},
        {"declared beyond the entry cap", {{"a.txt", "1"}, {"bomb.bin", big}}, Outcome::TooLarge, {"a.txt"}, {"bomb.bin"}},
        {"total beyond the archive cap",
         {{"p1", std::string(700'000, 'p')}, {"p2", std::string(700'000, 'q')}}, Outcome::TooLarge, {"p1"}, {"p2"}},
        {"size understated", {{"liar.bin", big, Entry::LyingSize}}, Outcome::EntryUnreadable, {}, {"liar.bin"}},
    };
    // 700,000 bytes are within the entry cap of 1,048,576, so p1 and p2 each pass it. Together
    // they make 1,400,000, beyond the total of 1,000,000, and so p2 is the one refused.
    const ZipLimits limits{.maxEntryBytes = 1 << 20, .maxTotalBytes = 1'000'000, .maxEntries = 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from an empty folder, since files of the case before would upset the present and
        // absent lists.
        fs::remove_all(dest);
        fs::create_directories(dest);
        writeZip(zip, c.entries);
        EXPECT_EQ(ZipExtractor(limits).extract(zip, dest), c.outcome);
        for (const auto& p : c.present) EXPECT_TRUE(fs::exists(dest / p)) << p;
        for (const auto& p : c.absent) EXPECT_FALSE(fs::exists(dest / p)) << p;
        // Looks at the name itself without following it, and holds as well when there is no such
        // file.
        EXPECT_FALSE(fs::is_symlink(dest / "link"));
        EXPECT_FALSE(fs::exists("/tmp/zip-test-evil.txt"));
        EXPECT_TRUE(outsideUntouched());
    }
}

// Links already in the folder are replaced or refused, never written through.
TEST_F(ZipExtractorTest, LinksAlreadyInTheFolderAreNotFollowed) {
    // Three ways out of the folder: a link to a folder, a link whose target does not exist yet,
    // and a second name for a file that `outside` also holds.
    fs::create_directory_symlink(outside, dest / "out");
    fs::create_symlink(outside / "target.txt", dest / "file-link");
    writeFile(outside / "hard.txt", "kept");
    fs::create_hard_link(outside / "hard.txt", dest / "hard.txt");

    writeZip(zip, {{"file-link", "replaced"}, {"hard.txt", "replaced"}});
    // A link in the last place of the name is replaced by a new file. Writing through "file-link"
    // would create target.txt, and writing into "hard.txt" in place would change the copy in
    // `outside`.
    EXPECT_EQ(ZipExtractor().extract(zip, dest), Outcome::Extracted);
    EXPECT_FALSE(fs::is_symlink(dest / "file-link"));
    EXPECT_EQ(readFile(dest / "file-link"), "replaced");
    EXPECT_FALSE(fs::exists(outside / "target.txt"));
    EXPECT_EQ(readFile(outside / "hard.txt"), "kept");
    EXPECT_EQ(readFile(dest / "hard.txt"), "replaced");

    // Here the link stands where a parent folder should be, and the entry is refused instead of
    // the link being replaced.
    for (const char* name : {"out/evil.txt", "out/sub/"}) {
        SCOPED_TRACE(name);
        writeZip(zip, {{name, "x"}});
        EXPECT_EQ(ZipExtractor().extract(zip, dest), Outcome::EntryUnwritable);
        EXPECT_FALSE(fs::exists(outside / "evil.txt"));
        EXPECT_FALSE(fs::exists(outside / "sub"));
    }
}

TEST_F(ZipExtractorTest, DamagedArchivesFail) {
    // A flipped byte in a stored entry's data: the CRC fails it, the entry before stays.
    const std::string marker = "MARKER-" + std::string(64, 'm');
    // Stored without compression, so the marker can be found in the archive's raw bytes.
    writeZip(zip, {{"good.txt", "fine"}, {"flipped.txt", marker, Entry::Stored}});
    std::string bytes = readFile(zip);
    const auto at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    // Offset 10 is past the seven characters of "MARKER-", so an 'm' becomes an 'l'. The length
    // stays the same and just the checksum can tell.
    bytes[at + 10] ^= 0x01;
    writeFile(zip, bytes);
    ZipExtractor extractor;
    EXPECT_EQ(extractor.extract(zip, dest), Outcome::EntryUnreadable);
    EXPECT_EQ(extractor.failedEntry(), "flipped.txt");
    EXPECT_EQ(readFile(dest / "good.txt"), "fine");
    EXPECT_FALSE(fs::exists(dest / "flipped.txt"));

    // Cut short, not a zip at all, or not there.
    writeFile(root / "cut.zip", bytes.substr(0, bytes.size() / 2));
    writeFile(root / "text.zip", "just some text, no archive here");
    for (const fs::path& path : {root / "cut.zip", root / "text.zip", root / "missing.zip"}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(ZipExtractor().extract(path, dest), Outcome::ArchiveUnreadable);
        EXPECT_FALSE(ZipExtractor::unzipFileAtPath(path, dest));
    }
    // A missing destination is reported, not created.
    EXPECT_EQ(ZipExtractor().extract(zip, root / "no-such-folder"), Outcome::DestinationUnusable);
}

}  // namespace

// Big enough to inflate on several threads: a damaged entry in the middle keeps those before it, and
// nothing after it appears, not even as a part file.
TEST_F(ZipExtractorTest, ALargeArchiveStopsAtItsFirstDamagedEntryInOrder) {
    std::vector<Entry> entries;
    // Counting from 100 keeps each number at three digits, so "MARKER-110-" finds exactly the
    // entry with i = 10.
    for (int i = 0; i < 24; ++i) {
        std::string data(1 << 20, char('a' + i));
        // The head has 17 characters and takes the place of 16, which makes each entry 1,048,577
        // bytes long.
        data.replace(0, 16, "MARKER-" + std::to_string(100 + i) + "-abcdef");
        entries.push_back({"part" + std::to_string(100 + i) + "/data.bin", data, Entry::Stored});
    }
    writeZip(zip, entries);
    std::string bytes = readFile(zip);
    const auto at = bytes.find("MARKER-110-");
    ASSERT_NE(at, std::string::npos);
    // Offset 20 lies behind the 17-character head, so a filler letter changes and the marker stays
    // readable.
    bytes[at + 20] ^= 0x01;
    writeFile(zip, bytes);
    ZipExtractor extractor;
    EXPECT_EQ(extractor.extract(zip, dest), Outcome::EntryUnreadable);
    EXPECT_EQ(extractor.failedEntry(), "part110/data.bin");
    for (int i = 0; i < 24; ++i) {
        const fs::path file = dest / ("part" + std::to_string(100 + i)) / "data.bin";
        // Entries 100 to 109 are there; the damaged 110 and all later ones are not, even if
        // another thread had already inflated them.
        EXPECT_EQ(fs::exists(file), i < 10) << file;
        if (i < 10) {
            EXPECT_EQ(readFile(file), entries[std::size_t(i)].data) << file;
        }
    }
    // The dot sets part files apart from the test's own folders, such as "part100".
    for (auto& item : fs::recursive_directory_iterator(dest)) {
        EXPECT_EQ(item.path().filename().string().find(".part-"), std::string::npos) << item.path();
    }
    // Undamaged, every entry comes out whole.
    fs::remove_all(dest);
    fs::create_directories(dest);
    writeZip(zip, entries);
    EXPECT_EQ(ZipExtractor().extract(zip, dest), Outcome::Extracted);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(readFile(dest / ("part" + std::to_string(100 + i)) / "data.bin"), entries[std::size_t(i)].data) << i;
    }
}
