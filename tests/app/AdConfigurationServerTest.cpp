/*
 * Runs the advertising configuration against a real catalogue server started inside the test. The
 * server's switches decide what kind of answer goes out, a fixed draw replaces chance, and a
 * delegate passes the outcome back to the configuration. The tests then compare three results: the
 * identifier chosen, the one the advertising SDK holds, and the flag saying it was started.
 */
#include "app/AdConfiguration.h"

#include "shell/Flags.h"
#include "shell/Settings.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/sdk/AdNetwork.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using catalogue_server::ConfigMode;
using catalogue_server::ConfigSwitch;

namespace {

constexpr core::TimeInterval kBound = 10.0;  // generous: the sanitizer build is slow
const AdConfiguration::AppIDs kFallback{"FIRST-FALLBACK", "SECOND-FALLBACK"};

// Hands the request's outcome on, as the application delegate does with its two callbacks.
class Delegate : public net::HttpRequestDelegate {
public:
    // The delegate keeps a plain reference, so the configuration must outlive it; the fixture's
    // list of configurations sees to that.
    explicit Delegate(AdConfiguration& configuration) : configuration_(configuration) {}

    void requestFinished(net::HttpRequest& request) override {
        chosen = configuration_.configurationArrived(request.responseData());
        ++calls;
    }
    void requestFailed(net::HttpRequest& request) override {
        // The error is recorded before the fallback is chosen, so a test can tell a failed request
        // from an unusable answer, which also ends in a fallback.
        error = request.error();
        chosen = configuration_.configurationFailed();
        ++calls;
    }

    // Counts both outcomes together, so a request that reports twice shows up as 2 and not as a
    // success.
    int calls = 0;
    std::optional<std::string> chosen;
    std::optional<net::HttpError> error;

private:
    AdConfiguration& configuration_;
};

class AdConfigurationServerTest : public ::testing::Test {
protected:
    // The server has to be running before its base address is read, and the settings must be
    // complete before a configuration is built from them. Replacing the fallback identifiers also
    // shields the tests from values in the environment.
    void SetUp() override {
        server.start(0);
        settings.configBaseURL = server.baseUrl();
        settings.fallbackAdAppIDs = kFallback;
    }
    void TearDown() override { server.stop(); }

    // Sends the request with a fixed draw and runs the loop until the delegate has been told.
    std::shared_ptr<Delegate> fetch(std::uint32_t random,
                                    core::TimeInterval timeOut = AdConfiguration::kTimeOutSeconds) {
        // Each configuration stays in the list until the fixture goes away. Holding it by pointer
        // keeps its address unchanged when the list grows, which matters to delegates from an
        // earlier fetch.
        configurations.push_back(std::make_unique<AdConfiguration>(settings, [random] { return random; }, timeOut));
        auto delegate = std::make_shared<Delegate>(*configurations.back());
        auto request = configurations.back()->sendRequest(delegate);
        EXPECT_EQ(request->timeOutSeconds(), timeOut);
        request.reset();  // the client keeps it alive by itself
        // Waiting is bounded, so a missing callback becomes a failed expectation and not a hang.
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return delegate->calls > 0; }, kBound));
        return delegate;
    }

    // The expected identifiers are read from the server's own configuration, so the tests need not
    // repeat them.
    std::string a() { return server.handler().advertisingConfig().mobClixId(); }
    std::string b() { return server.handler().advertisingConfig().kestruneId(); }

    catalogue_server::CatalogueServer server;
    Settings settings = Settings::fromEnvironment();
    std::vector<std::unique_ptr<AdConfiguration>> configurations;
};

}  // namespace

TEST_F(AdConfigurationServerTest, AnswersOfTheServerChooseTheIdentifier) {
    struct Case {
        const char* what;
        ConfigSwitch config;
        std::uint32_t random;
        bool fromServer;  // an identifier of the server's answer, else a fallback one
        bool first;       // A or the first fallback, else B or the second
    };
    // A draw up to the threshold takes the first identifier and a higher one the second. With
    // "myInt" -1 even a draw of 0 is above it, giving B. When the answer is unusable the split is
    // at 50 for the fallback pair: 50 takes the first, 51 the second, whatever threshold the
    // server meant to send.
    const Case cases[] = {
        {"normal, at the threshold", {}, 50, true, true},
        {"normal, above it", {}, 51, true, false},
        {"HTML 404 page", {.mode = ConfigMode::Html404}, 50, false, true},
        {"HTML 404 page, high draw", {.mode = ConfigMode::Html404}, 51, false, false},
        {"binary property list", {.mode = ConfigMode::Binary}, 0, true, true},
        {"no KestruneId", {.mode = ConfigMode::MissingKey}, 51, false, false},
        {"no OrvanAppsMobClixID", {.mode = ConfigMode::MissingKey, .missingKey = "OrvanAppsMobClixID"}, 0, false,
         true},
        {"no myInt", {.mode = ConfigMode::MissingKey, .missingKey = "myInt"}, 100, false, false},
        {"myInt as text", {.mode = ConfigMode::MyIntText, .myIntText = "57"}, 57, true, true},
        {"myInt -1", {.mode = ConfigMode::MyIntNumber, .myInt = -1}, 0, true, false},
        {"empty body", {.mode = ConfigMode::Empty}, 50, false, true},
        {"array at the top", {.mode = ConfigMode::ArrayRoot}, 51, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The SDK keeps the first identifier it is started with, so without this reset the later
        // cases would still see the first case's value. The flag is cleared for the same reason: a
        // leftover 1 would hide a start that did not happen.
        sdk::AdNetwork::resetForTesting();
        adsStarted = 0;
        // The switch must be set before the fetch, as it decides the answer to that request.
        server.switches().setConfig(c.config);
        auto delegate = fetch(c.random);
        const std::string expected = c.fromServer ? (c.first ? a() : b()) : kFallback[c.first ? 0 : 1];
        EXPECT_EQ(delegate->calls, 1);
        EXPECT_FALSE(delegate->error);  // an answer, whatever its status, is no failure
        EXPECT_EQ(delegate->chosen, expected);
        EXPECT_EQ(sdk::AdNetwork::applicationID(), expected);
        EXPECT_EQ(adsStarted, 1);
    }
    EXPECT_EQ(server.requestLog().targets().front(), "/KestruneData.plist");
}

TEST_F(AdConfigurationServerTest, ATimeOutFallsBackAndALaterStartIsIgnored) {
    server.switches().setConfig({.mode = ConfigMode::NoAnswer});
    // The server gives no answer, so the short limit of 0.3 seconds ends the request. Draw 51 is
    // above 50 and therefore takes the second fallback.
    auto failed = fetch(51, 0.3);
    // A fatal check, because the next line reads through the optional.
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->kind, net::HttpErrorKind::TimedOut);
    EXPECT_EQ(failed->chosen, kFallback[1]);
    EXPECT_EQ(sdk::AdNetwork::applicationID(), kFallback[1]);
    EXPECT_EQ(adsStarted, 1);

    // A second outcome in the same process draws anew, but the SDK keeps its first identifier.
    server.switches().setConfig({});
    // Draw 0 with a normal answer picks A, so the chosen identifier and the one the SDK keeps now
    // differ on purpose.
    auto answered = fetch(0);
    EXPECT_EQ(answered->chosen, a());
    EXPECT_EQ(sdk::AdNetwork::applicationID(), kFallback[1]);
    EXPECT_EQ(adsStarted, 1);
}
