// The switch of the sharing server and the address it leaves in the user defaults under "server_add".
#include "tests/sharing/SharingFixture.h"

#include "downloads/DlMan.h"
#include "downloads/localhostAddresses.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <arpa/inet.h>

namespace sharingtest {
namespace {

// Empty while no string is stored under the key; the waits below take that to mean that the lookup
// has not written yet.
std::optional<std::string> serverAdd() { return core::UserDefaults::standard().stringForKey("server_add"); }

void postTable(core::Dictionary table) {
    core::NotificationCenter::defaultCenter().post(std::string(localhostAddresses::kNotification), nullptr,
                                                   core::Value(std::move(table)));
}

// The tables are posted by hand, so the choice doesn't depend on the machine's own interfaces. en0
// wins even when en1 is listed before it; without either, wlp2s0 is taken ahead of eth0 because it
// comes first in the table once loopback is passed over. Loopback serves only when there is
// nothing else, and an empty table leaves the host blank.
TEST(SharingAddressTest, TheAddressComesFromEn0ThenEn1ThenTheFirstThatLeavesTheMachine) {
    TemporaryFolder folder;
    SharingServer sharing(folder.path(), SharingServer::Endpoint{8080, "127.0.0.1"});
    sharing.httpServer().setPort(8080);  // as a start sets it; this one never listens
    struct Case {
        const char* name;
        core::Dictionary table;
        const char* expected;
    };
    const Case cases[] = {
        {"en0 and en1", {{"en1", "10.0.0.2"}, {"en0", "192.168.1.20"}}, "http://192.168.1.20:8080"},
        {"en1 only", {{"lo0", "127.0.0.1"}, {"en1", "10.0.0.2"}}, "http://10.0.0.2:8080"},
        {"Linux names", {{"lo", "127.0.0.1"}, {"wlp2s0", "192.168.1.7"}, {"eth0", "10.1.1.1"}}, "http://192.168.1.7:8080"},
        {"loopback only", {{"lo", "127.0.0.1"}}, "http://127.0.0.1:8080"},
        {"nothing", {}, "http://:8080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        postTable(c.table);
        // Read straight after the post with no turn of the loop, so the observer must have written
        // by the time post() returns.
        EXPECT_EQ(serverAdd(), c.expected);
    }
    // A notification without a table changes nothing.
    core::NotificationCenter::defaultCenter().post(std::string(localhostAddresses::kNotification));
    // Compares with what the last case left, so this has to follow the "nothing" case.
    EXPECT_EQ(serverAdd(), "http://:8080");
    // What reaches the file, as another process reads it.
    core::UserDefaults::reloadStandard();
    EXPECT_EQ(serverAdd(), "http://:8080");
}

TEST(SharingAddressTest, TheTableHoldsEveryIPv4InterfaceByNameTheLaterEntryWinning) {
    sockaddr_in first{}, second{}, loop{};
    sockaddr_in6 v6{};
    for (auto [address, text] : {std::pair{&first, "10.0.0.1"}, {&second, "10.0.0.9"}, {&loop, "127.0.0.1"}}) {
        address->sin_family = AF_INET;
        inet_pton(AF_INET, text, &address->sin_addr);
    }
    v6.sin6_family = AF_INET6;
    char eth[] = "eth0", lo[] = "lo", none[] = "tun0";
    ifaddrs noAddress{nullptr, none, 0, nullptr, nullptr, nullptr, nullptr};
    ifaddrs ipv6{&noAddress, eth, 0, reinterpret_cast<sockaddr*>(&v6), nullptr, nullptr, nullptr};
    ifaddrs later{&ipv6, eth, 0, reinterpret_cast<sockaddr*>(&second), nullptr, nullptr, nullptr};
    ifaddrs loopback{&later, lo, 0, reinterpret_cast<sockaddr*>(&loop), nullptr, nullptr, nullptr};
    ifaddrs earlier{&loopback, eth, 0, reinterpret_cast<sockaddr*>(&first), nullptr, nullptr, nullptr};
    const core::Dictionary table = localhostAddresses::table(&earlier);
    // The second IPv4 address replaces the first under eth0, and the IPv6 entry of the same name
    // must not replace it in turn.
    EXPECT_EQ(table, (core::Dictionary{{"eth0", "10.0.0.9"}, {"lo", "127.0.0.1"}}));
    EXPECT_EQ(table.keys(), (std::vector<std::string>{"eth0", "lo"}));
}

TEST(SharingAddressTest, OnStartsTheServerAndTheLookupWritesTheAddressWithItsPort) {
    TemporaryFolder folder;
    // Port 0 lets the system pick a free one, so the suffix below is taken from the running server
    // and not from this endpoint.
    SharingServer sharing(folder.path(), SharingServer::Endpoint{0, "127.0.0.1"});
    sharing.startStopServer(true);
    ASSERT_TRUE(sharing.httpServer().isRunning());
    ASSERT_TRUE(sharing.httpServer().publishedName());  // with no DNS-SD daemon, too
    const std::string suffix = ":" + std::to_string(sharing.httpServer().port());
    // The address arrives through the main run loop some time after the start, so the loop has to
    // turn until it is there.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return serverAdd().has_value(); }, 10.0));
    EXPECT_TRUE(serverAdd()->starts_with("http://")) << *serverAdd();
    EXPECT_TRUE(serverAdd()->ends_with(suffix)) << *serverAdd();

    // Already published: a second start changes nothing.
    const std::uint16_t port = sharing.httpServer().port();
    // The endpoint still says port 0, so a real restart would most likely land on another port;
    // the same port speaks for the same listener.
    sharing.startStopServer(true);
    EXPECT_EQ(sharing.httpServer().port(), port);

    sharing.startStopServer(false);
    EXPECT_FALSE(sharing.httpServer().isRunning());
    EXPECT_FALSE(sharing.httpServer().publishedName());
    // Checked without running the loop: switching off writes the text before the call returns,
    // unlike the address after a start.
    EXPECT_EQ(serverAdd(), "Server Off");
    core::UserDefaults::reloadStandard();
    EXPECT_EQ(serverAdd(), "Server Off");
}

TEST(SharingAddressTest, APortTakenLeavesTheServerStoppedAndStillWritesTheAddress) {
    TemporaryFolder folder;
    // Holds its port until the test ends, on the same interface that the sharing server asks for,
    // so the second bind has to fail.
    server::HTTPServer holder;
    holder.setInterface("127.0.0.1");
    ASSERT_TRUE(holder.start());
    SharingServer sharing(folder.path(), SharingServer::Endpoint{holder.port(), "127.0.0.1"});
    sharing.startStopServer(true);
    EXPECT_FALSE(sharing.httpServer().isRunning());
    EXPECT_FALSE(sharing.httpServer().publishedName());
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return serverAdd().has_value(); }, 10.0));
    // The port is the one asked for, though the sharing server doesn't listen on it; a written
    // address is therefore no sign that sharing runs.
    EXPECT_TRUE(serverAdd()->ends_with(":" + std::to_string(holder.port()))) << *serverAdd();
}

// With sharing off (no "server_toggle"), the downloads screen's set-up stops the server at once, which
// only writes "Server Off"; the server it made publishes the downloads folder as chosen then.
TEST(SharingAddressTest, TheDownloadsScreenSetsTheServerUpAndWithSharingOffWritesServerOff) {
    const auto& screen = DlMan::sharedInstance();
    EXPECT_FALSE(screen->httpServer().isRunning());
    EXPECT_EQ(screen->httpServer().type(), "_http._tcp.");
    EXPECT_EQ(screen->httpServer().documentRoot(), fs::path(screen->saveTo()));
    EXPECT_EQ(serverAdd(), "Server Off");
    core::UserDefaults::reloadStandard();
    EXPECT_EQ(serverAdd(), "Server Off");
}

TEST_F(SharingTest, StoppingDropsEveryConnection) {
    auto closed = whileServing([&] {
        RawClient client(port);
        // An answered request shows that the connection was taken up before the stop, so the close
        // seen afterwards is that of a served connection.
        bool served = servertest::statusOf(client.request("GET", "/")) == 200;
        // Posted so that stop() runs on the main loop instead of inside this function, which goes
        // on to wait for the close.
        core::RunLoop::main().post([this] { sharing->httpServer().stop(); });
        return served && client.closedByServer();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(sharing->httpServer().connectionCount(), 0u);
}

}  // namespace
}  // namespace sharingtest
