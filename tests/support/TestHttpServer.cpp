#include "tests/support/TestHttpServer.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <exception>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

std::string head(int status, std::string_view reason, std::string_view extra) {
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n" + std::string(extra) + "\r\n";
}

std::string answer(int status, std::string_view reason, std::string_view type, std::string_view body,
                   std::string_view extra = {}) {
    return head(status, reason,
                "Content-Type: " + std::string(type) + "\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n" + std::string(extra)) +
           std::string(body);
}

asio::awaitable<void> write(tcp::socket& socket, std::string_view text) {
    co_await asio::async_write(socket, asio::buffer(text.data(), text.size()), asio::use_awaitable);
}

// Holds the connection until the client closes it or the server stops.
asio::awaitable<void> holdOpen(tcp::socket& socket) {
    char byte;
    for (;;) co_await socket.async_read_some(asio::buffer(&byte, 1), asio::use_awaitable);
}

}  // namespace

struct TestHttpServerSession {
    // Paths and what they do:
    //   /hello          200 with kHelloBody and the header "X-Final: yes"
    //   /missing        404 with kNotFoundPage (text/html)
    //   /fail           500 with kFailureBody
    //   /redirect/N     302 to /redirect/N-1, and /redirect/0 to /hello; each hop says "X-Hop: N"
    //   /loop           302 to itself, for ever
    //   /to-file        302 to a local file
    //   /garbage        a line that is no HTTP, then closes
    //   /stall          headers announcing 100 bytes, then nothing
    //   /silent         no answer at all
    //   /cut            announces 100 bytes, sends 10 and closes
    //   /cut-chunked    one chunk, then closes before the last chunk
    //   /drip           kDripPieces bytes, one every kDripIntervalMs
    //   /big/N          a chunked body of N bytes
    // Returns false when the connection ends after this answer.
    static asio::awaitable<bool> respond(tcp::socket& socket, const std::string& path) {
        if (path == "/hello") {
            co_await write(socket, answer(200, "OK", "text/plain", TestHttpServer::kHelloBody, "X-Final: yes\r\n"));
        } else if (path == "/missing") {
            co_await write(socket, answer(404, "Not Found", "text/html", TestHttpServer::kNotFoundPage));
        } else if (path == "/fail") {
            co_await write(socket, answer(500, "Internal Server Error", "text/plain", TestHttpServer::kFailureBody));
        } else if (path.starts_with("/redirect/")) {
            const int hop = std::stoi(path.substr(10));
            const std::string next = hop > 0 ? "/redirect/" + std::to_string(hop - 1) : "/hello";
            co_await write(socket, answer(302, "Found", "text/plain", "moved",
                                          "Location: " + next + "\r\nX-Hop: " + std::to_string(hop) + "\r\n"));
        } else if (path == "/loop") {
            co_await write(socket, answer(302, "Found", "text/plain", "", "Location: /loop\r\n"));
        } else if (path == "/to-file") {
            co_await write(socket, answer(302, "Found", "text/plain", "", "Location: file:///etc/passwd\r\n"));
        } else if (path == "/garbage") {
            co_await write(socket, "SSH-2.0-not-a-web-server\r\n\r\n");
            co_return false;
        } else if (path == "/stall") {
            co_await write(socket, head(200, "OK", "Content-Type: text/plain\r\nContent-Length: 100\r\n"));
            co_await holdOpen(socket);
        } else if (path == "/silent") {
            co_await holdOpen(socket);
        } else if (path == "/cut") {
            co_await write(socket, head(200, "OK", "Content-Length: 100\r\n") + "0123456789");
            co_return false;
        } else if (path == "/cut-chunked") {
            co_await write(socket, head(200, "OK", "Transfer-Encoding: chunked\r\n") + "a\r\n0123456789\r\n");
            co_return false;
        } else if (path == "/drip") {
            co_await write(socket, head(200, "OK", "Content-Length: " +
                                                       std::to_string(TestHttpServer::kDripPieces) + "\r\n"));
            asio::steady_timer timer(socket.get_executor());
            for (std::size_t i = 0; i < TestHttpServer::kDripPieces; ++i) {
                timer.expires_after(std::chrono::milliseconds(TestHttpServer::kDripIntervalMs));
                co_await timer.async_wait(asio::use_awaitable);
                co_await write(socket, "x");
            }
        } else if (path.starts_with("/big/")) {
            co_await write(socket, head(200, "OK", "Transfer-Encoding: chunked\r\n"));
            const std::string piece(64 * 1024, 'b');
            for (std::size_t left = std::stoul(path.substr(5)); left > 0;) {
                const std::size_t n = std::min(left, piece.size());
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", n);
                co_await write(socket, std::string(size) + piece.substr(0, n) + "\r\n");
                left -= n;
            }
            co_await write(socket, "0\r\n\r\n");
        } else {
            co_await write(socket, answer(404, "Not Found", "text/plain", "no such path"));
        }
        co_return true;
    }

    static asio::awaitable<void> serve(TestHttpServer& server, tcp::socket socket) {
        try {
            std::string buffer;
            for (;;) {
                const std::size_t n =
                    co_await asio::async_read_until(socket, asio::dynamic_buffer(buffer), "\r\n\r\n", asio::use_awaitable);
                const std::string request = buffer.substr(0, n);
                buffer.erase(0, n);
                ++server.requests_;
                const auto start = request.find(' ') + 1;
                const std::string path = request.substr(start, request.find(' ', start) - start);
                if (!co_await respond(socket, path)) co_return;
            }
        } catch (const std::exception&) {
            // The client went away.
        }
    }

    static asio::awaitable<void> accept(TestHttpServer& server) {
        for (;;) {
            tcp::socket socket = co_await server.acceptor_.async_accept(asio::use_awaitable);
            ++server.accepted_;
            asio::co_spawn(server.io_, serve(server, std::move(socket)), asio::detached);
        }
    }
};

TestHttpServer::TestHttpServer() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    port_ = acceptor_.local_endpoint().port();
    asio::co_spawn(io_, TestHttpServerSession::accept(*this), asio::detached);
    thread_ = std::thread([this] { io_.run(); });
}

TestHttpServer::~TestHttpServer() {
    io_.stop();
    thread_.join();
}

std::string TestHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

unsigned short TestHttpServer::closedPort() {
    asio::io_context io;
    tcp::acceptor probe(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return probe.local_endpoint().port();  // closed again when `probe` goes
}
