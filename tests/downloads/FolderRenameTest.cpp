#include "downloads/FolderRename.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every path below the folder with, for files, what they hold.
std::set<std::string> contents(const fs::path& folder) {
    std::set<std::string> out;
    for (auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path());
            std::string text;
            std::getline(in, text);
            name += "=" + text;
        }
        out.insert(name);
    }
    return out;
}

}  // namespace

// A folder "shows" holding a.mp4, b.mp4 and an empty folder "old", inside an outer folder.
TEST(FolderRename, MovesOnlyToAFreeNameAndNeverOverwrites) {
    struct Case {
        std::string from, to;
        bool moved;
        std::set<std::string> after;
    };
    const std::set<std::string> untouched = {"a.mp4=A", "b.mp4=B", "old"};
    const std::vector<Case> cases = {
        {"a.mp4", "c.mp4", true, {"c.mp4=A", "b.mp4=B", "old"}},
        {"a.mp4", "clip", true, {"clip=A", "b.mp4=B", "old"}},      // no extension is allowed
        {"a.mp4", "b.mp4", false, untouched},                       // an existing name
        {"a.mp4", "a.mp4", false, untouched},                       // the same name
        {"a.mp4", "", false, untouched},                            // an empty name
        {"a.mp4", "old/a.mp4", true, {"b.mp4=B", "old", "old/a.mp4=A"}},  // into a folder that exists
        {"a.mp4", "new/a.mp4", false, untouched},                   // into one that does not
        {"gone.mp4", "x.mp4", false, untouched},
        {"..", "elsewhere", false, untouched},                      // the parent into its own child
        {"old", "old/inner", false, untouched},                     // a folder into itself
    };
    for (const auto& c : cases) {
        TemporaryFolder outer{"rename"};
        fs::path folder = outer / "shows";
        fs::create_directories(folder / "old");
        std::ofstream(folder / "a.mp4") << "A";
        std::ofstream(folder / "b.mp4") << "B";
        EXPECT_EQ(FolderRename::move(folder.string(), c.from, c.to), c.moved) << c.from << " -> " << c.to;
        EXPECT_EQ(contents(folder), c.after) << c.from << " -> " << c.to;
        EXPECT_EQ(contents(outer.path()).size(), c.after.size() + 1) << "nothing moved out of the folder";
    }
}
