/*
 * Checks the choice of advertising identifier without a network. Bodies are built in memory as
 * property lists or raw bytes and passed with a fixed random number. The first test looks at the
 * choice alone; the second goes through the arrival and failure callbacks and also checks their
 * effect on the SDK and the started flag.
 */
#include "app/AdConfiguration.h"

#include "shell/Flags.h"
#include "shell/Settings.h"
#include "platform/core/PropertyList.h"
#include "platform/sdk/AdNetwork.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using core::Dictionary;
using core::Value;

namespace {

const AdConfiguration::AppIDs kFallback{"FIRST-FALLBACK", "SECOND-FALLBACK"};

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// An encoding failure is reported here and yields an empty body, so the case goes on to fail its
// own comparison or fall back.
std::vector<std::uint8_t> plist(const Value& root, core::PropertyList::Format format = core::PropertyList::Format::Xml) {
    auto encoded = core::PropertyList::encode(root, format);
    EXPECT_TRUE(encoded);
    return bytes(encoded.value_or(""));
}

// The server's dictionary with "myInt" as given; a null leaves that entry out.
Dictionary config(Value percent, Value a = "AAAA", Value b = "BBBB") {
    // An unrelated entry is put in each dictionary to show that extra keys do not disturb the
    // choice.
    Dictionary d{{"Other", "ignored"}};
    // A null identifier leaves its key out as well, which is how the cases for missing identifiers
    // are made.
    if (!a.isNull()) d.set("OrvanAppsMobClixID", a);
    if (!b.isNull()) d.set("KestruneId", b);
    if (!percent.isNull()) d.set("myInt", percent);
    return d;
}

struct DrawCase {
    const char* what;
    std::vector<std::uint8_t> body;
    std::uint32_t random;
    const char* expected;
};

}  // namespace

TEST(AdConfigurationDraw, PicksByThresholdOrFallsBack) {
    const std::uint32_t allBits = 0xFFFFFFFF;  // 67 as unsigned modulo 101; -1 if taken as signed
    // The number is reduced modulo 101 to r, from 0 to 100, and A is taken when r is not above p.
    // So 151 becomes 50 and gives A at p 50; a p of 1000 is beyond the reach of r and gives A;
    // 49.9 is cut to 49, so r 50 gives B. In the second group the answer is unusable, and r is
    // held against 50 to pick a fallback, even where "myInt" itself is present.
    const DrawCase cases[] = {
        {"equal to p gives A", plist(config(50)), 50, "AAAA"},
        {"above p gives B", plist(config(50)), 51, "BBBB"},
        {"random reduced modulo 101", plist(config(50)), 101 + 50, "AAAA"},
        {"p 0 gives A for r 0", plist(config(0)), 0, "AAAA"},
        {"p 0 gives B for r 1", plist(config(0)), 1, "BBBB"},
        {"p 100 gives A for r 100", plist(config(100)), 100, "AAAA"},
        {"p above 100 gives A", plist(config(1000)), 100, "AAAA"},
        {"p -1 gives B for r 0", plist(config(-1)), 0, "BBBB"},
        {"draw unsigned", plist(config(60)), allBits, "BBBB"},
        {"draw unsigned, at p", plist(config(67)), allBits, "AAAA"},
        {"p as text", plist(config("57")), 57, "AAAA"},
        {"p as text, above", plist(config("57")), 58, "BBBB"},
        {"p as negative text", plist(config("-1")), 0, "BBBB"},
        {"p as real, truncated", plist(config(49.9)), 50, "BBBB"},
        {"binary property list", plist(config(50), core::PropertyList::Format::Binary), 50, "AAAA"},

        {"no KestruneId, r 0", plist(config(50, "AAAA", nullptr)), 0, "FIRST-FALLBACK"},
        {"no KestruneId, r 50", plist(config(50, "AAAA", nullptr)), 50, "FIRST-FALLBACK"},
        {"no KestruneId, r 51", plist(config(50, "AAAA", nullptr)), 51, "SECOND-FALLBACK"},
        {"no KestruneId, r 100", plist(config(50, "AAAA", nullptr)), 100, "SECOND-FALLBACK"},
        {"no OrvanAppsMobClixID", plist(config(50, nullptr)), 50, "FIRST-FALLBACK"},
        {"no OrvanAppsMobClixID, r 51", plist(config(50, nullptr)), 51, "SECOND-FALLBACK"},
        {"no myInt", plist(config(nullptr)), 50, "FIRST-FALLBACK"},
        {"no myInt, r 51", plist(config(nullptr)), 51, "SECOND-FALLBACK"},
        {"A a number", plist(config(50, 1234)), 0, "FIRST-FALLBACK"},
        {"B data", plist(config(50, "AAAA", core::Bytes{1, 2})), 100, "SECOND-FALLBACK"},
        {"myInt an array", plist(config(core::Array{50})), 0, "FIRST-FALLBACK"},
        {"root an array", plist(core::Array{Value(config(50))}), 0, "FIRST-FALLBACK"},
        {"HTML page", bytes("<html><body><h1>404 Not Found</h1></body></html>"), 51, "SECOND-FALLBACK"},
        {"empty body", {}, 50, "FIRST-FALLBACK"},
        {"fallback unsigned too", {}, allBits, "SECOND-FALLBACK"},
    };
    // The choice depends on nothing but the three arguments, so no reset is needed between these
    // cases.
    for (const DrawCase& c : cases)
        EXPECT_EQ(AdConfiguration::identifierFor(c.body, c.random, kFallback), c.expected) << c.what;
}

TEST(AdConfigurationDraw, EveryOutcomeStartsTheSdkAndSetsAdsStarted) {
    Settings settings = Settings::fromEnvironment();
    settings.fallbackAdAppIDs = kFallback;
    struct Outcome {
        const char* what;
        std::uint32_t random;
        std::optional<std::vector<std::uint8_t>> body;  // none: the request failed
        const char* expected;
    };
    // The last draw is 152, which reduces to 51 and so takes the second fallback; the failure path
    // thus has to apply the same modulo as the answer path.
    const Outcome outcomes[] = {
        {"answer", 10, plist(config(50)), "AAAA"},
        {"unusable answer", 51, bytes("not a list"), "SECOND-FALLBACK"},
        {"failure, r 50", 50, std::nullopt, "FIRST-FALLBACK"},
        {"failure, r 51", 101 + 51, std::nullopt, "SECOND-FALLBACK"},
    };
    for (const Outcome& o : outcomes) {
        // Both pieces of process-wide state are cleared for each outcome; otherwise the SDK would
        // hold on to the first identifier and the flag would already be 1.
        sdk::AdNetwork::resetForTesting();
        adsStarted = 0;
        // The lambda refers to the loop's current outcome, which is fine because the configuration
        // ends with the same iteration.
        AdConfiguration configuration(settings, [&] { return o.random; });
        // An absent body stands for a failed request. It differs from an empty body, which would
        // go through the arrival path.
        const std::string chosen = o.body ? configuration.configurationArrived(*o.body)
                                          : configuration.configurationFailed();
        EXPECT_EQ(chosen, o.expected) << o.what;
        EXPECT_EQ(sdk::AdNetwork::applicationID(), o.expected) << o.what;
        EXPECT_EQ(adsStarted, 1) << o.what;
    }
}
