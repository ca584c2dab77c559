#include "catalogue/VQPaginator.h"

#include "platform/net/HttpError.h"
#include "platform/net/UrlResponse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<VQPaginator::Page> read(int status, const std::string& body) {
    net::UrlResponse response;
    response.statusCode = status;
    return VQPaginator::readPage(response, std::vector<std::uint8_t>(body.begin(), body.end()), std::nullopt);
}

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
    const auto page = read(200, R"({"data":{"content":[{"VID":"1001","title":"A"},{"VID":"1002"}],"total":2}})");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->items[0]["title"].text(), "A");
    EXPECT_EQ(page->items[1]["VID"].text(), "1002");
}

TEST(VQPaginatorReadPage, FailsAPageThatIsNotA200DictionaryOfTheExpectedShape) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        EXPECT_FALSE(read(c.status, c.body));
    }
}

TEST(VQPaginatorReadPage, FailsOnATransferError) {
    const std::string body = R"({"data":{"content":[],"total":1}})";
    const std::vector<std::uint8_t> bytes(body.begin(), body.end());
    EXPECT_FALSE(VQPaginator::readPage(std::nullopt, bytes, net::HttpError{net::HttpErrorKind::ConnectionFailure, "x"}));
    EXPECT_FALSE(VQPaginator::readPage(std::nullopt, bytes, std::nullopt));
}

}  // namespace
