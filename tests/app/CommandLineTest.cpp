/*
 * Feeds argument lists to the command-line parser and checks the resulting settings, flags and
 * error text. A shared helper supplies the program name and the environment's settings, so a test
 * lists just the words a user would type. Refusals are checked on two sides: no result comes back,
 * and a reason is given.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::optional<CommandLine> parse(std::vector<const char*> args, std::string& error) {
    // The first element of an argument vector is the program's name, so one is put in front of the
    // words under test.
    args.insert(args.begin(), "tovix");
    return CommandLine::parse(static_cast<int>(args.size()), args.data(), Settings::fromEnvironment(), error);
}

}  // namespace

TEST(CommandLine, FlagsOverrideTheSettings) {
    std::string error;
    auto cl = parse({"--catalogue", "http://127.0.0.1:9/", "--config", "http://c", "--file-host", "files.example",
                     "--fallback-ad-ids", "AAA,BBB", "--home", "/tmp/h"},
                    error);
    // A fatal check, since the lines below read through the result; the parser's reason is printed
    // if it refused.
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->settings.catalogueBaseURL, "http://127.0.0.1:9");  // no "//scripts" later
    EXPECT_EQ(cl->settings.configBaseURL, "http://c");
    EXPECT_EQ(cl->settings.fileHostName, "files.example");
    EXPECT_EQ(cl->settings.fallbackAdAppIDs[0], "AAA");
    EXPECT_EQ(cl->settings.fallbackAdAppIDs[1], "BBB");
    EXPECT_EQ(cl->home, "/tmp/h");
}

TEST(CommandLine, MistakesAreRefusedWithAReason) {
    // The mistakes are an unknown flag, flags missing their value, identifier lists with one or
    // three parts, incomplete "defaults" commands, and values outside what a flag takes, such as a
    // time of -1.
    for (std::vector<const char*> args : std::vector<std::vector<const char*>>{
             {"--bogus"}, {"--catalogue"}, {"--fallback-ad-ids", "ONLYONE"}, {"--fallback-ad-ids", "A,B,C"},
             {"defaults"}, {"defaults", "write", "key"}, {"--at", "soon"}, {"--at", "-1"}, {"--device", "android"},
             {"--scale", "3"}, {"defaults", "remove", "key"}, {"--script"}}) {
        std::string error;
        EXPECT_FALSE(parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(CommandLine, AFlagWithoutTheOneItServesAndAnAddressThatIsNoServersAreRefused) {
    struct Case {
        std::vector<const char*> args;
        bool accepted;
    };
    // Dependent flags are tried in both orders, so the check has to wait until the whole line is
    // read: "--verbose" needs "--version", and "--at" needs "--screenshot". "--script" is accepted
    // with "--headless" but not beside a screenshot or a "defaults" command. Among the addresses,
    // a trailing slash and an upper-case scheme pass, while a query, a fragment, a missing host or
    // another scheme does not.
    const Case cases[] = {
        {{"--verbose"}, false},
        {{"--verbose", "--headless"}, false},
        {{"--verbose", "--version"}, true},
        {{"--version", "--verbose"}, true},
        {{"--at", "2"}, false},
        {{"--at", "2", "--headless"}, false},
        {{"--at", "2", "--screenshot", "/tmp/s.png"}, true},
        {{"--screenshot", "/tmp/s.png", "--at", "2"}, true},
        {{"--script", "road.script", "--headless"}, true},
        {{"--script", "road.script", "--screenshot", "/tmp/s.png"}, false},
        {{"--script", "road.script", "defaults", "read"}, false},
        {{"--catalogue", "not-a-url"}, false},
        {{"--catalogue", "ftp://x y"}, false},
        {{"--catalogue", "ftp://files.example"}, false},
        {{"--catalogue", "http://"}, false},
        {{"--catalogue", "http://127.0.0.1:8088/feeds?q=1"}, false},
        {{"--catalogue", "http://127.0.0.1:8088/feeds#top"}, false},
        {{"--catalogue", "http://127.0.0.1:8088/feeds/"}, true},
        {{"--catalogue", "https://catalogue.example"}, true},
        {{"--config", "not-a-url"}, false},
        {{"--config", "ftp://x y"}, false},
        {{"--config", "HTTP://config.example:8080"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string error;
        auto cl = parse(c.args, error);
        EXPECT_EQ(bool(cl), c.accepted) << error;
        // The error text must be empty exactly when the line is accepted, so a success that leaves
        // a message behind fails too.
        EXPECT_EQ(error.empty(), c.accepted);
    }
}

TEST(CommandLine, ScreenshotDisplayAndScriptFlags) {
    std::string error;
    auto cl = parse({"--device", "ipad", "--scale", "2", "--screenshot", "/tmp/s.png", "--at", "1.5", "--headless"},
                    error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->device, "ipad");
    EXPECT_EQ(cl->scale, 2.0);
    EXPECT_EQ(cl->screenshot, "/tmp/s.png");
    EXPECT_EQ(cl->at, 1.5);
    EXPECT_TRUE(cl->headless);
    // The script is optional and stays unset when its flag is not given.
    EXPECT_FALSE(cl->script);

    // The second parse reuses the error string, which the accepted first one is expected to have
    // left empty.
    cl = parse({"--headless", "--script", "docs/road.script"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->script, "docs/road.script");
}

TEST(CommandLine, DefaultsCommandKeepsItsWords) {
    std::string error;
    // Flags before "defaults" are still read as flags; the words after it are kept in order for
    // the command.
    auto cl = parse({"--home", "/tmp/h", "defaults", "write", "server_toggle", "YES"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->defaults, (std::vector<std::string>{"write", "server_toggle", "YES"}));
}

TEST(Settings, DefaultsPointAtTheDemoServer) {
    Settings s = Settings::fromEnvironment();
    // The check is skipped when the variable is present, because the address may then come from
    // the environment.
    if (!std::getenv("TOVIX_CATALOGUE_URL")) {
        EXPECT_EQ(s.catalogueBaseURL, Settings::demoServer);
    }
    // The built-in key is 20 characters long.
    EXPECT_EQ(s.analyticsKey.size(), 20u);
}
