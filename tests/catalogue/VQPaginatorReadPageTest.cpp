/*
 * Hands made-up answers straight to VQPaginator::readPage, with no server or run loop, and checks
 * the page or the empty optional that comes back. Cases that differ just in status and body go
 * through read(), while the transfer-error and memory cases call readPage themselves. The memory
 * cases have their JSON written out by repeated, itemOfKeys and pageOf, which nest to reach a
 * chosen size. A failed page and a page with no items are different results, and the expectations
 * keep them apart.
 */
#include "catalogue/VQPaginator.h"

#include "platform/net/HttpError.h"
#include "platform/net/UrlResponse.h"

#include "tests/support/PeakMemory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Also the most items readPage accepts: the memory cases below pass a page of 35 and fail one of
// 36.
constexpr int kPageSize = 35;
constexpr std::size_t kPeakBound = std::size_t(16) << 20;  // beside the body itself

// Stands for a transfer that completed: there is a response and no transfer error, so the outcome
// depends on the status and the body alone.
std::optional<VQPaginator::Page> read(int status, const std::string& body) {
    net::UrlResponse response;
    response.statusCode = status;
    return VQPaginator::readPage(response, std::vector<std::uint8_t>(body.begin(), body.end()), std::nullopt,
                                 kPageSize);
}

// The separator goes between pieces and not after the last, since JSON allows no trailing comma:
// "{}" three times gives "{},{},{}". Zero times gives an empty text. The reserve counts one
// separator too many, so the text never reallocates while it grows.
std::string repeated(std::string_view piece, std::size_t times, std::string_view separator = ",") {
    std::string out;
    out.reserve((piece.size() + separator.size()) * times);
    for (std::size_t i = 0; i < times; ++i) {
        if (i > 0) out += separator;
        out += piece;
    }
    return out;
}

// {"k0":1,"k1":1,...}: an item of `count` distinct keys.
std::string itemOfKeys(std::size_t count, std::string_view value) {
    // The value is pasted in as raw JSON, so "{}" makes each entry an empty object and not a
    // string.
    std::string out = "{";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        out += "\"k" + std::to_string(i) + "\":";
        out += value;
    }
    return out + "}";
}

// A feed page whose "content" holds the given items, written out.
std::string pageOf(const std::string& items) { return R"({"data":{"content":[)" + items + R"(],"total":1000}})"; }

TEST(VQPaginatorReadPage, TakesTheItemsAndTheTotalAndReadsMissingPartsAsEmpty) {
    struct Case { std::string body; std::size_t items; std::int64_t total; };
    const Case cases[] = {
        {R"({"data":{"content":[{"VID":"1001"},{"VID":"1002"}],"total":70}})", 2, 70},
        {R"({"data":{"content":[{"VID":"1001"}],"total":"100"}})", 1, 100},  // a decimal text
        {R"({"data":{"content":[],"total":70.9}})", 0, 70},
        {R"({"data":{"content":[{"VID":"1001"}]}})", 1, 0},  // no total
        {R"({"data":{"total":70}})", 0, 70},                 // no content
        {R"({"data":{"content":null,"total":null}})", 0, 0},
        {R"({"other":1})", 0, 0},                            // no data
        {R"({"data":null})", 0, 0},
        {R"({})", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto page = read(200, c.body);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->items.size(), c.items);
        EXPECT_EQ(page->total, c.total);
    }
    // The counts above would not notice items that came out in the wrong order or without their
    // fields, so this page is read by content.
    const auto page = read(200, R"({"data":{"content":[{"VID":"1001","title":"A"},{"VID":"1002"}],"total":2}})");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->items[0]["title"].text(), "A");
    EXPECT_EQ(page->items[1]["VID"].text(), "1002");
}

TEST(VQPaginatorReadPage, FailsAPageThatIsNotA200DictionaryOfTheExpectedShape) {
    // Readable under status 200, so the rows that use it with another status can fail for the
    // status alone.
    const std::string good = R"({"data":{"content":[{"VID":"1001"}],"total":1}})";
    struct Case { int status; std::string body; };
    const Case cases[] = {
        {201, good}, {304, good}, {404, good}, {500, good}, {0, good},
        {200, ""},
        {200, "<html>Not JSON</html>"},
        {200, R"({"data":{"content":[)"},  // cut off
        {200, R"([{"data":{"content":[],"total":1}}])"},  // an array at the top, whatever it holds
        {200, "42"},
        {200, R"("data")"},
        {200, "null"},
        {200, R"({"data":[{"VID":"1001"}]})"},
        {200, R"({"data":"none"})"},
        {200, R"({"data":{"content":{"VID":"1001"},"total":1}})"},
        {200, R"({"data":{"content":[{"VID":"1001"},"1002"],"total":2}})"},
        {200, R"({"data":{"content":[],"total":[70]}})"},
        {200, R"({"data":{"content":[],"total":{"n":70}}})"},
    };
    // One element of the wrong type is enough to fail the page: a dictionary followed by the text
    // "1002" gives no page, not a page of one item.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        EXPECT_FALSE(read(c.status, c.body));
    }
}

// The body is a readable page both times. The second call has no error either, which shows that
// the absence of a response is enough to fail.
TEST(VQPaginatorReadPage, FailsOnATransferError) {
    const std::string body = R"({"data":{"content":[],"total":1}})";
    const std::vector<std::uint8_t> bytes(body.begin(), body.end());
    EXPECT_FALSE(VQPaginator::readPage(std::nullopt, bytes, net::HttpError{net::HttpErrorKind::ConnectionFailure, "x"},
                                       kPageSize));
    EXPECT_FALSE(VQPaginator::readPage(std::nullopt, bytes, std::nullopt, kPageSize));
}

// Answers built to cost as much as possible: up to 16 MiB (what the client takes), and up to the largest
// body a page may have. Decoding stops at the value bound and a page holds no more items than were asked
// for, so each costs a few MiB beside its body.
TEST(VQPaginatorReadPage, AnyAnswerCostsTensOfMiBAtMost) {
    constexpr std::size_t kBody = 15 * 1000 * 1000;
    // The 100 bytes leave room for the JSON around the filler, so these bodies stay within the
    // size limit and test the later checks. The 2 MB title, for instance, has 58 characters around
    // its text.
    constexpr std::size_t kLargestPage = VQPaginator::kMaxBodyBytes - 100;
    const std::string item =
        R"({"VID":"1001","title":"A title","img":"http://x/1.jpg","viewnumber":"12","duration":"3:20"})";
    struct Case { const char* name; std::string body; std::optional<std::size_t> items; };  // items: none, failed
    // The divisors are the bytes one piece takes with its comma: 3 for "{}" or "[]", 2 for "1",
    // and 12 for a key with a six-digit index, as in "k123456":1 and its comma.
    const Case cases[] = {
        {"15 MB of empty items", pageOf(repeated("{}", kBody / 3)), std::nullopt},
        {"2 MB of empty items", pageOf(repeated("{}", kLargestPage / 3)), std::nullopt},
        {"one item of 2 MB of keys", pageOf(itemOfKeys(kLargestPage / 12, "1")), std::nullopt},
        {"one item holding 2 MB of empty arrays", pageOf(R"({"a":[)" + repeated("[]", kLargestPage / 3) + "]}"),
         std::nullopt},
        {"a top level of 2 MB of numbers", "[" + repeated("1", kLargestPage / 2) + "]", std::nullopt},
        {"one item more than the page size", pageOf(repeated(item, kPageSize + 1)), std::nullopt},
        {"a page of as many items as asked", pageOf(repeated(item, kPageSize)), kPageSize},
        {"a 15 MB title", pageOf(R"({"VID":"1","title":")" + std::string(kBody, 'x') + R"("})"), std::nullopt},
        {"a 2 MB title", pageOf(R"({"VID":"1","title":")" + std::string(kLargestPage, 'x') + R"("})"), 1},
        {"the most values allowed, in one item", pageOf(itemOfKeys(VQPaginator::kMaxValues / 2 - 8, "{}")), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes are copied before `memory` is made, which keeps the cost of this copy out of
        // the growth measured around readPage.
        const std::vector<std::uint8_t> body(c.body.begin(), c.body.end());
        net::UrlResponse response;
        response.statusCode = 200;
        PeakMemory memory;
        const auto page = VQPaginator::readPage(response, body, std::nullopt, kPageSize);
        // Comparing optionals tells a refused page (none) from an accepted one with the wrong
        // number of items.
        EXPECT_EQ(page ? std::optional(page->items.size()) : std::nullopt, c.items);
        EXPECT_LT(memory.growth(), PeakMemory::allowing(kPeakBound)) << memory.growth() / 1024 << " KiB";
    }
}

}  // namespace
