#pragma once

#include <utility>  // before Asio, for g++ 12 in C++20

#include "platform/server/Request.h"
#include "platform/server/Server.h"
#include "platform/server/detail/Answer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
// GCC 12 with the sanitizers sees a maybe-uninitialized boost::optional deep in Beast's parser, depending on
// what it inlines; the parser's code is not ours to change.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/impl/basic_parser.hpp>
#pragma GCC diagnostic pop

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::detail {

class ConnectionSet;

// One client connection: reads requests, hands them and their bodies to its handler, and sends the
// answers block by block (after a delay, when a gate opens, in drips, cut short or never, when the
// answer says so). Does only I/O; owned by its pending operation.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(boost::asio::ip::tcp::socket socket, std::shared_ptr<Handler> handler,
               std::shared_ptr<const Server::Options> options, std::shared_ptr<ConnectionSet> connections);
    ~Connection();

    void start();
    // Answers 503 and closes: too many connections are open.
    void refuse();
    // From the server when it stops; ends every pending operation.
    void close();

private:
    using Parser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;

    void awaitRequest();
    void readHeader();
    void onHeader(boost::beast::error_code error);
    void takeRequest();
    void readBody();
    void onBody(boost::beast::error_code error);
    void afterPiece();
    void nextPiece();
    void respond();
    void answerError(unsigned status, std::string_view reason);
    void refuseMethod();
    void deliver(std::optional<Response> response, bool keepAlive);
    void awaitGate();
    void leaveGate();
    void deliverNow();
    void send();
    void sendNext();
    void sendPiece();
    void afterAnswer();
    void afterCut();
    void finish();
    void drain();
    void stayUntilClosed();
    // Runs a handler hook; false (and a 500 on its way) when it threw.
    template <typename Hook>
    bool guarded(Hook&& hook);

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    std::shared_ptr<Handler> handler_;
    std::shared_ptr<const Server::Options> options_;
    std::shared_ptr<ConnectionSet> connections_;
    boost::asio::steady_timer timer_;  // delays, drips and gates
    std::string remoteAddress_;
    bool closed_ = false;

    Request request_;
    std::vector<char> piece_;  // of a request body, while one is read

    std::shared_ptr<Gate> gate_;  // the answer waits here
    std::uint64_t gateTicket_ = 0;

    Answer answer_;
    bool headSent_ = false;
    std::uint64_t sent_ = 0;   // bytes of the answer's body
    std::vector<char> block_;  // of the answer's body, while one is sent
    std::string frame_;        // the size line of a chunk
    std::array<char, 4096> discarded_{};
};

}  // namespace server::detail
