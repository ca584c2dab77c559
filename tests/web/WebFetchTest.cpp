#include "platform/core/RunLoop.h"
#include "platform/web/detail/WebFetch.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

using web::detail::WebFetch;
using web::detail::WebFetchResult;

namespace {

class WebFetchFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(folder / "page.html") << "<p>hello</p>";
        std::ofstream(folder / "big.txt") << std::string(kMaxBytes + 1, 'x');
        ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);  // no writer ever opens it
        std::filesystem::create_directory(folder / "folder");
    }
    std::string url(const std::string& name) const { return "file://" + (folder / name).string(); }

    // Shared, so that an outcome arriving after the bound finds its place alive.
    std::optional<WebFetchResult> fetchOnTheLoop(const std::string& address) {
        core::RunLoop& loop = core::RunLoop::main();
        auto outcome = std::make_shared<std::optional<WebFetchResult>>();
        WebFetch::start(address, {kMaxBytes, 5, true, {}}, loop, [outcome](WebFetchResult& result) { *outcome = std::move(result); });
        loop.runUntil([&] { return outcome->has_value(); }, 10);
        return *outcome;
    }

    static constexpr std::size_t kMaxBytes = 1000;
    TemporaryFolder temporary;
    const std::filesystem::path folder = temporary.path();
};

// A pipe nobody writes to and a folder fail at once, both through the loop and read in place, instead of
// holding the thread that reads them.
TEST_F(WebFetchFiles, ReadsOnlyRegularFilesWithinTheLimit) {
    struct Case {
        std::string name;
        int statusCode;
        std::string body;
    };
    const std::atomic<bool> notCancelled{false};
    for (const Case& c : {Case{"page.html", 200, "<p>hello</p>"}, Case{"big.txt", 0, ""}, Case{"pipe", 0, ""},
                          Case{"folder", 0, ""}, Case{"missing.html", 0, ""}}) {
        std::optional<WebFetchResult> onTheLoop = fetchOnTheLoop(url(c.name));
        ASSERT_TRUE(onTheLoop) << c.name << " holds the reading thread";  // then a read in place would hang
        for (const WebFetchResult& result :
             {*onTheLoop, WebFetch::fetchNow(url(c.name), {kMaxBytes, 5, true, {}}, notCancelled)}) {
            EXPECT_EQ(result.statusCode, c.statusCode) << c.name;
            EXPECT_EQ(std::string(result.body.begin(), result.body.end()), c.body) << c.name;
            EXPECT_EQ(result.error.has_value(), c.statusCode != 200) << c.name;
        }
    }
    EXPECT_EQ(fetchOnTheLoop(url("page.html"))->headers.find("Content-Type").value_or(""), "text/html");
}

// Within a root, where a file really is decides, not how its address spells it: links and "..", plain or
// percent-encoded, are resolved before the file is judged, and a folder whose name only starts like the
// root's is outside it. What lies outside fails like a missing file.
TEST_F(WebFetchFiles, InsideARootReadsOnlyWhatReallyLiesThere) {
    namespace fs = std::filesystem;
    const fs::path root = folder / "book";
    fs::create_directories(root / "text");
    fs::create_directories(folder / "book-other");
    std::ofstream(root / "text" / "chapter.html") << "inside";
    std::ofstream(folder / "secret.txt") << "secret";
    std::ofstream(folder / "book-other" / "secret.txt") << "secret";
    fs::create_symlink(root / "text" / "chapter.html", root / "near.html");
    fs::create_symlink(folder / "secret.txt", root / "text" / "far.txt");
    fs::create_symlink(folder, root / "up");

    const std::string base = "file://" + root.string();
    struct Case {
        std::string url;
        bool read;
    };
    const Case cases[] = {
        {base + "/text/chapter.html", true},
        {base + "/text/../text/./chapter.html", true},
        {base + "/near.html", true},
        {base + "/text/far.txt", false},
        {base + "/up/secret.txt", false},
        {base + "/../secret.txt", false},
        {base + "/text/%2e%2e/%2e%2e/secret.txt", false},
        {base + "/text/..%2f..%2fsecret.txt", false},
        {base + "-other/secret.txt", false},
        {"file://" + (folder / "secret.txt").string(), false},
        {"file:///etc/passwd", false},
    };
    const std::atomic<bool> notCancelled{false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const WebFetchResult result = WebFetch::fetchNow(c.url, {kMaxBytes, 5, true, root.string()}, notCancelled);
        EXPECT_EQ(result.statusCode, c.read ? 200 : 0);
        EXPECT_EQ(result.error.has_value(), !c.read);
        EXPECT_EQ(std::string(result.body.begin(), result.body.end()), c.read ? "inside" : "");
    }
}

}  // namespace
