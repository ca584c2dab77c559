#pragma once

#include <utility>  // before Asio, for g++ 12 in C++20

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace catalogue_server_test {

// One plain HTTP/1.1 connection to 127.0.0.1 for tests, written straight on Asio and Beast so that
// it shares nothing with the code under test. Every wait is bounded.
class TestHttpClient {
public:
    using Reply = boost::beast::http::response<boost::beast::http::string_body>;
    static constexpr std::chrono::seconds kBound{10};

    explicit TestHttpClient(std::uint16_t port) : port_(port), socket_(io_) {
        boost::system::error_code error;
        socket_.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port}, error);
        connected_ = !error;
    }

    bool connected() const { return connected_; }

    void send(const std::string& bytes) {
        boost::system::error_code ignored;
        boost::asio::write(socket_, boost::asio::buffer(bytes), ignored);
    }

    void sendRequest(const std::string& target, const std::string& method = "GET", const std::string& headers = "") {
        send(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n" + headers + "\r\n");
    }

    // The next answer on this connection; nothing when none came within the bound.
    std::optional<Reply> receive(bool head = false, std::chrono::steady_clock::duration bound = kBound) {
        boost::beast::http::response_parser<boost::beast::http::string_body> parser;
        parser.body_limit(64 * 1024 * 1024);
        parser.skip(head);
        bool done = false;
        boost::system::error_code result;
        boost::beast::http::async_read(socket_, buffer_, parser, [&](boost::system::error_code error, std::size_t) {
            done = true;
            result = error;
        });
        if (!runUntil(done, bound) || result) return std::nullopt;
        return parser.release();
    }

    std::optional<Reply> request(const std::string& target, const std::string& method = "GET",
                                 const std::string& headers = "") {
        sendRequest(target, method, headers);
        return receive(method == "HEAD");
    }

    // True when the server closes the connection within the bound; whatever arrives before is dropped.
    bool closedByServer(std::chrono::steady_clock::duration bound = kBound) {
        bool closed = false;
        readUntilClosed(closed);
        return runUntil(closed, bound);
    }

    // Bytes that have arrived and not been read.
    std::size_t pendingBytes() {
        boost::system::error_code ignored;
        return buffer_.size() + socket_.available(ignored);
    }

private:
    bool runUntil(bool& done, std::chrono::steady_clock::duration bound) {
        io_.restart();
        io_.run_for(bound);
        if (done) return true;
        boost::system::error_code ignored;
        socket_.cancel(ignored);  // and let the cancelled operation finish, so nothing refers to the stack
        io_.restart();
        io_.run();
        return false;
    }

    void readUntilClosed(bool& closed) {
        socket_.async_read_some(boost::asio::buffer(scratch_), [this, &closed](boost::system::error_code error, std::size_t) {
            if (error == boost::asio::error::operation_aborted) return;
            if (error) {
                closed = true;
                return;
            }
            readUntilClosed(closed);
        });
    }

    std::uint16_t port_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::socket socket_;
    boost::beast::flat_buffer buffer_;
    std::array<char, 4096> scratch_{};
    bool connected_ = false;
};

}  // namespace catalogue_server_test
