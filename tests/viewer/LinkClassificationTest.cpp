/*
 * Runs a table of addresses through a classifier that decides from the text of an address,
 * together with the name of a file host, whether to load it, refuse it or offer it with or without
 * Play. Many rows match more than one rule on purpose, so they pin down the precedence and not
 * just the single rules.
 */
#include "viewer/LinkClassification.h"

#include <gtest/gtest.h>

namespace {

using Verdict = LinkClassification::Verdict;

struct ClassCase {
    const char* address;
    Verdict expected;
};

constexpr const char* kHost = "files.example";

TEST(LinkClassification, TheFirstRuleThatAppliesDecides) {
    // A blank address wins over a media name, and a page name wins over both media and the file
    // host. On that host mp4, mp3 and ipa lose Play, while mov and pdf keep it.
    const ClassCase cases[] = {
        {"", Verdict::Load},
        {"http://h/page", Verdict::Load},
        {"about:blank", Verdict::Refuse},
        {"http://h/x.mp4#about:blank", Verdict::Refuse},
        {"http://h/ABOUT:BLANK", Verdict::Refuse},
        // Rule 5's texts, any case.
        {"http://h/a.m4v", Verdict::OfferWithPlay},
        {"http://h/a.mp4", Verdict::OfferWithPlay},
        {"http://h/a.MOV", Verdict::OfferWithPlay},
        {"http://h/a.Mp3", Verdict::OfferWithPlay},
        {"http://h/a.pdf", Verdict::OfferWithPlay},
        {"http://h/a.ipa", Verdict::OfferWithPlay},
        {"http://h/live.M3U8?x=1", Verdict::OfferWithPlay},
        // Containment anywhere, not only as the extension.
        {"http://h/a.mp4/more", Verdict::OfferWithPlay},
        {"http://h/files/a.zip", Verdict::Load},
        // A page loads even when it names a media file.
        {"http://h/get.php?file=a.mp4", Verdict::Load},
        {"http://h/a.mp4.html", Verdict::Load},
        {"http://h/a.HTM?v=b.mov", Verdict::Load},
        // The file host.
        {"http://files.example/files/abc", Verdict::OfferWithoutPlay},
        {"http://FILES.EXAMPLE/a.MP4", Verdict::OfferWithoutPlay},
        {"http://files.example/a.mp3", Verdict::OfferWithoutPlay},
        {"http://files.example/a.ipa", Verdict::OfferWithoutPlay},
        {"http://files.example/a.mov", Verdict::OfferWithPlay},
        {"http://files.example/a.pdf", Verdict::OfferWithPlay},
        {"http://files.example/files/a.php", Verdict::Load},
        {"http://files.example/files/a.html", Verdict::Load},
        {"http://files.example/about", Verdict::Load},
        // The host text anywhere, the query included.
        {"http://h/files/x?from=files.example", Verdict::OfferWithoutPlay},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkClassification::classify(c.address, kHost), c.expected) << c.address;
}

TEST(LinkClassification, AnEmptyFileHostNameMatchesNoAddress) {
    // Every text contains the empty string, so a bare containment test would take this address for
    // one on the file host and offer it without Play.
    EXPECT_EQ(LinkClassification::classify("http://h/files/a", ""), Verdict::Load);
    EXPECT_EQ(LinkClassification::classify("http://h/a.mp4", ""), Verdict::OfferWithPlay);
}

}  // namespace
