/*
 * Runs one client connection as a chain of asynchronous steps: read a request, pass it to the
 * handler, deliver the answer, write it, then read again or finish. Each pending operation holds a
 * shared pointer to the connection, which keeps it alive until the completion runs. The parser,
 * the response and the buffers are members because the operations use them after the starting
 * function has returned. Connections that are not kept alive end by draining input until an error
 * or the deadline closes them.
 */
#include "tools/catalogue-server/detail/Connection.h"

#include "tools/catalogue-server/CatalogueHandler.h"
#include "tools/catalogue-server/Limits.h"
#include "tools/catalogue-server/Request.h"
#include "tools/catalogue-server/Response.h"
#include "tools/catalogue-server/detail/ConnectionSet.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <exception>

namespace catalogue_server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr const char* kServerName = "tovix-catalogue-server";

}  // namespace

Connection::Connection(asio::ip::tcp::socket socket, CatalogueHandler& handler, ConnectionSet& connections)
    : stream_(std::move(socket)),
      buffer_(limits::kReadBufferBytes),
      delay_(stream_.get_executor()),
      handler_(handler),
      connections_(connections) {
    // The error-code form keeps a client that has already gone from throwing here; its address
    // then stays empty.
    beast::error_code error;
    auto remote = stream_.socket().remote_endpoint(error);
    if (!error) remoteAddress_ = remote.address().to_string();
}

// Passes the raw pointer, since shared_from_this no longer works during destruction.
Connection::~Connection() { connections_.remove(this); }

void Connection::start() {
    // Not possible in the constructor: shared_from_this needs a shared pointer that already owns
    // the object.
    connections_.add(shared_from_this());
    readRequest();
}

void Connection::refuse() {
    connections_.add(shared_from_this());
    // Beast writes HTTP versions as major times ten plus minor, so 11 is HTTP/1.1.
    response_ = HttpResponse(http::status::service_unavailable, 11);
    response_.set(http::field::server, kServerName);
    response_.set(http::field::content_type, "text/plain");
    response_.body() = "too many connections\n";
    response_.prepare_payload();
    write(false);
}

void Connection::close() {
    beast::error_code ignored;
    // A cancelled wait completes with an error, so its handler does not write to the closed
    // stream. Aborted reads and writes may call close again, which is why errors are ignored here.
    delay_.cancel();
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    stream_.close();
}

void Connection::readRequest() {
    // A Beast parser handles one message, so each request needs a new one. The buffer is kept, as
    // it may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(limits::kHeaderBytes);
    parser_->body_limit(limits::kBodyBytes);
    stream_.expires_after(limits::kRequestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) { self->onRead(error); });
}

void Connection::onRead(beast::error_code error) {
    // The size limits are tested ahead of the general case so that they get their own status
    // instead of 400.
    if (error == http::error::header_limit) return answerBadRequest(431, "request headers too large");
    if (error == http::error::body_limit) return answerBadRequest(413, "request body too large");
    if (error == http::error::buffer_overflow) return answerBadRequest(431, "request too large");
    // The client has left, timed out or been cut off by close, so no answer is attempted.
    if (error == http::error::end_of_stream || error == beast::error::timeout || error == asio::error::operation_aborted ||
        error == asio::error::eof || error == asio::error::connection_reset)
        return close();
    if (error) return answerBadRequest(400, "malformed request");

    const auto& message = parser_->get();
    Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message) request.headers.emplace_back(field.name_string(), field.value());
    request.remoteAddress = remoteAddress_;

    Response response;
    // An exception from the handler becomes a 500 answer instead of escaping into the code that
    // runs the completion handlers.
    try {
        response = handler_.handle(request);
    } catch (const std::exception&) {
        response = Response::error(500, "Internal Server Error");
    }
    deliver(std::move(response), message.method() == http::verb::head, message.version(), message.keep_alive());
}

void Connection::deliver(Response response, bool head, unsigned version, bool keepAlive) {
    if (response.delivery == Response::Delivery::Never) {
        // Reads and drops whatever comes, so the connection lives, silent, until the client leaves
        // or the server stops.
        stream_.expires_never();
        return drain();
    }

    response_ = HttpResponse(static_cast<http::status>(response.status), version);
    response_.set(http::field::server, kServerName);
    // Inserting, unlike setting, keeps repeated header names as separate fields.
    for (auto& [name, value] : response.headers) response_.insert(name, value);
    response_.keep_alive(keepAlive);
    // Taken before the body is moved away; a HEAD answer states this length but carries no body.
    const std::size_t length = response.body.size();
    if (!head) response_.body() = std::move(response.body);
    response_.content_length(length);

    if (response.delivery == Response::Delivery::Now) return write(keepAlive);
    delay_.expires_after(std::min(response.delay, std::chrono::milliseconds(limits::kLongestDelay)));
    delay_.async_wait([self = shared_from_this(), keepAlive](beast::error_code error) {
        // Runs with an error when close cancels the timer, and then nothing is written.
        if (!error) self->write(keepAlive);
    });
}

void Connection::write(bool keepAlive) {
    // Gives the write its own full time limit instead of what is left of the read's.
    stream_.expires_after(limits::kRequestTimeout);
    http::async_write(stream_, response_, [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
        if (error) return self->close();
        if (!keepAlive) return self->finish();
        self->readRequest();
    });
}

void Connection::finish() {
    // Closing with unread input would reset the connection and could lose the answer on its way,
    // so the rest of the input is read and dropped first, for a short while.
    beast::error_code ignored;
    // Tells the client that the answer is complete while its remaining input can still be
    // received.
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    // Set once for the whole drain; the later reads do not extend it, so a client that keeps
    // sending is still cut off.
    stream_.expires_after(limits::kLingerTime);
    drain();
}

void Connection::drain() {
    // Each read overwrites the same 512 bytes. The end of the client's input arrives as an error
    // and closes the connection.
    stream_.async_read_some(asio::buffer(discarded_), [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) return self->close();
        self->drain();
    });
}

void Connection::answerBadRequest(unsigned status, const char* reason) {
    // Not kept alive, because after a failed parse the start of the next request is unknown.
    deliver(Response::error(status, reason), false, 11, false);
}

}  // namespace catalogue_server
