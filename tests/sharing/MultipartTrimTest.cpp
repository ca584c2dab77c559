// Where an upload's stored bytes are cut, watched as they stream, against the backward search itself.
#include "downloads/MultipartTrim.h"
#include "tests/sharing/SharingFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sharingtest {
namespace {

// The search as it is stated: backwards from E - l, a cut at each match, going on at p - l - 1, two
// cuts at most.
std::uint64_t backwardSearchLength(const std::string& file, const std::string& delimiter) {
    // Signed on purpose: for a file shorter than the delimiter, E - l is negative, the loop never
    // runs and the length stays whole. Unsigned arithmetic would wrap to a huge position.
    const std::int64_t l = static_cast<std::int64_t>(delimiter.size());
    std::int64_t length = static_cast<std::int64_t>(file.size());
    int cuts = 0;
    for (std::int64_t p = length - l; p >= 0 && cuts < 2;) {
        if (file.compare(static_cast<std::size_t>(p), static_cast<std::size_t>(l), delimiter) == 0) {
            length = p;
            ++cuts;
            // Passes over any match that ends less than one byte before the cut. For "aaaaaaa" and
            // "aa", the cut at 5 sends p to 2, where the second match cuts the length to 2. With D
            // + D + D the middle one is skipped and the first cuts to 0; with one byte between
            // them the middle one is found.
            p = p - l - 1;
        } else {
            --p;
        }
    }
    return static_cast<std::uint64_t>(length);
}

TEST(MultipartTrimTest, CutsWhereTheBackwardSearchCutsHoweverTheBytesArrive) {
    const std::string D = "\r\n--" + std::string(kBoundary);
    const std::string closing = D + "--\r\n";
    const std::string field = D + "\r\nContent-Disposition: form-data; name=\"submit\"\r\n\r\nUpload";
    const std::string content = randomBytes(5000);
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"only the file's part", content + closing},
        {"an empty file", closing},
        {"one field after", content + field + closing},
        {"two fields after", content + field + field + closing},
        {"no delimiter", content},
        {"shorter than the delimiter", "ab"},
        {"nothing", ""},
        {"a delimiter in the content", content + D + content + closing},
        {"delimiters back to back", D + D + D},
        {"delimiters one byte apart", D + "x" + D + "y" + D},
        {"a self-overlapping delimiter", "aaaaaaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string delimiter = std::string(c.name) == "a self-overlapping delimiter" ? "aa" : D;
        const std::uint64_t expected = backwardSearchLength(c.file, delimiter);
        // Pieces of one byte split every delimiter, while the size plus one feeds the whole file
        // at once.
        for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(37), std::size_t(4096), c.file.size() + 1}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece));
            MultipartTrim trim(delimiter);
            for (std::size_t at = 0; at < c.file.size(); at += piece) trim.feed(std::string_view(c.file).substr(at, piece));
            // length() counts what was fed, whatever is cut.
            EXPECT_EQ(trim.length(), c.file.size());
            EXPECT_EQ(trim.trimmedLength(), expected);
        }
    }
    // The figures the uploads rely on.
    EXPECT_EQ(backwardSearchLength(content + closing, D), content.size());
    EXPECT_EQ(backwardSearchLength(closing, D), 0u);
    EXPECT_EQ(backwardSearchLength(content + field + closing, D), content.size());
    // The two cuts go to the closing delimiter and the last field, so the first field stays behind
    // the content.
    EXPECT_EQ(backwardSearchLength(content + field + field + closing, D), content.size() + field.size());
}

}  // namespace
}  // namespace sharingtest
