// Multipart uploads into the downloads folder's root.
#include "tests/sharing/SharingFixture.h"

#include <set>

namespace sharingtest {
namespace {

// Names of the direct entries, as a set because directory order is unspecified. Comparing the
// whole set also shows that an upload leaves no other file beside the stored one. The folder must
// exist, or the iterator throws.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class SharingUploadTest : public SharingTest {};

TEST_F(SharingUploadTest, StoresTheFileByItsLastNameInTheRootWithExactlyItsBytes) {
    // randomBytes plants "\r\n--" at offsets 100, 1097, 2094 and so on, so the content repeatedly
    // looks like the start of a delimiter without being one.
    const std::string content = randomBytes(100'000);
    // The delimiter as it stands between two parts, line end included; it serves to spell out the
    // bytes expected when two fields follow the file.
    const std::string D = "\r\n--" + std::string(kBoundary);
    const Part submit{"form-data; name=\"submit\"", "Upload", ""};
    const Part note{"form-data; name=\"note\"", "a note", ""};
    struct Case {
        const char* name;
        std::vector<Part> parts;
        const char* stored;    // nullptr: nothing stored
        std::string expected;  // the stored bytes
        int status = 200;
    };
    // The name is what follows the last slash or backslash, up to the closing quote: the Windows
    // path gives "report.txt", and "dir\" leaves an empty name, which stores nothing. The stored
    // bytes end at the delimiter before the last field, or at the closing one when the file stands
    // alone. With the note and submit fields behind the file, the expected bytes therefore include
    // the note's delimiter, header and text. Cases that store nothing are still answered with 200.
    const Case cases[] = {
        {"the file alone", {filePart("movie.bin", content)}, "movie.bin", content},
        {"a Windows path", {filePart("C:\\Users\\me\\My Files\\report.txt", "report")}, "report.txt", "report"},
        {"a name with slashes", {filePart("../../etc/passwd", "not there")}, "passwd", "not there"},
        {"a UTF-8 name", {filePart("r\xc3\xa9sum\xc3\xa9 \xe2\x9c\x93.txt", "cv")}, "r\xc3\xa9sum\xc3\xa9 \xe2\x9c\x93.txt", "cv"},
        {"a quote in the name ends it", {filePart("we\"ird.txt", "q")}, "we", "q"},
        {"an empty file", {filePart("empty.bin", "")}, "empty.bin", ""},
        {"one field after the file", {filePart("one.bin", content), submit}, "one.bin", content},
        {"two fields after the file", {filePart("two.bin", content), note, submit}, "two.bin",
         content + D + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\na note"},
        {"the name \"..\"", {filePart("..", "x")}, nullptr, ""},
        {"the name \".\"", {filePart(".", "x")}, nullptr, ""},
        {"an empty name", {filePart("", "x")}, nullptr, ""},
        {"a name ending in a backslash", {filePart("dir\\", "x")}, nullptr, ""},
        {"no quoted name", {{"form-data; name=file; filename=bare.txt", "x", ""}}, nullptr, ""},
    };
    // Sending a byte at a time can split delimiters and header lines at any point between two
    // reads; the result has to be the same as for the request sent whole.
    for (bool byteByByte : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? ", one byte a write" : ", whole"));
            // Each case starts from an empty folder, so a file left by an earlier one cannot
            // satisfy it. The server keeps running meanwhile, and the folder comes back under the
            // same path.
            fs::remove_all(root);
            fs::create_directories(root);
            auto reply = send(postRequest("/", multipart(c.parts)), byteByByte);
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status, c.status);
            if (!c.stored) {
                EXPECT_TRUE(namesIn(root).empty());
                continue;
            }
            EXPECT_EQ(namesIn(root), std::set<std::string>{c.stored});
            EXPECT_EQ(read(root / c.stored), c.expected);
        }
    }
}

TEST_F(SharingUploadTest, AnUploadReplacesAFileOfThatNameAndAnswersWithTheListingOfItsPath) {
    // Longer than the upload, so that overwriting in place without truncating would leave a tail
    // of the old text behind "new".
    write(root / "same.txt", "the old and much longer contents");
    write(root / "sub" / "keep.txt", "k");
    auto reply = send(postRequest("/sub/", multipart({filePart("same.txt", "new")})));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_NE(reply->body.find("keep.txt"), std::string::npos);  // the folder posted to is listed...
    EXPECT_EQ(read(root / "same.txt"), "new");                   // ...but the file goes to the root
    EXPECT_FALSE(fs::exists(root / "sub" / "same.txt"));
    // A link of the upload's name is replaced, never written through.
    const fs::path outside = root.parent_path() / "outside.txt";
    // The target lies beside the root, where a write that followed the link would change it.
    // Reading it back after the upload tells replacing the link from writing through it.
    write(outside, "outside");
    fs::create_symlink(outside, root / "link.txt");
    ASSERT_EQ(servertest::statusOf(send(postRequest("/", multipart({filePart("link.txt", "in")})))), 200);
    EXPECT_EQ(read(outside), "outside");
    EXPECT_FALSE(fs::is_symlink(root / "link.txt"));
    EXPECT_EQ(read(root / "link.txt"), "in");
}

TEST_F(SharingUploadTest, ABodyTooShortForAPartGets404AndStoresNothing) {
    // postRequest gives each body its true Content-Length, so the request itself is well formed
    // and the 404 concerns the body alone.
    for (const std::string body : {"x", "--b\r\n\r\n", "\r\n\r\nxyz"}) {
        SCOPED_TRACE(body);
        auto reply = send(postRequest("/", body));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 404);
        EXPECT_TRUE(namesIn(root).empty());
    }
}

// The part's header lines must end within the first piece of the body: past it nothing is stored, and
// the connection goes on to serve its next request.
TEST_F(SharingUploadTest, HeaderLinesBeyondTheFirstPieceStoreNothingAndLeaveTheConnectionWhole) {
    const std::string longName(40'000, 'n');
    // Two ways to make the header lines long: a file name of 40,000 characters inside the
    // Content-Disposition line, and an extra line of that length after a short name. The second
    // rides in on the part's type, which multipart() writes out verbatim.
    for (const std::string& body : {multipart({filePart(longName + ".txt", "x")}),
                                    multipart({{"form-data; name=\"file\"; filename=\"f.txt\"", "x",
                                                "text/plain\r\nX-Padding: " + std::string(40'000, 'p')}})}) {
        // Both requests share one connection. If part of the first body were left unread, the
        // server would take it for the start of the next request and the GET would fail.
        auto replies = whileServing([&] {
            RawClient client(port);
            client.send(postRequest("/", body));
            auto first = client.receive();
            auto second = client.request("GET", "/");
            return std::make_pair(first, second);
        });
        ASSERT_TRUE(replies.first);
        // Either status passes; the binding checks are that the next request succeeds and that the
        // folder stays empty.
        EXPECT_TRUE(replies.first->status == 404 || replies.first->status == 200) << replies.first->status;
        EXPECT_EQ(servertest::statusOf(replies.second), 200);
        EXPECT_TRUE(namesIn(root).empty());
    }
}

// Each reply is read before the next upload is sent, so the second begins on a connection that has
// finished the first. Every file contains its own name, which would reveal bytes mixed up between
// the two.
TEST_F(SharingUploadTest, UploadsOneAfterAnotherOnOneConnection) {
    auto statuses = whileServing([&] {
        RawClient client(port);
        std::vector<int> seen;
        for (const char* name : {"first.txt", "second.txt"}) {
            client.send(postRequest("/", multipart({filePart(name, name)})));
            seen.push_back(servertest::statusOf(client.receive()));
        }
        return seen;
    });
    EXPECT_EQ(statuses, (std::vector<int>{200, 200}));
    EXPECT_EQ(read(root / "first.txt"), "first.txt");
    EXPECT_EQ(read(root / "second.txt"), "second.txt");
}

}  // namespace
}  // namespace sharingtest
