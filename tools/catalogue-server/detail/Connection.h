#pragma once

#include <utility>  // before Asio, for g++ 12 in C++20

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace catalogue_server {

class CatalogueHandler;
class ConnectionSet;
struct Response;

// One client connection: reads requests, has the handler answer them, writes the answers (after a
// delay, or never, when the answer says so). Does only I/O; owned by its pending operation.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(boost::asio::ip::tcp::socket socket, CatalogueHandler& handler, ConnectionSet& connections);
    ~Connection();

    void start();
    // Answers 503 and closes: too many connections are open.
    void refuse();
    // From the server when it stops; ends every pending operation.
    void close();

private:
    using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

    void readRequest();
    void onRead(boost::beast::error_code error);
    void deliver(Response response, bool head, unsigned version, bool keepAlive);
    void write(bool keepAlive);
    void finish();
    void drain();
    void answerBadRequest(unsigned status, const char* reason);

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    HttpResponse response_;
    boost::asio::steady_timer delay_;
    std::array<char, 512> discarded_{};
    CatalogueHandler& handler_;
    ConnectionSet& connections_;
    std::string remoteAddress_;
};

}  // namespace catalogue_server
