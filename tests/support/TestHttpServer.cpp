#include "tests/support/TestHttpServer.h"

#include "platform/server/BodySource.h"
#include "tests/support/CountedBody.h"
#include "tests/support/UnsizedBody.h"
#include "platform/server/Handler.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace {

using server::Response;

Response cutAfter(Response response, std::uint64_t bytes, Response::AfterCut then) {
    response.cut = Response::Cut{bytes, then};
    return response;
}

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
//   /sized/N        a body of N bytes with its Content-Length
// The bytes of /big and /sized bodies handed to the connection add up in bodyBytesHandedOut().
class PathHandler final : public server::Handler {
public:
    PathHandler(std::atomic<int>& requests, std::atomic<std::uint64_t>& handedOut)
        : requests_(requests), handedOut_(handedOut) {}

    std::optional<Response> respond(const server::Request& request) override {
        ++requests_;
        const std::string& path = request.target;
        if (path == "/hello")
            return Response::make(200, "text/plain", std::string(TestHttpServer::kHelloBody)).withHeader("X-Final", "yes");
        if (path == "/missing") return Response::make(404, "text/html", std::string(TestHttpServer::kNotFoundPage));
        if (path == "/fail") return Response::make(500, "text/plain", std::string(TestHttpServer::kFailureBody));
        if (path.starts_with("/redirect/")) {
            const int hop = std::stoi(path.substr(10));
            return Response::make(302, "text/plain", "moved")
                .withHeader("Location", hop > 0 ? "/redirect/" + std::to_string(hop - 1) : "/hello")
                .withHeader("X-Hop", std::to_string(hop));
        }
        if (path == "/loop") return Response::make(302, "text/plain", "").withHeader("Location", "/loop");
        if (path == "/to-file") return Response::make(302, "text/plain", "").withHeader("Location", "file:///etc/passwd");
        if (path == "/garbage") {
            Response response;
            response.raw = "SSH-2.0-not-a-web-server\r\n\r\n";
            return response;
        }
        if (path == "/stall")
            return cutAfter(Response::make(200, "text/plain", std::string(100, 's')), 0, Response::AfterCut::StaySilent);
        if (path == "/silent") return Response::never();
        if (path == "/cut") return cutAfter(Response::make(200, "text/plain", "0123456789" + std::string(90, 'c')), 10,
                                            Response::AfterCut::Close);
        if (path == "/cut-chunked") {
            Response response;
            response.source = std::make_shared<UnsizedBody>(100, 'b');
            return cutAfter(std::move(response), 10, Response::AfterCut::Close);
        }
        if (path == "/drip") {
            Response response = Response::make(200, "text/plain", std::string(TestHttpServer::kDripPieces, 'x'));
            response.drip = Response::Drip{1, std::chrono::milliseconds(TestHttpServer::kDripIntervalMs)};
            return response;
        }
        for (const auto& [prefix, length] : {std::pair{std::string_view("/big/"), CountedBody::Length::Unstated},
                                             std::pair{std::string_view("/sized/"), CountedBody::Length::Declared}}) {
            if (!path.starts_with(prefix)) continue;
            Response response;
            response.source = std::make_shared<CountedBody>(std::stoul(path.substr(prefix.size())), 'b', length, handedOut_);
            return response;
        }
        return Response::make(404, "text/plain", "no such path");
    }

private:
    std::atomic<int>& requests_;
    std::atomic<std::uint64_t>& handedOut_;
};

}  // namespace

TestHttpServer::TestHttpServer()
    : server_([this] {
          ++accepted_;
          return std::make_shared<PathHandler>(requests_, handedOut_);
      }) {
    server_.start();
    port_ = server_.port();
}

TestHttpServer::~TestHttpServer() { server_.stop(); }

std::string TestHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

unsigned short TestHttpServer::closedPort() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return probe.local_endpoint().port();  // closed again when `probe` goes
}
