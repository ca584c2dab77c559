/*
 * Answers HTTP requests on a loopback port from one background thread, with answers that a test
 * stores from its own thread. The constructor binds the port, queues the accept loop and only then
 * starts the thread; each accepted socket gets a coroutine of its own, which reads requests in a
 * loop and looks up their targets through answerFor. The answer map and the list of requests are
 * shared by both threads, so the methods that touch them take the mutex.
 */
#include "PageServer.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <exception>

namespace asio = boost::asio;
using asio::ip::tcp;

struct PageServerSession {
    static asio::awaitable<void> serve(PageServer& server, tcp::socket socket) {
        try {
            std::string buffer;
            for (;;) {
                // The read may take in bytes past the blank line, while n counts only up to its
                // end. The buffer therefore outlives the loop pass and loses just n bytes, so the
                // start of a next request is kept.
                const std::size_t n = co_await asio::async_read_until(socket, asio::dynamic_buffer(buffer), "\r\n\r\n",
                                                                      asio::use_awaitable);
                const std::string request = buffer.substr(0, n);
                buffer.erase(0, n);
                // "GET /a.html HTTP/1.1" gives start 4 and the next space at 11, so the target is
                // the 7 characters "/a.html".
                const auto start = request.find(' ') + 1;
                const std::string target = request.substr(start, request.find(' ', start) - start);
                const PageServer::Answer answer = server.answerFor(target);
                if (answer.hold) {
                    char byte;
                    // Left only by an exception: when the client closes, the read throws and the
                    // handler below ends the session.
                    for (;;) co_await socket.async_read_some(asio::buffer(&byte, 1), asio::use_awaitable);
                }
                std::string text = "HTTP/1.1 " + std::to_string(answer.status) + " Answer\r\n";
                if (!answer.contentType.empty()) text += "Content-Type: " + answer.contentType + "\r\n";
                // Extra header lines bring their own line ends, so the last "\r\n" is the blank
                // line that closes the head, with or without them.
                text += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n" + answer.headers + "\r\n";
                text += answer.body;
                co_await asio::async_write(socket, asio::buffer(text), asio::use_awaitable);
            }
        } catch (const std::exception&) {
            // The client went away, or the server stops.
        }
    }

    static asio::awaitable<void> accept(PageServer& server) {
        for (;;) {
            tcp::socket socket = co_await server.acceptor_.async_accept(asio::use_awaitable);
            asio::co_spawn(server.io_, serve(server, std::move(socket)), asio::detached);
        }
    }
};

PageServer::PageServer() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    // Port 0 let the system choose; the number is read before the thread starts, so url() can use
    // it without the lock.
    port_ = acceptor_.local_endpoint().port();
    asio::co_spawn(io_, PageServerSession::accept(*this), asio::detached);
    thread_ = std::thread([this] { io_.run(); });
}

PageServer::~PageServer() {
    // The accept loop never finishes by itself, so run() returns only because of stop(). The join
    // comes before the members that the thread uses are destroyed.
    io_.stop();
    thread_.join();
}

std::string PageServer::url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

std::string PageServer::closedUrl() {
    asio::io_context io;
    tcp::acceptor probe(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return "http://127.0.0.1:" + std::to_string(probe.local_endpoint().port()) + "/";  // closed when `probe` goes
}

void PageServer::put(const std::string& target, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[target] = std::move(answer);
}

PageServer::Answer PageServer::answerFor(const std::string& target) {
    std::lock_guard lock(mutex_);
    // Recorded before the lookup, so targets that get a 404 are counted too.
    requests_.push_back(target);
    auto it = answers_.find(target);
    // "/find?q=x" falls back to "/find". Without a '?' the substring is the whole target, and the
    // second lookup misses like the first.
    if (it == answers_.end()) it = answers_.find(target.substr(0, target.find('?')));
    if (it == answers_.end()) return {404, "text/html", "<html><body><h1>Not Found</h1></body></html>"};
    return it->second;
}

std::vector<std::string> PageServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int PageServer::requestCount(const std::string& target) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(requests_.begin(), requests_.end(), target));
}
