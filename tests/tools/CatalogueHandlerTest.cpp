// The catalogue server's handler, without sockets.
#include "tools/catalogue-server/CatalogueHandler.h"
#include "tools/catalogue-server/MediaFile.h"
#include "tools/catalogue-server/Request.h"
#include "tools/catalogue-server/Response.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <plist/plist.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <set>
#include <string>

namespace catalogue_server {
namespace {

using nlohmann::json;

// The host that get() sends. Answers build their absolute addresses from it, so kBase has to name
// the same host and port.
constexpr const char* kHost = "127.0.0.1:8123";
constexpr const char* kBase = "http://127.0.0.1:8123";

// GoogleTest makes a new fixture for each test, so switches set and requests logged through
// `handler` do not carry over to the next one.
class CatalogueHandlerTest : public ::testing::Test {
protected:
    // Runs a request straight through the handler. The method and the remote address stay at the
    // Request's defaults, so a test that needs others builds its own Request.
    Response get(const std::string& target, std::vector<std::pair<std::string, std::string>> headers = {}) {
        Request request;
        request.target = target;
        request.headers = {{"Host", kHost}};
        for (auto& header : headers) request.headers.push_back(std::move(header));
        return handler.handle(request);
    }

    // The status check does not stop the test. A body that is not JSON makes parse() throw, which
    // GoogleTest reports as a failure of the case.
    json getJson(const std::string& target) {
        Response response = get(target);
        EXPECT_EQ(response.status, 200u) << target;
        return json::parse(response.body);
    }

    // Every item of a paged feed, asked for in one page.
    json whole(const std::string& feed) { return getJson(feed + "&page=1&pageSize=1000")["data"]["content"]; }

    // ASSERT_EQ returns from this helper alone: after a refused setting the test is marked failed
    // but goes on.
    void set(const std::string& settings) { ASSERT_EQ(get("/__control?" + settings).status, 200u) << settings; }

    CatalogueHandler handler;
};

// A missing header becomes an empty text, so that a comparison fails with a readable message.
std::string contentType(const Response& response) { return std::string(response.header("Content-Type").value_or("")); }

TEST_F(CatalogueHandlerTest, AnswersEveryAddressAndRefusesWhatItDoesNotKnow) {
    struct Case {
        std::string target;
        unsigned status;
        std::string type;  // the start of the content type
    };
    // Refusals come in two kinds: 404 for a well-formed address that names nothing, and 400 for
    // parameters or a target that cannot be understood. A viewVid.php without q belongs to the
    // first kind, a jsonNew.php without q to the second. The targets that end in 400 include one
    // without a leading slash, a full address and an empty one.
    const Case cases[] = {
        {"/KestruneData.plist", 200, "application/x-plist"},
        {"/scripts/jsonNew.php?q=paged&page=1&pageSize=35", 200, "application/json"},
        {"/scripts/jsonNew.php?q=paged&genre=3&page=1&pageSize=35", 200, "application/json"},
        {"/scripts/jsonNew.php?q=paged&search=tide&page=1&pageSize=35", 200, "application/json"},
        {"/scripts/jsonNew.php?q=paged", 200, "application/json"},  // page 1 of 35 by default
        {"/scripts/jsonNew.php?q=cats", 200, "application/json"},
        {"/scripts/viewVid.php?q=1001", 200, "text/html"},
        {"/scripts/viewVid.php?q=0042", 200, "text/html"},
        {"/scripts/viewVid.php?q=tvx-intro", 200, "text/html"},
        {"/scripts/viewVid.php?q=1028", 200, "text/html"},  // the item whose "VID" is an object
        {"/scripts/viewVid.php?q=42", 404, "text/html"},    // "0042" is a text, not a number
        {"/scripts/viewVid.php", 404, "text/html"},
        {"/Tovix.php", 200, "text/html"},
        {"/termsm.php", 200, "text/html"},
        {"/thumbs/1001.jpg", 200, "image/jpeg"},
        {"/thumbs/0042.jpg", 200, "image/jpeg"},
        {"/thumbs/cat-12.jpg", 200, "image/jpeg"},
        {"/thumbs/cat-missing.jpg", 404, "text/html"},
        {"/thumbs/1001.png", 404, "text/html"},
        {"/thumbs/../KestruneData.plist", 404, "text/html"},
        {"/media/1001.mp4", 200, "video/mp4"},
        {"/media/1001.mov", 200, "video/quicktime"},
        {"/media/1001.flv", 404, "text/html"},
        {"/media/9999.mp4", 404, "text/html"},
        {"/redirect/1001.mp4", 302, "text/html"},
        {"/redirect/9999.mp4", 404, "text/html"},
        {"/ads/320x50.jpg?n=3", 200, "image/jpeg"},
        {"/ads/728x90.jpg", 200, "image/jpeg"},
        {"/ads/300x250.html", 200, "text/html"},
        {"/ads/300x250.png", 404, "text/html"},
        {"/ads/100x100.jpg", 404, "text/html"},
        {"/ads/320x50.jpg?n=x", 200, "image/jpeg"},
        {"/", 404, "text/html"},
        {"/scripts/jsonNew.php", 400, "text/html"},
        {"/scripts/jsonNew.php?q=everything", 400, "text/html"},
        {"/scripts/jsonNew.php?q=paged&page=0&pageSize=35", 400, "text/html"},
        {"/scripts/jsonNew.php?q=paged&page=two&pageSize=35", 400, "text/html"},
        {"/scripts/jsonNew.php?q=paged&page=1&pageSize=0", 400, "text/html"},
        {"/scripts/jsonNew.php?q=paged&page=1&pageSize=-5", 400, "text/html"},
        {"/scripts/jsonNew.php?q=paged&page=1&pageSize=1000000", 400, "text/html"},
        {"/scripts/jsonNew.php?q=paged&page=99999999999999999999&pageSize=35", 400, "text/html"},
        {"/scripts/jsonNew.php?q=paged&search=%zz&page=1&pageSize=35", 400, "text/html"},
        {"/bad%2", 400, "text/html"},
        {"scripts/jsonNew.php?q=cats", 400, "text/html"},
        {"http://127.0.0.1/Tovix.php", 400, "text/html"},
        {"", 400, "text/html"},
    };
    for (const Case& c : cases) {
        Response response = get(c.target);
        EXPECT_EQ(response.status, c.status) << c.target;
        EXPECT_TRUE(contentType(response).starts_with(c.type)) << c.target << ": " << contentType(response);
        // With no switch set, even refusals are answered at once.
        EXPECT_EQ(response.delivery, Response::Delivery::Now) << c.target;
    }
}

TEST_F(CatalogueHandlerTest, TakesGetAndHeadOnly) {
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "BREW"}) {
        Request request;
        request.method = method;
        request.target = "/Tovix.php";
        Response response = handler.handle(request);
        EXPECT_EQ(response.status, 405u) << method;
        // A 405 has to list the permitted methods, and it does so for an invented method as well.
        EXPECT_EQ(response.header("Allow"), "GET, HEAD") << method;
    }
    Request head;
    head.method = "HEAD";
    head.target = "/Tovix.php";
    EXPECT_EQ(handler.handle(head).status, 200u);
}

// Fixes the irregular items to their positions, then holds the remaining ones to the regular
// shape. Durations and the uniqueness of text VIDs are checked for the irregular ones too.
TEST_F(CatalogueHandlerTest, FeedItemsHaveTheDocumentedShapeWithTheOddOnesInPlace) {
    json items = whole("/scripts/jsonNew.php?q=paged");
    // Stops here on a wrong count, because the lines below index fixed positions.
    ASSERT_EQ(items.size(), Catalogue::kVideoCount);

    // The odd items, at their documented places on the first page.
    EXPECT_EQ(items[2]["VID"], "0042");
    EXPECT_EQ(items[5]["VID"], "0007");
    EXPECT_EQ(items[9]["VID"], "tvx-intro");
    EXPECT_FALSE(items[12].contains("title"));
    EXPECT_EQ(items[12]["VID"], "1013");
    EXPECT_EQ(items[16]["title"], 2048);
    EXPECT_TRUE(items[20]["img"].is_null());
    // The VID is an object here, yet the thumbnail address still uses the plain number 1028, which
    // is the position 27 plus 1001.
    EXPECT_EQ(items[27]["VID"], (json{{"id", 1028}}));
    EXPECT_EQ(items[27]["img"], std::string(kBase) + "/thumbs/1028.jpg");
    EXPECT_TRUE(items[33]["viewnumber"].is_number_integer());
    // Positions left out of the regular checks below. It has to match the positions tested above:
    // a new irregular item needs an entry in both places.
    const std::set<std::size_t> odd{2, 5, 9, 12, 16, 20, 27, 33};

    // Accepts "3:07" and "1:02:45": minutes may have more than two digits, while each later part
    // has exactly two.
    const std::regex duration(R"(\d+:\d\d(:\d\d)?)"), digits(R"(\d+)");
    std::set<std::string> vids;
    std::size_t shortTitles = 0, longTitles = 0, unicodeTitles = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const json& item = items[i];
        SCOPED_TRACE("position " + std::to_string(i) + ": " + item.dump());
        ASSERT_TRUE(item["duration"].is_string());
        EXPECT_TRUE(std::regex_match(item["duration"].get<std::string>(), duration));
        if (item["VID"].is_string()) {
            // insert() reports false in `second` when the VID is already there. The object VID at
            // position 27 is not text and is skipped.
            EXPECT_TRUE(vids.insert(item["VID"].get<std::string>()).second) << "VID twice";
        }
        if (odd.count(i)) continue;
        ASSERT_TRUE(item["VID"].is_string());
        const std::string vid = item["VID"];
        // Regular VIDs follow the position: 1001 at position 0 and 1300 at position 299.
        EXPECT_EQ(vid, std::to_string(1001 + i));
        EXPECT_EQ(item["img"], std::string(kBase) + "/thumbs/" + vid + ".jpg");
        ASSERT_TRUE(item["title"].is_string());
        ASSERT_TRUE(item["viewnumber"].is_string());
        EXPECT_TRUE(std::regex_match(item["viewnumber"].get<std::string>(), digits));
        const std::string title = item["title"];
        // size() counts UTF-8 bytes, not characters. Each comparison adds 0 or 1.
        shortTitles += title.size() <= 6;
        longTitles += title.size() >= 90;  // several lines of a 140-point caption at 10 points
        for (char c : title) {
            // In UTF-8 each byte of a character beyond ASCII is 0x80 or more. The cast is needed
            // because char may be signed, which would make such bytes negative. The break counts a
            // title once, however many such bytes it has.
            if (static_cast<unsigned char>(c) >= 0x80) {
                ++unicodeTitles;
                break;
            }
        }
    }
    // The lower bounds make sure the catalogue offers enough short, long and non-ASCII titles to
    // exercise a layout.
    EXPECT_GT(shortTitles, 10u);
    EXPECT_GT(longTitles, 10u);
    EXPECT_GE(unicodeTitles, 10u);
}

TEST_F(CatalogueHandlerTest, CategoryListHasADozenCategoriesAndOneThatCannotBeOpened) {
    json categories = getJson("/scripts/jsonNew.php?q=cats")["data"]["content"];
    // Twelve categories that open plus the one that does not.
    ASSERT_EQ(categories.size(), 13u);
    std::size_t openable = 0;
    for (const json& category : categories) {
        SCOPED_TRACE(category.dump());
        ASSERT_TRUE(category["title"].is_string());
        ASSERT_TRUE(category["VID"].is_string());
        ASSERT_TRUE(category["img"].is_string());
        const std::string img = category["img"];
        ASSERT_TRUE(img.starts_with(kBase));
        const std::string id = category["VID"];
        const unsigned thumbnailStatus = get(img.substr(std::string(kBase).size())).status;
        // A page of one item is enough, since the total is stated whatever the page size.
        json feed = getJson("/scripts/jsonNew.php?q=paged&genre=" + id + "&page=1&pageSize=1");
        // The presence of "cat" is what marks a category as one that opens. The one without it
        // still has an id, but its thumbnail is missing and its feed is empty.
        if (category.contains("cat")) {
            ++openable;
            EXPECT_EQ(thumbnailStatus, 200u);
            EXPECT_GT(feed["data"]["total"], 0);
        } else {
            EXPECT_EQ(id, "99");
            EXPECT_EQ(thumbnailStatus, 404u);  // the program keeps its placeholder
            EXPECT_EQ(feed["data"]["total"], 0);
        }
    }
    EXPECT_EQ(openable, 12u);
}

TEST_F(CatalogueHandlerTest, PagesCountFromOneAndTheLastPageHoldsTheRest) {
    struct Case {
        std::string feed;
        std::size_t pageSize;
    };
    // Category 1 spans several pages of 35; category 11 fits in one.
    const Case cases[] = {{"/scripts/jsonNew.php?q=paged", 35},
                          {"/scripts/jsonNew.php?q=paged", 7},
                          {"/scripts/jsonNew.php?q=paged", 300},
                          {"/scripts/jsonNew.php?q=paged&genre=1", 35},
                          {"/scripts/jsonNew.php?q=paged&genre=11", 35},
                          {"/scripts/jsonNew.php?q=paged&search=the", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed + " by " + std::to_string(c.pageSize));
        const json all = whole(c.feed);
        // Division rounded up. 300 items by 35 give (300 + 34) / 35 = 9 pages, by 7 they give 43,
        // and by 300 exactly 1.
        const std::size_t pages = (all.size() + c.pageSize - 1) / c.pageSize;
        json joined = json::array();
        // Goes one page past the last, which must be an empty page with status 200 and not an
        // error.
        for (std::size_t page = 1; page <= pages + 1; ++page) {
            json answer = getJson(c.feed + "&page=" + std::to_string(page) + "&pageSize=" + std::to_string(c.pageSize));
            EXPECT_EQ(answer["data"]["total"], all.size());
            const json& content = answer["data"]["content"];
            // For 300 items by 35, pages 1 to 8 hold 35 each, page 9 holds 300 - 8 * 35 = 20 and
            // page 10 holds none.
            const std::size_t expected = page < pages ? c.pageSize : page == pages ? all.size() - (pages - 1) * c.pageSize : 0;
            EXPECT_EQ(content.size(), expected) << "page " << page;
            for (const json& item : content) joined.push_back(item);
        }
        // Equality with the feed fetched in one go shows that no item is lost, repeated or moved
        // at a page boundary.
        EXPECT_EQ(joined, all);
    }
    // Guards the choice of cases above: more than 70 items need at least three pages of 35, and
    // fewer than 35 fit in one.
    EXPECT_GT(whole("/scripts/jsonNew.php?q=paged&genre=1").size(), 70u);
    EXPECT_LT(whole("/scripts/jsonNew.php?q=paged&genre=11").size(), 35u);
}

TEST_F(CatalogueHandlerTest, SearchMatchesTitlesIgnoringCaseOnThePercentDecodedText) {
    auto titles = [this](const std::string& feed) {
        std::vector<std::string> found;
        // An item found without a title appears as its whole JSON text, which then shows up in the
        // failed comparison.
        for (const json& item : whole(feed)) found.push_back(item.value("title", item.dump()));
        return found;
    };
    using Titles = std::vector<std::string>;
    struct Case {
        std::string search;
        Titles expected;
    };
    // The searches are percent-encoded UTF-8, with the decoded text beside some of them. They mix
    // upper and lower case in Latin, Greek and Cyrillic, so folding ASCII letters alone would not
    // match them. A space may be written as %20 or as a plus sign, and %29 is a closing bracket.
    const Case cases[] = {
        {"cr%C3%88ME", {"Crème Brûlée in Five Minutes"}},                               // CRÈME
        {"%CE%98%CE%86%CE%9B%CE%91%CE%A3%CE%A3%CE%91", {"Ωραία Θάλασσα"}},              // ΘΆΛΑΣΣΑ
        {"%D0%BD%D0%9E%D0%A7%D0%9D%D0%BE%D0%99", {"Ночной Город"}},                    // нОЧНоЙ
        {"%C5%BB%C3%B3%C5%81%C4%86", {"Żółć i Łódź"}},                                   // ŻóŁĆ
        {"WELCOME%20to", {"Welcome to Tovix"}},
        {"welcome+TO+tovix", {"Welcome to Tovix"}},
        {"tokyo%20at%20night%29", {"東京の夜 (Tokyo at Night)"}},
        {"%E6%9D%B1%E4%BA%AC", {"東京の夜 (Tokyo at Night)"}},
        {"2048", {}},  // the number title is no text to match
        {"no%20such%20title", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titles("/scripts/jsonNew.php?q=paged&search=" + c.search), c.expected) << c.search;
    }

    // Every title holding "harbour" in any case, and no other; within a category, only its own.
    const Titles harbour = titles("/scripts/jsonNew.php?q=paged&search=HarBOUR");
    // Counted independently of the search, by walking the whole feed.
    std::size_t expected = 0;
    // Leaving out the first letter counts both "Harbour" and "harbour". A missing title is read as
    // null and a number is no string, so both stop at the left side of && before get() could
    // throw.
    for (const json& item : whole("/scripts/jsonNew.php?q=paged"))
        expected += item.value("title", json()).is_string() && item["title"].get<std::string>().find("arbour") != std::string::npos;
    EXPECT_EQ(harbour.size(), expected);
    // Keeps the comparison above from passing with 0 on both sides.
    EXPECT_GT(expected, 5u);
    for (const json& item : whole("/scripts/jsonNew.php?q=paged&genre=2&search=harbour")) EXPECT_EQ(item["genre"], "2");
}

TEST_F(CatalogueHandlerTest, TheSameSeedMakesTheSameCatalogue) {
    // `again` uses the default seed like the fixture's handler, while `other` is given the seed 7.
    // The feed, a thumbnail and the configuration must each be repeatable byte for byte, and
    // another seed must change the feed.
    CatalogueHandler again, other(7);
    Request request;
    request.target = "/scripts/jsonNew.php?q=paged&page=1&pageSize=300";
    EXPECT_EQ(handler.handle(request).body, again.handle(request).body);
    EXPECT_NE(handler.handle(request).body, other.handle(request).body);
    request.target = "/thumbs/1050.jpg";
    EXPECT_EQ(handler.handle(request).body, again.handle(request).body);
    request.target = "/KestruneData.plist";
    EXPECT_EQ(handler.handle(request).body, again.handle(request).body);
}

TEST_F(CatalogueHandlerTest, ThumbnailsAreJpegsOfTheVideosOwnHeights) {
    // The TurboJPEG handle is a plain void pointer, so the unique_ptr is given tjDestroy to
    // release it when the test ends.
    std::unique_ptr<void, decltype(&tjDestroy)> decompressor(tjInitDecompress(), &tjDestroy);
    // Reads just the JPEG header, without decoding the picture. If that fails the size stays 0 by
    // 0 and the range checks fail too.
    auto size = [&](const std::string& target) {
        Response response = get(target);
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        EXPECT_EQ(tjDecompressHeader3(decompressor.get(), reinterpret_cast<const unsigned char*>(response.body.data()),
                                      response.body.size(), &width, &height, &subsampling, &colourspace),
                  0)
            << target;
        return std::pair{width, height};
    };
    std::set<int> heights;
    const json items = getJson("/scripts/jsonNew.php?q=paged&page=1&pageSize=60")["data"]["content"];
    for (const json& item : items) {
        // The item at position 20 has null for its image, so there is nothing to fetch.
        if (!item["img"].is_string()) continue;
        auto [width, height] = size(item["img"].get<std::string>().substr(std::string(kBase).size()));
        EXPECT_EQ(width, 160);
        EXPECT_GE(height, 90);
        EXPECT_LE(height, 240);
        heights.insert(height);
    }
    // At most 59 of the 60 items have a thumbnail, and more than 30 different heights among them
    // show that the height varies by video.
    EXPECT_GT(heights.size(), 30u);
    // Category pictures have one fixed square size, unlike the video thumbnails.
    EXPECT_EQ(size("/thumbs/cat-1.jpg"), (std::pair{88, 88}));
    // The same picture must come out byte for byte the same when it is asked for twice.
    EXPECT_EQ(get("/thumbs/1001.jpg").body, get("/thumbs/1001.jpg").body);
}

TEST_F(CatalogueHandlerTest, VideoPagesLinkToMediaFilesAnotherVideoAndAnOutsidePage) {
    Response page = get("/scripts/viewVid.php?q=1001");
    const std::string& html = page.body;
    EXPECT_NE(html.find("<h1>Welcome to Tovix</h1>"), std::string::npos);
    EXPECT_NE(html.find("src=\"" + std::string(kBase) + "/thumbs/1001.jpg\""), std::string::npos);
    std::vector<std::string> links;
    // Captures what stands between the quotes. The iterator below keeps referring to this regex
    // and to `html`, so both have to be named objects that outlive the loop.
    const std::regex href("href=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), href); it != std::sregex_iterator(); ++it)
        links.push_back((*it)[1]);
    // The order counts: the two media files, the redirect, the next video and last the outside
    // page.
    const std::vector<std::string> expected{std::string(kBase) + "/media/1001.mp4", std::string(kBase) + "/media/1001.mov",
                                            std::string(kBase) + "/redirect/1001.mp4", "/scripts/viewVid.php?q=1002",
                                            "http://www.example.com/"};
    EXPECT_EQ(links, expected);
    for (const std::string& link : links) {
        // The link to the next video is relative and the last one leads outside, so neither starts
        // with the base and neither is requested here.
        if (!link.starts_with(kBase)) continue;
        Response target = get(link.substr(std::string(kBase).size()));
        EXPECT_TRUE(target.status == 200 || target.status == 302) << link;
    }

    // Item 1013 is the one without a title, so its page falls back to a fixed heading.
    EXPECT_NE(get("/scripts/viewVid.php?q=1013").body.find("<h1>Untitled video</h1>"), std::string::npos);
    // The last video's "next" wraps round to the first.
    EXPECT_NE(get("/scripts/viewVid.php?q=1300").body.find("href=\"/scripts/viewVid.php?q=1001\""), std::string::npos);
}

TEST_F(CatalogueHandlerTest, AddressesInAnswersFollowTheHostAskedFor) {
    // Builds the request itself, because get() always sends a Host header and two of these checks
    // need none or an unusual one.
    auto img = [this](std::vector<std::pair<std::string, std::string>> headers) {
        Request request;
        request.target = "/scripts/jsonNew.php?q=paged&page=1&pageSize=1";
        request.headers = std::move(headers);
        return json::parse(handler.handle(request).body)["data"]["content"][0]["img"].get<std::string>();
    };
    // The base used when a request brings no usable Host.
    handler.setBaseUrl("http://127.0.0.1:4567");
    // The header name is given in lower case here and must be found all the same. The request's
    // host wins over the base set above.
    EXPECT_EQ(img({{"host", "localhost:9000"}}), "http://localhost:9000/thumbs/1001.jpg");
    EXPECT_EQ(img({}), "http://127.0.0.1:4567/thumbs/1001.jpg");
    // A value that is not a host name must not be copied into the answer, so the base address is
    // used in its place.
    EXPECT_EQ(img({{"Host", "x\"><script>"}}), "http://127.0.0.1:4567/thumbs/1001.jpg");
}

TEST_F(CatalogueHandlerTest, MediaFilesAnswerByteRanges) {
    const Response whole = get("/media/1001.mp4");
    // The length comes from MediaFile itself, so the served body is checked against a figure that
    // did not pass through the handler.
    const std::uint64_t length = MediaFile::length("1001");
    ASSERT_EQ(whole.status, 200u);
    ASSERT_EQ(whole.body.size(), length);
    EXPECT_EQ(whole.header("Accept-Ranges"), "bytes");
    // The file name is the title with hyphens for spaces. Item 1013 has no title, so the name is
    // made from its VID.
    EXPECT_EQ(whole.header("Content-Disposition"), "attachment; filename=\"Welcome-to-Tovix.mp4\"");
    EXPECT_EQ(get("/media/1013.mov").header("Content-Disposition"), "attachment; filename=\"video-1013.mov\"");
    // In an MP4 file bytes 4 to 7 name the first box, after its four-byte size.
    EXPECT_EQ(whole.body.substr(4, 4), "ftyp") << "a real clip, which players take whatever the extension";
    std::set<std::uint64_t> lengths;
    // Looks at the 30 videos from 1001 to 1030; the set keeps the distinct lengths.
    for (int vid = 1001; vid < 1031; ++vid) lengths.insert(MediaFile::length(std::to_string(vid)));
    EXPECT_GE(lengths.size(), 4u) << "lengths differ from video to video";

    const std::string size = std::to_string(length);
    struct Case {
        std::string range;
        unsigned status;
        std::uint64_t first, last;  // of a 206
    };
    // An end past the file is cut to length - 1, and a suffix longer than the file yields all of
    // it. A range that starts at the length, or a suffix of 0, has no byte to give and gets 416.
    // Reversed, multiple, malformed or non-byte ranges are treated as if no Range had been sent.
    // The unit is matched in any case.
    const Case cases[] = {
        {"bytes=0-99", 206, 0, 99},
        {"bytes=100-", 206, 100, length - 1},
        {"bytes=-10", 206, length - 10, length - 1},
        {"bytes=-99999999", 206, 0, length - 1},
        {"bytes=5-99999999", 206, 5, length - 1},
        {"BYTES=7-7", 206, 7, 7},
        {"bytes=" + std::to_string(length - 1) + "-", 206, length - 1, length - 1},
        {"bytes=" + size + "-", 416, 0, 0},
        {"bytes=-0", 416, 0, 0},
        {"bytes=5-2", 200, 0, 0},  // ignored: the whole file
        {"bytes=0-1,5-6", 200, 0, 0},
        {"items=0-1", 200, 0, 0},
        {"bytes=x-1", 200, 0, 0},
        {"bytes=", 200, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        Response part = get("/media/1001.mp4", {{"Range", c.range}});
        ASSERT_EQ(part.status, c.status);
        if (c.status == 206) {
            EXPECT_EQ(part.header("Content-Range"),
                      "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + "/" + size);
            // Both ends of a range are inclusive, hence the + 1: "bytes=0-99" is 100 bytes and
            // "bytes=7-7" is one.
            EXPECT_EQ(part.body, whole.body.substr(c.first, c.last - c.first + 1));
        } else if (c.status == 416) {
            // A 416 has no range to state, so it gives a star and the full size, from which the
            // client can correct its request.
            EXPECT_EQ(part.header("Content-Range"), "bytes */" + size);
        } else {
            EXPECT_EQ(part.body, whole.body);
            // A 200 carries the whole file, so a Content-Range beside it would be misleading.
            EXPECT_FALSE(part.header("Content-Range"));
        }
    }

    Response redirect = get("/redirect/1001.mp4");
    EXPECT_EQ(redirect.header("Location"), std::string(kBase) + "/media/1001.mp4");
}

// If-Range lets a client resume a download only when the file is still the one it began with. A
// matching validator yields the rest of the file, while any other yields the whole file afresh.
TEST_F(CatalogueHandlerTest, MediaFilesCarryValidatorsThatIfRangeChecksAndAVersionSwitchChanges) {
    const Response first = get("/media/1001.mp4");
    const std::string etag(first.header("ETag").value_or(""));
    const std::string lastModified(first.header("Last-Modified").value_or(""));
    EXPECT_EQ(etag, "\"1001-v1\"");
    EXPECT_EQ(lastModified, "Mon, 02 Feb 2026 12:00:00 GMT");
    struct Case { std::string ifRange; unsigned status; };
    // Either validator may be used. An ETag of another version and a date one day earlier both
    // fail to match, so the range is dropped.
    const Case cases[] = {{etag, 206}, {lastModified, 206}, {"\"1001-v0\"", 200}, {"Sun, 01 Feb 2026 12:00:00 GMT", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ifRange);
        const Response part = get("/media/1001.mp4", {{"Range", "bytes=100-"}, {"If-Range", c.ifRange}});
        EXPECT_EQ(part.status, c.status);
        // The 206 body begins at byte 100, the 200 body at byte 0.
        EXPECT_EQ(part.body, first.body.substr(c.status == 206 ? 100 : 0));
    }

    // The file changes between two requests: other bytes of the same length, other validators.
    ASSERT_FALSE(handler.switches().apply({{"media_version", "2"}}));
    // Asks to resume with the old ETag after the switch. The whole new file must come back, or the
    // client would join the first bytes of one version to the rest of another. The equal length
    // means that size alone could not reveal the change.
    const Response changed = get("/media/1001.mp4", {{"Range", "bytes=100-"}, {"If-Range", etag}});
    EXPECT_EQ(changed.status, 200u);
    EXPECT_EQ(changed.body.size(), first.body.size());
    EXPECT_NE(changed.body, first.body);
    EXPECT_EQ(changed.header("ETag"), "\"1001-v2\"");
    EXPECT_NE(changed.header("Last-Modified"), first.header("Last-Modified"));
    // apply() gives a true result when it refuses a setting, so the expectation is the opposite
    // way round from the calls that should succeed. The reset after it must bring back the first
    // version's bytes.
    EXPECT_TRUE(handler.switches().apply({{"media_version", "two"}}));
    ASSERT_FALSE(handler.switches().apply({{"reset", ""}}));
    EXPECT_EQ(get("/media/1001.mp4").body, first.body);

    // A title beyond ASCII goes as filename* too, beside the plain name.
    const std::string disposition(get("/media/1041.mp4").header("Content-Disposition").value_or(""));
    EXPECT_TRUE(disposition.starts_with("attachment; filename=\"")) << disposition;
    EXPECT_NE(disposition.find("; filename*=UTF-8''"), std::string::npos) << disposition;
    // In filename* the bytes beyond ASCII are percent-encoded, so a percent sign has to appear.
    EXPECT_NE(disposition.find('%'), std::string::npos) << disposition;
}

// What a decoded "/KestruneData.plist" holds.
struct ConfigSeen {
    // Stays false for a body that is empty or is no property list, in which case the other fields
    // keep their defaults.
    bool parsed = false;
    plist_type root = PLIST_NONE;
    // Which of the three known keys are present; others are not looked for.
    std::set<std::string> keys;
    // PLIST_NONE when the key is absent. It also decides which of the two fields below is filled:
    // the text for a string, the number for an integer.
    plist_type myIntType = PLIST_NONE;
    std::string myIntText;
    std::int64_t myInt = 0;
};

// Reduces an answer to plain values that a table row can be compared with. Whatever cannot be
// decoded leaves the defaults, so broken answers need no separate path in the tests.
ConfigSeen decodeConfig(const std::string& body) {
    ConfigSeen seen;
    plist_t root = nullptr;
    // An empty body is not handed to the parser. When parsing fails, root stays null and the next
    // line returns.
    if (!body.empty()) plist_from_memory(body.data(), static_cast<std::uint32_t>(body.size()), &root);
    if (!root) return seen;
    seen.parsed = true;
    seen.root = plist_get_node_type(root);
    // An array as the root decodes well but has no keys, so just `parsed` and `root` are filled.
    if (seen.root == PLIST_DICT) {
        for (const char* key : {"OrvanAppsMobClixID", "KestruneId", "myInt"})
            if (plist_dict_get_item(root, key)) seen.keys.insert(key);
        if (plist_t myInt = plist_dict_get_item(root, "myInt")) {
            seen.myIntType = plist_get_node_type(myInt);
            if (seen.myIntType == PLIST_UINT) {
                std::uint64_t value = 0;
                plist_get_uint_val(myInt, &value);
                // The library hands the integer over as unsigned 64-bit. The value -1 arrives as
                // 18446744073709551615, and the cast turns it back into -1.
                seen.myInt = static_cast<std::int64_t>(value);
            } else if (seen.myIntType == PLIST_STRING) {
                char* text = nullptr;
                plist_get_string_val(myInt, &text);
                seen.myIntText = text;
                // libplist returns an allocated copy of the string, which the caller has to free
                // once it is stored.
                std::free(text);
            }
        }
    }
    // Frees the whole tree, including the items obtained from it, so everything needed has been
    // copied into `seen` by now.
    plist_free(root);
    return seen;
}

TEST_F(CatalogueHandlerTest, AdvertisingConfigurationHasTwoDistinctGuidsAndFiftyPercent) {
    Response response = get("/KestruneData.plist");
    EXPECT_TRUE(response.body.starts_with("<?xml"));
    plist_t root = nullptr;
    plist_from_memory(response.body.data(), static_cast<std::uint32_t>(response.body.size()), &root);
    ASSERT_TRUE(root);
    // A key that is missing or holds no string leaves value null and gives an empty text, which
    // then fails the pattern below. The string is copied before its buffer is freed.
    auto text = [root](const char* key) {
        char* value = nullptr;
        plist_get_string_val(plist_dict_get_item(root, key), &value);
        std::string copy = value ? value : "";
        std::free(value);
        return copy;
    };
    // Upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
    const std::regex guid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    const std::string a = text("OrvanAppsMobClixID"), b = text("KestruneId");
    // Both texts are copies, so the tree can go before the checks.
    plist_free(root);
    EXPECT_TRUE(std::regex_match(a, guid)) << a;
    EXPECT_TRUE(std::regex_match(b, guid)) << b;
    EXPECT_NE(a, b);
    EXPECT_EQ(a, handler.advertisingConfig().mobClixId());
    EXPECT_EQ(decodeConfig(response.body).myInt, 50);
}

TEST_F(CatalogueHandlerTest, ConfigurationSwitchesShapeTheAnswer) {
    // The full set of keys, expected in each row that yields a dictionary and leaves none out.
    const std::set<std::string> all{"OrvanAppsMobClixID", "KestruneId", "myInt"};
    struct Case {
        std::string settings;
        unsigned status;
        std::string bodyStart;
        bool parsed;
        plist_type root;
        std::set<std::string> keys;
        plist_type myIntType;
        std::string myIntText;
        std::int64_t myInt;
    };
    // The rows run in order on one handler. Plain config=missing leaves out KestruneId, and
    // config_key picks another key. A key named in an earlier row does not affect a later mode:
    // myint-text after a missing row has all three keys again. Without config_value the text is
    // "57", and config=myint turns the given value into an integer, including -1 and 0.
    const Case cases[] = {
        {"config=normal", 200, "<?xml", true, PLIST_DICT, all, PLIST_UINT, "", 50},
        {"config=html404", 404, "<!DOCTYPE html>", false, PLIST_NONE, {}, PLIST_NONE, "", 0},
        {"config=binary", 200, "bplist00", true, PLIST_DICT, all, PLIST_UINT, "", 50},
        {"config=missing", 200, "<?xml", true, PLIST_DICT, {"OrvanAppsMobClixID", "myInt"}, PLIST_UINT, "", 50},
        {"config=missing&config_key=OrvanAppsMobClixID", 200, "<?xml", true, PLIST_DICT, {"KestruneId", "myInt"},
         PLIST_UINT, "", 50},
        {"config=missing&config_key=myInt", 200, "<?xml", true, PLIST_DICT, {"OrvanAppsMobClixID", "KestruneId"},
         PLIST_NONE, "", 0},
        {"config=myint-text", 200, "<?xml", true, PLIST_DICT, all, PLIST_STRING, "57", 0},
        {"config=myint-text&config_value=12", 200, "<?xml", true, PLIST_DICT, all, PLIST_STRING, "12", 0},
        {"config=myint&config_value=-1", 200, "<?xml", true, PLIST_DICT, all, PLIST_UINT, "", -1},
        {"config=myint&config_value=100", 200, "<?xml", true, PLIST_DICT, all, PLIST_UINT, "", 100},
        {"config=myint&config_value=0", 200, "<?xml", true, PLIST_DICT, all, PLIST_UINT, "", 0},
        {"config=empty", 200, "", false, PLIST_NONE, {}, PLIST_NONE, "", 0},
        {"config=array", 200, "<?xml", true, PLIST_ARRAY, {}, PLIST_NONE, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        set(c.settings);
        Response response = get("/KestruneData.plist");
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.delivery, Response::Delivery::Now);
        EXPECT_TRUE(response.body.starts_with(c.bodyStart));
        // Every text starts with the empty one, so the check above proves nothing for the empty
        // answer and the body is compared outright.
        if (c.bodyStart.empty()) {
            EXPECT_EQ(response.body, "");
        }
        ConfigSeen seen = decodeConfig(response.body);
        EXPECT_EQ(seen.parsed, c.parsed);
        EXPECT_EQ(seen.root, c.root);
        EXPECT_EQ(seen.keys, c.keys);
        EXPECT_EQ(seen.myIntType, c.myIntType);
        EXPECT_EQ(seen.myIntText, c.myIntText);
        EXPECT_EQ(seen.myInt, c.myInt);
    }
    set("config=no-answer");
    // Never stands for a request that gets no answer. The switch is limited to the configuration,
    // so the category list still comes at once.
    EXPECT_EQ(get("/KestruneData.plist").delivery, Response::Delivery::Never);
    EXPECT_EQ(get("/scripts/jsonNew.php?q=cats").delivery, Response::Delivery::Now);
}

TEST_F(CatalogueHandlerTest, FeedSwitchesShapeTheFeedsAndOnlyThem) {
    struct Case {
        std::string settings;
        unsigned pagedStatus;
        bool pagedArray;
        // Left at 0 in the rows for a 500 and for a bare array, where no total is read.
        std::int64_t total;  // stated by a paged dictionary answer
        std::chrono::milliseconds pagedDelay;
        unsigned catsStatus;
        bool catsArray;
        std::chrono::milliseconds catsDelay;
    };
    using std::chrono::milliseconds;
    // The rows share one handler, so each starts from what the previous one left. feed_delay=250
    // lasts through the two feed_total rows, because they do not set feed, and ends at
    // feed=normal. An empty feed_total gives the real count of 300 back. The cats settings work in
    // the same way but leave the paged feed alone.
    const Case cases[] = {
        {"reset", 200, false, 300, milliseconds(0), 200, false, milliseconds(0)},
        {"feed=500", 500, false, 0, milliseconds(0), 200, false, milliseconds(0)},
        {"feed=201", 201, false, 300, milliseconds(0), 200, false, milliseconds(0)},
        {"feed=array", 200, true, 0, milliseconds(0), 200, false, milliseconds(0)},
        {"feed=normal&feed_delay=250", 200, false, 300, milliseconds(250), 200, false, milliseconds(0)},
        {"feed_total=7", 200, false, 7, milliseconds(250), 200, false, milliseconds(0)},  // keeps the delay
        {"feed_total=", 200, false, 300, milliseconds(250), 200, false, milliseconds(0)},
        {"feed=normal", 200, false, 300, milliseconds(0), 200, false, milliseconds(0)},  // clears the delay
        {"feed=201&feed_total=0", 201, false, 0, milliseconds(0), 200, false, milliseconds(0)},
        {"reset&cats=500", 200, false, 300, milliseconds(0), 500, false, milliseconds(0)},
        {"cats=201", 200, false, 300, milliseconds(0), 201, false, milliseconds(0)},
        {"cats=array&cats_delay=40", 200, false, 300, milliseconds(0), 200, true, milliseconds(40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        set(c.settings);
        Response paged = get("/scripts/jsonNew.php?q=paged&page=1&pageSize=35");
        EXPECT_EQ(paged.status, c.pagedStatus);
        EXPECT_EQ(paged.delay, c.pagedDelay);
        // A delay of 0 counts as immediate delivery and not as a delayed one of no length.
        EXPECT_EQ(paged.delivery, c.pagedDelay.count() ? Response::Delivery::AfterDelay : Response::Delivery::Now);
        // The body of a 500 is not parsed, as it need not be JSON.
        if (c.pagedStatus != 500) {
            json body = json::parse(paged.body);
            EXPECT_EQ(body.is_array(), c.pagedArray);
            // In the array form the items stand at the top level, without the "data" and "content"
            // around them.
            const json& content = c.pagedArray ? body : body["data"]["content"];
            // The page stays full whatever total is stated: with feed_total=7 the answer still
            // brings 35 items.
            EXPECT_EQ(content.size(), 35u);
            if (!c.pagedArray) {
                EXPECT_EQ(body["data"]["total"], c.total);
            }
        }
        Response cats = get("/scripts/jsonNew.php?q=cats");
        EXPECT_EQ(cats.status, c.catsStatus);
        EXPECT_EQ(cats.delay, c.catsDelay);
        if (c.catsStatus != 500) {
            EXPECT_EQ(json::parse(cats.body).is_array(), c.catsArray);
        }
        // None of the feed or category switches may touch the configuration.
        EXPECT_EQ(get("/KestruneData.plist").status, 200u);
    }
}

TEST_F(CatalogueHandlerTest, ControlIsAllOrNothingAndOnlyFromLoopback) {
    struct Case {
        std::string settings;
        unsigned status;
    };
    // Most rows pair a valid config=binary with one bad setting. If settings were applied one by
    // one, the mode would already be binary when the bad one was met, so a mode that is still
    // Normal shows that they are checked first.
    const Case refused[] = {
        {"config=binary&feed=teapot", 400},   // nothing applies when one setting is bad
        {"config=binary&colour=blue", 400},
        {"config=sometimes", 400},
        {"config=missing&config_key=Other", 400},
        {"config=myint&config_value=lots", 400},
        {"config=binary&feed_delay=600000", 400},  // past the longest delay
        {"config=binary&feed_delay=-1", 400},
        {"config=binary&feed_total=seven", 400},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(get("/__control?" + c.settings).status, c.status) << c.settings;
        EXPECT_EQ(handler.switches().config().mode, ConfigMode::Normal) << c.settings;
    }

    Request outside;
    outside.target = "/__control?config=binary";
    // Requests made through get() keep the default remote address, which is let in. This one comes
    // from elsewhere, and both the switches and the log must refuse it.
    outside.remoteAddress = "10.1.2.3";
    EXPECT_EQ(handler.handle(outside).status, 403u);
    outside.target = "/__control/log";
    EXPECT_EQ(handler.handle(outside).status, 403u);
    // The refused request must not have changed the mode either.
    EXPECT_EQ(handler.switches().config().mode, ConfigMode::Normal);

    set("config=missing&config_key=myInt&feed=201&feed_delay=5&feed_total=9&cats=array&cats_delay=6");
    // Without settings the address lists the current ones, one per line in a fixed order.
    // config_value was not given and shows its default of 57.
    EXPECT_EQ(get("/__control").body,
              "config=missing\nconfig_key=myInt\nconfig_value=57\nfeed=201\nfeed_delay=5\nfeed_total=9\n"
              "cats=array\ncats_delay=6\nmedia_version=1\n");
    set("reset");
    // The state after a reset. An empty feed_total means that no other total is imposed.
    EXPECT_EQ(get("/__control").body,
              "config=normal\nconfig_key=KestruneId\nconfig_value=57\nfeed=normal\nfeed_delay=0\nfeed_total=\n"
              "cats=normal\ncats_delay=0\nmedia_version=1\n");
}

TEST_F(CatalogueHandlerTest, RequestLogKeepsTheOrderAndLeavesControlOut) {
    get("/Tovix.php");
    get("/__control?feed=500");
    get("/scripts/jsonNew.php?q=paged&search=a%20b&page=2&pageSize=35");
    get("/nowhere");
    get("/__control");
    // Requests are logged whether they succeed or not: the feed was switched to 500 and /nowhere
    // does not exist, yet both appear. Targets are kept as they were sent, with %20 left
    // undecoded.
    const std::vector<std::string> expected{"/Tovix.php", "/scripts/jsonNew.php?q=paged&search=a%20b&page=2&pageSize=35",
                                            "/nowhere"};
    EXPECT_EQ(handler.requestLog().targets(), expected);
    // Reading the log does not add an entry to it.
    EXPECT_EQ(get("/__control/log").body, "/Tovix.php\n/scripts/jsonNew.php?q=paged&search=a%20b&page=2&pageSize=35\n"
                                          "/nowhere\n");
    // `clear` works by being present, without a value.
    EXPECT_EQ(get("/__control/log?clear").status, 200u);
    EXPECT_EQ(handler.requestLog().size(), 0u);
}

}  // namespace
}  // namespace catalogue_server
