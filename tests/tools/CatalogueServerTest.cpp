// The catalogue server over real sockets on 127.0.0.1, in process and as its own executable.
#include "tests/tools/TestHttpClient.h"

#include "tools/catalogue-server/CatalogueServer.h"
#include "tools/catalogue-server/Limits.h"
#include "tools/catalogue-server/MediaFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

// These tests drive the catalogue server as a client sees it, through TCP connections and raw
// HTTP. The fixture tests run a server inside the test process, so they can set its switches
// directly and wait on its request log instead of sleeping until a request has arrived. The two
// executable tests start the built program as a separate process and judge it by its printed
// output, its answers and its exit status.
extern char** environ;

namespace catalogue_server {
namespace {

using catalogue_server_test::TestHttpClient;
using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kFeed = "/scripts/jsonNew.php?q=paged&page=1&pageSize=35";

// Only the delay differs from a default FeedSwitch, so a delayed feed still answers 200 with its
// usual content.
FeedSwitch delayedBy(std::chrono::milliseconds delay) {
    FeedSwitch feed;
    feed.delay = delay;
    return feed;
}

class CatalogueServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, so tests must read server.port() after the
        // start. The fatal assertion keeps a test body from running without a port.
        server.start(0);
        ASSERT_NE(server.port(), 0);
    }
    // Some tests have already called stop() themselves, so it has to accept a second call.
    void TearDown() override { server.stop(); }

    CatalogueServer server;
};

TEST_F(CatalogueServerTest, ServesOverARealSocketAndKeepsTheConnection) {
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));
    TestHttpClient client(server.port());
    ASSERT_TRUE(client.connected());

    auto feed = client.request(kFeed);
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->result_int(), 200);
    EXPECT_EQ((*feed)[boost::beast::http::field::content_type], "application/json");
    json items = json::parse(feed->body())["data"]["content"];
    ASSERT_EQ(items.size(), 35u);
    EXPECT_EQ(items[0]["img"], server.baseUrl() + "/thumbs/1001.jpg");

    auto config = client.request("/KestruneData.plist");
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->body().starts_with("<?xml"));

    auto head = client.request("/media/1001.mp4", "HEAD");
    ASSERT_TRUE(head);
    // HEAD announces the length of the whole file but carries no body.
    EXPECT_EQ((*head)[boost::beast::http::field::content_length], std::to_string(MediaFile::length("1001")));
    EXPECT_EQ(head->body(), "");

    // Both ends of a byte range are included, so 10-19 is 19 - 10 + 1 = 10 bytes.
    auto part = client.request("/media/1001.mp4", "GET", "Range: bytes=10-19\r\n");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->result_int(), 206);
    EXPECT_EQ(part->body().size(), 10u);

    // The switch is changed over the same connection that then asks for the feed again, which
    // shows that it applies from the next request on.
    auto control = client.request("/__control?feed=500");
    ASSERT_TRUE(control);
    EXPECT_EQ(control->body(), "ok\n");
    auto failing = client.request(kFeed);
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->result_int(), 500);

    // The log holds targets without methods, so the HEAD and the ranged GET appear as two equal
    // entries. The /__control request is absent: control traffic is not logged.
    const std::vector<std::string> asked{kFeed, "/KestruneData.plist", "/media/1001.mp4", "/media/1001.mp4", kFeed};
    EXPECT_EQ(server.requestLog().targets(), asked);
    auto log = client.request("/__control/log");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->body(), std::string(kFeed) + "\n/KestruneData.plist\n/media/1001.mp4\n/media/1001.mp4\n" + kFeed + "\n");
    EXPECT_EQ(server.connectionCount(), 1u);  // all of it on one connection
}

TEST_F(CatalogueServerTest, SilentConfigurationHoldsUpNoOtherConnection) {
    server.switches().setConfig({.mode = ConfigMode::NoAnswer});
    TestHttpClient silent(server.port());
    silent.sendRequest("/KestruneData.plist");
    // The request is logged even though it gets no answer. Waiting for the entry makes sure the
    // server already holds the silent request before the second client connects.
    ASSERT_TRUE(server.requestLog().waitForSize(1, 10s));

    TestHttpClient other(server.port());
    auto categories = other.request("/scripts/jsonNew.php?q=cats");
    ASSERT_TRUE(categories);
    EXPECT_EQ(categories->result_int(), 200);
    // Back to the default, so a new configuration request is answered. The request already held
    // stays unanswered, as the check on pending bytes below shows.
    server.switches().setConfig({});
    auto config = other.request("/KestruneData.plist");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->result_int(), 200);

    EXPECT_EQ(silent.pendingBytes(), 0u);  // its answer would have been sent before the others
    EXPECT_EQ(server.connectionCount(), 2u);
    server.stop();
    EXPECT_TRUE(silent.closedByServer());
}

TEST_F(CatalogueServerTest, SlowFeedHoldsUpNoOtherConnection) {
    server.switches().setFeed(delayedBy(1000ms));
    TestHttpClient slow(server.port());
    slow.sendRequest(kFeed);
    ASSERT_TRUE(server.requestLog().waitForSize(1, 10s));

    TestHttpClient quick(server.port());
    auto help = quick.request("/Tovix.php");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->result_int(), 200);
    // Holds only while the quick answer arrives within the 1000 ms delay; a much shorter delay
    // would make this check depend on timing.
    EXPECT_EQ(slow.pendingBytes(), 0u);

    auto feed = slow.receive();
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->result_int(), 200);
    EXPECT_EQ(json::parse(feed->body())["data"]["content"].size(), 35u);
}

TEST_F(CatalogueServerTest, BadRequestsGetAClearAnswerAndTheServerGoesOn) {
    // The field closes says whether the server must end the connection after its answer. Only true
    // is checked; false makes no claim that a test enforces.
    struct Case {
        const char* name;
        std::string bytes;
        unsigned status;
        bool closes;
    };
    // Input that cannot be read as a request, or that exceeds a limit, ends the connection. The
    // body case announces 100000 bytes and sends none, so 413 must come from the header alone.
    const Case cases[] = {
        {"huge header", "GET /Tovix.php HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n", 431, true},
        {"many headers", "GET /Tovix.php HTTP/1.1\r\n" + [] {
             std::string lines;
             // The lines are short: 10 of 8 bytes, 90 of 9 and 900 of 10 make 9890 bytes, under
             // half the size of the single huge header above.
             for (int i = 0; i < 1000; ++i) lines += "X-" + std::to_string(i) + ": y\r\n";
             return lines;
         }() + "\r\n", 431, true},
        {"body too large", "GET /Tovix.php HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n", 413, true},
        {"not HTTP", "HELLO THERE\r\n\r\n", 400, true},
        {"bad header line", "GET /Tovix.php HTTP/1.1\r\nno colon here\r\n\r\n", 400, true},
        {"broken escape", "GET /thumbs/%zz.jpg HTTP/1.1\r\nHost: x\r\n\r\n", 400, false},
        {"relative target", "GET Tovix.php HTTP/1.1\r\nHost: x\r\n\r\n", 400, false},
        {"other method", "DELETE /Tovix.php HTTP/1.1\r\nHost: x\r\n\r\n", 405, false},
        {"unknown address", "GET /admin HTTP/1.1\r\nHost: x\r\n\r\n", 404, false},
        {"HTTP/1.0 closes", "GET /Tovix.php HTTP/1.0\r\n\r\n", 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own connection, since several of them end with the server closing it.
        TestHttpClient client(server.port());
        client.send(c.bytes);
        auto reply = client.receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->result_int(), static_cast<int>(c.status));
        if (c.closes) {
            EXPECT_TRUE(client.closedByServer());
        }
    }
    TestHttpClient after(server.port());
    auto reply = after.request("/termsm.php");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), 200);
}

// Clients that only wait make room for a newcomer (the server core's own tests show which goes); clients
// whose answers are under way do not.
TEST_F(CatalogueServerTest, ConnectionsPastTheLimitAreToldToComeBackLaterWhenAllAreAtWork) {
    // The longest delay keeps every feed answer under way while the connections fill up, so none
    // of them counts as merely waiting.
    server.switches().setFeed(delayedBy(limits::kLongestDelay));
    std::vector<std::unique_ptr<TestHttpClient>> open;
    for (std::size_t i = 0; i < limits::kConnections; ++i) {
        open.push_back(std::make_unique<TestHttpClient>(server.port()));
        ASSERT_TRUE(open.back()->connected());
        open.back()->sendRequest(kFeed);
    }
    // A connection is at work only once its request has been read. Without this wait the newcomer
    // could take the place of a client that still looks idle.
    ASSERT_TRUE(server.requestLog().waitForSize(limits::kConnections, 10s));

    TestHttpClient refused(server.port());
    // Nothing is sent first: the 503 answers the connection itself, not a request.
    auto reply = refused.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), 503);
    EXPECT_TRUE(refused.closedByServer());
}

TEST_F(CatalogueServerTest, StopsCleanlyWithConnectionsOpenAndStartsAgain) {
    server.switches().setConfig({.mode = ConfigMode::NoAnswer});
    server.switches().setFeed(delayedBy(limits::kLongestDelay));
    // Three states at the moment of stopping: no request sent, a request that gets no answer, and
    // an answer waiting for its delay.
    TestHttpClient idle(server.port()), silent(server.port()), slow(server.port());
    silent.sendRequest("/KestruneData.plist");
    slow.sendRequest(kFeed);
    // Two entries, not three, because the idle client sends nothing.
    ASSERT_TRUE(server.requestLog().waitForSize(2, 10s));
    // Kept now because port() returns 0 once the server has stopped.
    const std::uint16_t port = server.port();

    // Stopping on another thread lets the test put a limit on the wait, so a stop that waits out a
    // delayed answer shows up as a failure.
    auto stopping = std::async(std::launch::async, [this] { server.stop(); });
    ASSERT_EQ(stopping.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(server.port(), 0);
    for (TestHttpClient* client : {&idle, &silent, &slow}) {
        EXPECT_TRUE(client->closedByServer());
        EXPECT_EQ(client->pendingBytes(), 0u);
    }
    EXPECT_FALSE(TestHttpClient(port).connected());

    server.start(0);
    TestHttpClient again(server.port());
    // Clears the switches so that the NoAnswer set above cannot leave the next request without a
    // reply.
    server.switches().reset();
    auto reply = again.request("/KestruneData.plist");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), 200);
}

// The executable as scripts/run starts it: the first line names the port, SIGTERM ends it with 0.
TEST(CatalogueServerExecutable, PrintsItsPortTakesSwitchesAndStopsOnSigterm) {
    int out[2];
    // With O_CLOEXEC the child inherits neither pipe end by its own number. The copy that adddup2
    // places on standard output does not carry the flag and stays open.
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string path = std::string(TOVIX_BINARY_DIR) + "/tovix-catalogue-server";
    std::vector<std::string> args{path, "--port", "0", "--config", "binary", "--feed-total", "3"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn has
    // returned.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read below would never see end of file if the
    // child exited without printing.
    close(out[1]);
    // A pidfd becomes readable when the process ends, so poll can wait for the exit with a
    // timeout, which waitpid does not offer.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    ASSERT_GE(pidfd, 0);
    auto ended = [pidfd](int ms) {
        pollfd entry{pidfd, POLLIN, 0};
        return poll(&entry, 1, ms) == 1;
    };

    std::string line;
    // Reads one byte at a time to stop exactly at the newline. Ten seconds without output, end of
    // file or a read error leaves the line incomplete.
    for (char c = 0; line.find('\n') == std::string::npos;) {
        pollfd entry{out[0], POLLIN, 0};
        if (poll(&entry, 1, 10'000) != 1 || read(out[0], &c, 1) != 1) break;
        line += c;
    }
    close(out[0]);
    unsigned port = 0;
    // On a mismatch port stays 0 and the requests are skipped, but the test goes on to end and
    // reap the child.
    EXPECT_EQ(std::sscanf(line.c_str(), "listening on 127.0.0.1:%u\n", &port), 1) << line;
    if (port != 0) {
        TestHttpClient client(static_cast<std::uint16_t>(port));
        auto config = client.request("/KestruneData.plist");
        ASSERT_TRUE(config);
        EXPECT_TRUE(config->body().starts_with("bplist00"));
        auto feed = client.request(kFeed);
        ASSERT_TRUE(feed);
        EXPECT_EQ(json::parse(feed->body())["data"]["total"], 3);
    }

    kill(pid, SIGTERM);
    const bool stopped = ended(10'000);
    // Without the kill, waitpid below would block for as long as the child ignored SIGTERM.
    if (!stopped) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(pidfd);
    EXPECT_TRUE(stopped);
    // Death by a signal fails WIFEXITED, so the child has to handle SIGTERM and exit by itself.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A port that is taken ends the executable with a message and status 1, not an abort.
TEST(CatalogueServerExecutable, APortInUseEndsItWithStatusOne) {
    CatalogueServer holder;
    holder.start();
    // popen passes on standard output only; 2>&1 adds standard error, so the message is caught on
    // either stream.
    const std::string command = std::string(TOVIX_BINARY_DIR) + "/tovix-catalogue-server --port " +
                                std::to_string(holder.port()) + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string printed;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, out)) printed.append(buffer, n);
    // pclose returns a wait status, not the plain exit code, so it needs the same macros as
    // waitpid. An abort would not come out as exit status 1.
    const int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(printed.find("cannot listen on 127.0.0.1:" + std::to_string(holder.port())), std::string::npos) << printed;
}

}  // namespace
}  // namespace catalogue_server
