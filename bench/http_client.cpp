// The HTTP client against bare libcurl doing the same work in the same run, against one local server:
// small GETs one after another over a kept connection, and many at once.
#include "bench/support/Compare.h"
#include "bench/support/Timing.h"

#include <utility>  // before Asio with g++ 12 and C++20

#include "platform/core/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpRequestDelegate.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using bench::Clock;
using bench::secondsSince;

// The sequential workload runs 2,000 batches of one request, while the concurrent one is a single
// batch of 200.
constexpr int kSequential = 2000;
constexpr int kConcurrent = 200;
constexpr int kRounds = 5;
constexpr double kLimit = 2;

// Answers every request on a connection with the same small page, a thread per connection.
class PageServer {
public:
    // Port 0 lets the system pick a free port, which url() reads back from the acceptor. The
    // detached accept thread uses this object's members, so the server has to live as long as that
    // thread runs.
    PageServer() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        std::thread([this] {
            for (;;) {
                tcp::socket socket(io_);
                boost::system::error_code error;
                acceptor_.accept(socket, error);
                if (error) return;
                // The socket moves into its own thread, so a connection kept open does not hold up
                // the next accept.
                std::thread(serve, std::move(socket)).detach();
            }
        }).detach();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/"; }

private:
    static void serve(tcp::socket socket) {
        // Content-Length has to equal the 64 bytes of body. On a kept connection a wrong length
        // would make the client wait for missing bytes or misread the next answer.
        static const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n" + std::string(64, 'x');
        asio::streambuf buffer;
        boost::system::error_code error;
        while (asio::read_until(socket, buffer, "\r\n\r\n", error) && !error) {
            // Empties everything read, including bytes past the blank line, so this suits only
            // requests without a body, sent one at a time on a connection.
            buffer.consume(buffer.size());
            asio::write(socket, asio::buffer(answer), error);
            if (error) return;
        }
    }

    asio::io_context io_;
    tcp::acceptor acceptor_;
};

class Counter : public net::HttpRequestDelegate {
public:
    int finished = 0;
    void requestFinished(net::HttpRequest&) override { ++finished; }
};

// Starts requests in batches of atOnce and waits for each batch before the next. The count should
// be a multiple of atOnce: 5 with 2 would start 6.
double clientRequests(const std::string& url, int count, int atOnce) {
    auto counter = std::make_shared<Counter>();
    const auto start = Clock::now();
    for (int done = 0; done < count; done += atOnce) {
        for (int i = 0; i < atOnce; ++i) {
            auto request = net::HttpRequest::create(url);
            request->setDelegate(counter);
            request->startAsynchronous();
        }
        // The counter runs on across batches, so the target does too: in the sequential case the
        // third batch has done = 2 and waits for 3.
        core::RunLoop::main().runUntil([&] { return counter->finished >= done + atOnce; }, 60);
    }
    return secondsSince(start);
}

// Returning the full byte count tells libcurl the data was taken; a smaller one would abort the
// transfer. Without a callback, libcurl would write the bodies to standard output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

CURL* bareHandle(const std::string& url) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    return easy;
}

// One easy handle serves the whole round, so libcurl can reuse its connection. Creating and
// freeing the handle stay outside the time taken.
double bareSequential(const std::string& url) {
    CURL* easy = bareHandle(url);
    const auto start = Clock::now();
    for (int i = 0; i < kSequential; ++i) curl_easy_perform(easy);
    const double elapsed = secondsSince(start);
    curl_easy_cleanup(easy);
    return elapsed;
}

double bareConcurrent(const std::string& url) {
    // Kept across rounds, as the client keeps its own, so that both sides reuse their connections.
    static CURLM* const multi = curl_multi_init();
    std::vector<CURL*> handles;
    const auto start = Clock::now();
    // Handles are created within the timed part, as clientRequests creates its requests within its
    // own.
    for (int i = 0; i < kConcurrent; ++i) curl_multi_add_handle(multi, handles.emplace_back(bareHandle(url)));
    // Starting at 1 gets the loop to its first perform, which then sets the real number. The poll
    // sleeps until there is activity, for at most 100 ms, and is skipped once nothing runs so that
    // no idle wait is timed.
    for (int running = 1; running > 0;) {
        curl_multi_perform(multi, &running);
        if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    const double elapsed = secondsSince(start);
    for (CURL* easy : handles) {
        // An easy handle must leave the multi handle before it is cleaned up.
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    return elapsed;
}

void compare(const char* name, std::function<double()> ours, std::function<double()> peer) {
    bench::compare(name, kLimit, kRounds, {"client", std::move(ours)}, {"bare curl", std::move(peer)});
}

}  // namespace

int main() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    PageServer server;
    const std::string url = server.url();
    compare("http_client.gets_2000_in_sequence", [&] { return clientRequests(url, kSequential, 1); },
            [&] { return bareSequential(url); });
    compare("http_client.gets_200_at_once", [&] { return clientRequests(url, kConcurrent, kConcurrent); },
            [&] { return bareConcurrent(url); });
    // _Exit does not flush stdio buffers, so without this call figures still buffered could be
    // lost.
    std::fflush(stdout);
    std::_Exit(bench::exitStatus());  // the server's threads block in accept and read
}
