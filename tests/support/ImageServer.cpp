#include "tests/support/ImageServer.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <array>
#include <exception>

namespace asio = boost::asio;
using asio::ip::tcp;

struct ImageServerSession {
    // Waits, on the server's thread, until the path is released; returns the answer to send.
    static asio::awaitable<ImageServer::Answer> answerFor(ImageServer& server, const std::string& path) {
        asio::steady_timer gate(server.io_, asio::steady_timer::time_point::max());
        bool held;
        {
            std::lock_guard lock(server.mutex_);
            ++server.requests_[path];
            held = server.held_.contains(path);
            if (held) server.waiting_[path].push_back(&gate);
        }
        if (held) {
            boost::system::error_code released;
            co_await gate.async_wait(asio::redirect_error(asio::use_awaitable, released));
            std::lock_guard lock(server.mutex_);
            std::erase(server.waiting_[path], &gate);
        }
        std::lock_guard lock(server.mutex_);
        auto found = server.answers_.find(path);
        if (found != server.answers_.end()) co_return found->second;
        co_return ImageServer::Answer{404, "text/plain", {'n', 'o', 'n', 'e'}};
    }

    static asio::awaitable<void> serve(ImageServer& server, tcp::socket socket) {
        try {
            std::string buffer;
            for (;;) {
                const std::size_t n = co_await asio::async_read_until(socket, asio::dynamic_buffer(buffer), "\r\n\r\n",
                                                                      asio::use_awaitable);
                const std::string request = buffer.substr(0, n);
                buffer.erase(0, n);
                const auto start = request.find(' ') + 1;
                const std::string path = request.substr(start, request.find(' ', start) - start);
                const ImageServer::Answer answer = co_await answerFor(server, path);
                if (answer.hangUp) co_return;
                std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Whatever\r\nContent-Type: " +
                                   answer.contentType + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
                                   "\r\n" + answer.headers + "\r\n";
                const std::array<asio::const_buffer, 2> pieces{asio::buffer(head), asio::buffer(answer.body)};
                co_await asio::async_write(socket, pieces, asio::use_awaitable);
            }
        } catch (const std::exception&) {
            // The client went away.
        }
    }

    static asio::awaitable<void> accept(ImageServer& server) {
        for (;;) {
            tcp::socket socket = co_await server.acceptor_.async_accept(asio::use_awaitable);
            asio::co_spawn(server.io_, serve(server, std::move(socket)), asio::detached);
        }
    }
};

ImageServer::ImageServer() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    asio::co_spawn(io_, ImageServerSession::accept(*this), asio::detached);
    thread_ = std::thread([this] { io_.run(); });
}

ImageServer::~ImageServer() {
    io_.stop();
    thread_.join();
}

std::string ImageServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + std::string(path);
}

void ImageServer::serve(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

void ImageServer::hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert(path);
}

void ImageServer::release(const std::string& path) {
    // Timers are touched on the server's thread only.
    asio::post(io_, [this, path] {
        std::lock_guard lock(mutex_);
        held_.erase(path);
        for (asio::steady_timer* gate : waiting_[path]) gate->cancel();
    });
}

int ImageServer::requestsFor(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = requests_.find(path);
    return found == requests_.end() ? 0 : found->second;
}

int ImageServer::heldRequests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = waiting_.find(path);
    return found == waiting_.end() ? 0 : static_cast<int>(found->second.size());
}
