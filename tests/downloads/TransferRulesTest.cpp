/*
 * Pins down the naming and completeness rules for downloaded files. freeName() finds a name that
 * is not taken, hostPart() and temporaryFileName() build the name used meanwhile, and isShort()
 * compares the announced length with the size on disk. The rules take plain values and a callback,
 * so only the first test touches the file system.
 */
#include "downloads/TransferRules.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// An offered name that is free is kept. Otherwise every occurrence of its extension is cut out,
// and underscores are added before the extension until the name is free: "v1.0.mov" gives
// "v1.0_.mov", which is taken, then "v1.0__.mov".
TEST(TransferRulesTest, TheFreeNameStepsPastEveryItemInTheFolder) {
    struct Case { std::string offered; std::vector<std::string> present; std::string stored; };
    const Case cases[] = {
        {"a.mp4", {}, "a.mp4"},
        {"a.mp4", {"a.mp4"}, "a_.mp4"},
        {"a.mp4", {"a.mp4", "a_.mp4"}, "a__.mp4"},
        {"x.mp4.mp4", {"x.mp4.mp4"}, "x_.mp4"},    // every ".mp4" goes
        {"a.b.mp4", {"a.b.mp4"}, "a.b_.mp4"},
        {"clip", {"clip"}, "clip_."},              // no extension: "." + "" is every dot
        {"v1.0.mov", {"v1.0.mov", "v1.0_.mov"}, "v1.0__.mov"},
        {"a.mp4", {"a.mp4/"}, "a_.mp4"},           // a folder of that name counts too
        {"a.mp4", {"A.mp4"}, "a.mp4"},             // names differ by case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        // A new folder for each case, so that names from one row cannot be taken in the next.
        TemporaryFolder folder{"tovix-names"};
        for (const std::string& item : c.present) {
            // A trailing slash in the table stands for a folder; it is cut off before the folder
            // is created.
            if (item.ends_with("/"))
                std::filesystem::create_directory(folder / item.substr(0, item.size() - 1));
            else
                std::ofstream(folder / item) << "x";
        }
        // Asks the disk itself, so the "A.mp4" row needs a file system that tells letter case
        // apart.
        const auto taken = [&](const std::string& name) { return std::filesystem::exists(folder / name); };
        EXPECT_EQ(TransferRules::freeName(c.offered, taken), c.stored);
    }
}

TEST(TransferRulesTest, HostPartsAndTemporaryNames) {
    struct Case { std::string host; std::string part; };
    const Case cases[] = {
        {"media.example.com", "examplecom"},
        {"example.com", "examplecom"},
        {"localhost", "localhost"},
        {"127.0.0.1", "01"},
        {"a.b.c.d.co.uk", "couk"},
    };
    for (const Case& c : cases) EXPECT_EQ(TransferRules::hostPart(c.host), c.part) << c.host;
    EXPECT_EQ(TransferRules::temporaryFileName("examplecom", 1048576, "a.mp4"), "examplecom1048576_a.mp4");
    // A negative number keeps its sign in the name.
    EXPECT_EQ(TransferRules::temporaryFileName("01", -1, "a.mp4"), "01-1_a.mp4");
}

TEST(TransferRulesTest, AFileIsShortOnlyWhenMoreThanFiveMebibytesAreMissing) {
    // 5 x 1024 x 1024 bytes. The comparison is strict: with 10485760 announced, a file of 5242880
    // bytes passes and one of 5242879 is short.
    constexpr std::uint64_t kRule = 5'242'880;
    struct Case { std::optional<std::string> length; std::optional<std::uint64_t> size; bool isShort; };
    // In the last row the file is larger than announced. Subtracting unsigned values there would
    // wrap to a huge number of missing bytes, so the rule has to treat it as nothing missing.
    const Case cases[] = {
        {"10485760", 10485760 - kRule, false},      // exactly the rule's bytes missing
        {"10485760", 10485760 - kRule - 1, true},   // one more
        {"10485760", 0, true},
        {std::nullopt, 0, false},                   // no length announced: never short
        {"10485760", std::nullopt, true},           // no file: size 0
        {"abc", 0, false},                          // no number: 0
        {" 20000000 bytes", 100, true},             // the leading number counts
        {"-20000000", 0, false},
        {"5000000000", 5000000000u - kRule, false}, // past 2 GiB, judged like any other
        {"5000000000", 100, true},
        {"99999999999999999999999", 0, true},       // clamped, not wrapped
        {"1000", 5000000000u, false},               // larger than announced (an inflated answer)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length.value_or("(none)"));
        // The view points into the table's string, which outlives the call.
        const std::optional<std::string_view> length = c.length ? std::optional<std::string_view>(*c.length) : std::nullopt;
        EXPECT_EQ(TransferRules::isShort(length, c.size), c.isShort);
    }
}

}  // namespace
