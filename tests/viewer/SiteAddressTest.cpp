#include "viewer/SiteAddress.h"

#include <gtest/gtest.h>

namespace {

struct FixUpCase {
    const char* address;
    const char* expected;
};

TEST(SiteAddress, PrefixesOnlyWhatCarriesNoSchemeThenReplacesTheTokensInOrder) {
    const FixUpCase cases[] = {
        {"example.com/page", "http://example.com/page"},
        {"http://example.com/a", "http://example.com/a"},
        // "http:" anywhere counts, also only in the query.
        {"example.com/go?to=http://other", "example.com/go?to=http://other"},
        // The test is case-sensitive: a capital scheme gets the prefix.
        {"HTTP://example.com/", "http://HTTP://example.com/"},
        // An https address is complete: no "http://https://".
        {"https://example.com/a", "https://example.com/a"},
        {"example.comOkuTestviewVid.phpQuestionq=7", "http://example.com/viewVid.php?q=7"},
        // Every "OkuTest" goes first: the "Question" that its replacement leaves behind is replaced too.
        {"hOkuTestQuestionx", "http://h/?x"},
        {"hQuestOkuTestion", "http://hQuest/ion"},
        {"hOkuTestOkuTestQuestionQuestion", "http://h//??"},
        // Other letter cases are left alone.
        {"hokutestquestionOKUTEST", "http://hokutestquestionOKUTEST"},
        {"", "http://"},
    };
    for (const auto& c : cases) EXPECT_EQ(SiteAddress::fixUp(c.address), c.expected) << c.address;
}

}  // namespace
