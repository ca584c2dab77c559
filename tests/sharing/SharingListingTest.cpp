// The listing page of the downloads folder and of its folders, and the files its links fetch.
#include "tests/sharing/SharingFixture.h"

#include "downloads/MyHTTPConnection.h"

#include <map>
#include <regex>

namespace sharingtest {
namespace {

// One link as it stands in the page, with nothing decoded: a label still holds entities such as
// &lt; and an href its percent escapes. Expected values must be written the same way.
struct Item {
    std::string href;
    std::string label;
};

// Collects the links in page order by matching the whole block of markup around each. A match
// consumes the newline on both sides, so two neighbouring blocks need a newline each; with one
// shared between them the second would not be found. A raw quote in an href or a raw "<" in a
// label also stops a match, so an unescaped name shows up as a missing item.
std::vector<Item> items(const std::string& page) {
    static const std::regex kItem("\n<a href=\"([^\"]*)\">\n<div>\n<label>([^<]*)</label>\n</div>\n</a>\n");
    std::vector<Item> found;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), kItem); it != std::sregex_iterator(); ++it)
        found.push_back({(*it)[1], (*it)[2]});
    return found;
}

// Drops the page order, so that a listing can be compared whatever order the folder is read in. Of
// two items with the same label the later href stays.
std::map<std::string, std::string> byLabel(const std::vector<Item>& list) {
    std::map<std::string, std::string> map;
    for (const Item& item : list) map[item.label] = item.href;
    return map;
}

// Needs style.css to be readable among the resources, because the optional is dereferenced
// directly.
std::string styleSheet() { return *read(core::Sandbox::resource("style.css")); }

class SharingListingTest : public SharingTest {
protected:
    // The tree is complete before the base class starts the server; write() creates the missing
    // folders, the root among them. The name made of markup characters needs escaping both as
    // label and as href.
    void SetUp() override {
        write(root / "a.txt", "A");
        write(root / "sub" / "inner.txt", "inner");
        write(root / "sub" / "deeper" / "deep.txt", "deep");
        write(root / "with space" / "x.txt", "x");
        write(root / "<&\">.txt", "odd");
        write(root / "site" / "index.html", "<p>site</p>");
        fs::create_directories(root / "empty");
        SharingTest::SetUp();
    }
};

// A folder with a single file makes the whole page predictable, as no order of items comes into
// it. The body is compared byte for byte, including the spaces before some line ends.
TEST_F(SharingListingTest, ThePageIsTheFixedFrameAroundOneLinkPerItem) {
    fs::create_directories(root / "one");
    write(root / "one" / "only.txt", "1");
    auto reply = get("/one/");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(reply->body, "<html>\n<head><title>Files from </title>\n" + styleSheet() +
                               "\n<meta name=\"viewport\" content=\"width=device-width, maximum-scale=1.0\" /> \n"
                               "</head> \n<body class=\"pinstripe\">\n<panel><label>OrvanDL Documents</label>\n"
                               "<fieldset>\n<a href=\"only.txt\">\n<div>\n<label>only.txt</label>\n</div>\n</a>\n"
                               "</fieldset>\n</panel></body></html>");
}

TEST_F(SharingListingTest, TheRootListsEveryItemAtEveryDepthEachFolderBeforeItsContent) {
    auto reply = get("/");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);  // "site" holds an index.html; the root does not
    const auto list = items(reply->body);
    // Labels are HTML-escaped, while hrefs are percent-encoded first and then HTML-escaped. In the
    // odd name "<" becomes %3C, the quote %22 and ">" %3E, but "&" is left by the percent encoding
    // and so appears as &amp;. A slash between folders stays as it is, and a folder's entry ends
    // in one.
    const std::map<std::string, std::string> expected{
        {"a.txt", "a.txt"},
        {"sub/", "sub/"},
        {"sub/inner.txt", "sub/inner.txt"},
        {"sub/deeper/", "sub/deeper/"},
        {"sub/deeper/deep.txt", "sub/deeper/deep.txt"},
        {"with space/", "with%20space/"},
        {"with space/x.txt", "with%20space/x.txt"},
        {"&lt;&amp;&quot;&gt;.txt", "%3C&amp;%22%3E.txt"},
        {"site/", "site/"},
        {"site/index.html", "site/index.html"},
        {"empty/", "empty/"},
    };
    EXPECT_EQ(byLabel(list), expected);
    // Positions in the page, which the map comparison cannot see. Just the order from parent to
    // child is checked; siblings may come in any order.
    std::map<std::string, std::size_t> place;
    for (std::size_t i = 0; i < list.size(); ++i) place[list[i].label] = i;
    EXPECT_LT(place["sub/"], place["sub/deeper/"]);
    EXPECT_LT(place["sub/deeper/"], place["sub/deeper/deep.txt"]);
    EXPECT_EQ(reply->body.find("<&\">"), std::string::npos);  // no name adds markup
}

TEST_F(SharingListingTest, AFolderListsOnlyItsOwnTreeWithLinksRelativeToIt) {
    for (const char* target : {"/sub/", "/sub"}) {  // without the final "/" still the listing
        SCOPED_TRACE(target);
        auto reply = get(target);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        // The same files that the root lists as "sub/inner.txt" and so on appear here without the
        // "sub/" prefix.
        EXPECT_EQ(byLabel(items(reply->body)), (std::map<std::string, std::string>{
                                                   {"inner.txt", "inner.txt"},
                                                   {"deeper/", "deeper/"},
                                                   {"deeper/deep.txt", "deeper/deep.txt"},
                                               }));
    }
    auto spaced = get("/with%20space/");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(byLabel(items(spaced->body)), (std::map<std::string, std::string>{{"x.txt", "x.txt"}}));
    auto empty = get("/empty/");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_TRUE(items(empty->body).empty());
    // The heading tells an empty listing, frame and all, from an empty body, in which items()
    // would find nothing either.
    EXPECT_NE(empty->body.find("OrvanDL Documents"), std::string::npos);
}

TEST_F(SharingListingTest, LinksFetchTheFilesAndAFolderWithAnIndexAnswersWithIt) {
    struct Case {
        const char* target;
        const char* body;
    };
    // The odd name is requested as a browser would after reading the listing: the href's &amp; is
    // decoded to a plain "&", while the percent escapes go to the server untouched.
    const Case cases[] = {
        {"/a.txt", "A"},
        {"/sub/deeper/deep.txt", "deep"},
        {"/with%20space/x.txt", "x"},
        {"/%3C&%22%3E.txt", "odd"},
        {"/site/", "<p>site</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto reply = get(c.target);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body, c.body);
    }
    EXPECT_EQ(get("/site/")->header("Content-Type"), "text/html; charset=utf-8");
}

TEST_F(SharingListingTest, FilesServeSingleByteRanges) {
    write(root / "digits.txt", "0123456789");
    // The third argument is a raw header line, so it carries its own line end.
    const auto ranged = [&](const std::string& range) {
        return whileServing([&] {
            RawClient client(port);
            return client.request("GET", "/digits.txt", "Range: " + range + "\r\n");
        });
    };
    // Both ends of a range count: 2-4 is three bytes, and the 10 in Content-Range is the file's
    // full size. A range from 20 starts beyond the last offset, 9, and cannot be satisfied.
    auto part = ranged("bytes=2-4");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, "234");
    EXPECT_EQ(part->header("Content-Range"), "bytes 2-4/10");
    EXPECT_EQ(servertest::statusOf(ranged("bytes=20-")), 416);
}

// An unknown name is answered with status 200 and a page without links, not with 404.
TEST_F(SharingListingTest, ANameThatIsNeitherFileNorFolderGetsAnEmptyListing) {
    auto reply = get("/nothing-here");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(items(reply->body).empty());
}

}  // namespace
}  // namespace sharingtest
