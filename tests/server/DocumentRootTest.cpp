// The embedded web server's mapping of request targets onto its document root.
#include "platform/server/DocumentRoot.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class DocumentRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "sub");
        fs::create_directories(folder / "root-other");
        std::ofstream(folder / "secret.txt") << "secret";
        fs::create_symlink(folder.path(), root / "out");
        fs::create_symlink(root / "sub", root / "inside");
    }
    TemporaryFolder folder;
    const fs::path root = folder / "root";
};

TEST_F(DocumentRootTest, MapsTargetsOntoFilesInsideTheFolderOnly) {
    const server::DocumentRoot documents(root);
    struct Case {
        const char* target;
        const char* expected;  // relative to the root; nullptr: maps to nothing
    };
    const Case cases[] = {
        {"/", "index.html"},
        {"/sub/", "sub/index.html"},
        {"/sub", "sub"},
        {"///sub//a.txt", "sub/a.txt"},
        {"/a%20b.txt?x=1", "a b.txt"},
        {"/%252e%252e/secret.txt", "%2e%2e/secret.txt"},  // decoded once only
        {"/sub/../a.txt", "a.txt"},                        // dot segments that stay inside
        {"/..%5csecret.txt", "..\\secret.txt"},            // a backslash is a name byte
        {"/%c0%ae%c0%ae/secret.txt", "\xc0\xae\xc0\xae/secret.txt"},
        {"/%2Fetc/passwd", "etc/passwd"},
        {"/inside/a.txt", "inside/a.txt"},  // a link that stays inside
        {"/../secret.txt", nullptr},
        {"/%2e%2e/secret.txt", nullptr},
        {"/%2E%2E%2Fsecret.txt", nullptr},
        {"/sub/../../secret.txt", nullptr},
        {"/../root-other/x", nullptr},  // shares the root's name as a prefix
        {"/out/secret.txt", nullptr},   // a link leading out
        {"/out", nullptr},
        {"/a%00b", nullptr},
        {"/a%0ab", nullptr},
        {"/a%7fb", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto mapped = documents.filePathFor(c.target);
        if (!c.expected) {
            EXPECT_FALSE(mapped) << *mapped;
            continue;
        }
        ASSERT_TRUE(mapped);
        EXPECT_EQ(*mapped, fs::path(root / c.expected).lexically_normal());
    }
}

TEST_F(DocumentRootTest, ContainsTheFolderItselfAndWhatLiesBelowIt) {
    const server::DocumentRoot documents(root.string() + "/");
    EXPECT_TRUE(documents.contains(root));
    EXPECT_TRUE(documents.contains(root / "sub" / ".." / "new"));
    EXPECT_FALSE(documents.contains(root / ".."));
    EXPECT_FALSE(documents.contains(folder / "root-other"));
    EXPECT_FALSE(documents.contains(root / "out" / "secret.txt"));
    EXPECT_TRUE(documents.contains(root / "out" / "root" / "sub"));  // out and back in
}

}  // namespace
