/*
 * Runs a Server on an io_context with a thread of its own. start() binds on the calling thread and
 * then launches the loop; stop() hands the shutdown to that loop and waits for it to finish.
 */
#include "platform/server/ServerThread.h"

#include <boost/asio/post.hpp>

#include <thread>

namespace server {

// Member order matters: the server holds a reference to the context, so it is declared after it
// and destroyed before it.
struct ServerThread::Running {
    Running(Server::HandlerFactory makeHandler, Server::Options options)
        : server(context, std::move(makeHandler), std::move(options)) {}

    boost::asio::io_context context{1};
    Server server;
    std::thread thread;
};

ServerThread::ServerThread(Server::HandlerFactory makeHandler, Server::Options options)
    : makeHandler_(std::move(makeHandler)), options_(std::move(options)) {}

ServerThread::~ServerThread() { stop(); }

void ServerThread::start(std::uint16_t port, const std::string& address) {
    stop();
    auto running = std::make_unique<Running>(makeHandler_, options_);
    running->server.start(port, address);  // before the thread runs, so a failure throws here
    port_ = running->server.port();
    // The context sits in the heap object, so its address stays the same when `running` is moved
    // below.
    running->thread = std::thread([context = &running->context] { context->run(); });
    running_ = std::move(running);
}

void ServerThread::stop() {
    if (!running_) return;
    // Posted, not called directly, because Server::stop() belongs on the thread that runs the
    // context.
    boost::asio::post(running_->context, [server = &running_->server] { server->stop(); });
    // With the listener and every connection closed, run() returns once their handlers are done.
    running_->thread.join();
    // Only after the join, as the thread uses the context until run() returns.
    running_.reset();
    port_ = 0;
}

std::size_t ServerThread::connectionCount() const { return running_ ? running_->server.connectionCount() : 0; }

}  // namespace server
