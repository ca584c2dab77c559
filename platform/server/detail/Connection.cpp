/*
 * Drives one client connection as a chain of asynchronous steps: wait for a request, read its
 * header, pass its body on piece by piece, ask the handler for a response, send it, then start
 * again or close. The callbacks of reads, writes and timer waits hold a shared pointer to the
 * connection, which keeps it alive between steps. The parser, the request and the answer are
 * replaced for each exchange, while the read buffer stays, as it may already hold the start of the
 * next request. Completions can still arrive after close(), hence the checks of closed_.
 */
#include "platform/server/detail/Connection.h"

#include "platform/server/BodySource.h"
#include "platform/server/Gate.h"
#include "platform/server/Handler.h"
#include "platform/server/HttpText.h"
#include "platform/server/detail/ConnectionSet.h"
#include "platform/server/detail/HttpDate.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <limits>

namespace server::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// A chunk of size 0 without trailers ends a chunked body.
constexpr std::string_view kLastChunk = "0\r\n\r\n";
constexpr std::string_view kLineEnd = "\r\n";

// Errors after which nobody is left to read an answer, or the wait ran out: the connection is
// closed without one.
bool isGoneOrQuiet(beast::error_code error) {
    return error == http::error::end_of_stream || error == http::error::partial_message ||
           error == beast::error::timeout || error == asio::error::operation_aborted || error == asio::error::eof ||
           error == asio::error::connection_reset;
}

// A well-formed request line of another version ("GET / HTTP/2.0"), which the parser turns down as it
// knows only 1.x: it is answered 505, where anything malformed gets 400.
bool namesAnotherVersion(const beast::flat_buffer& buffer) {
    const std::string_view input(static_cast<const char*>(buffer.data().data()), buffer.size());
    const std::string_view line = input.substr(0, input.find("\r\n"));
    // In "GET / HTTP/2.0" the spaces are at 3 and 5, which leaves the 8 characters "HTTP/2.0". A
    // line with one space or with three is malformed, not of another version.
    const std::size_t first = line.find(' '), last = line.rfind(' ');
    if (first == std::string_view::npos || first == last || line.find(' ', first + 1) != last) return false;
    const std::string_view version = line.substr(last + 1);
    return version.size() == 8 && version.starts_with("HTTP/") && std::isdigit(static_cast<unsigned char>(version[5])) &&
           version[6] == '.' && std::isdigit(static_cast<unsigned char>(version[7]));
}

}  // namespace

// buffer_ reads the options before options_ takes the pointer over, and timer_ needs stream_ to
// exist; both rest on the order in which the members are declared.
Connection::Connection(asio::ip::tcp::socket socket, std::shared_ptr<Handler> handler,
                       std::shared_ptr<const Server::Options> options, std::shared_ptr<ConnectionSet> connections)
    : stream_(std::move(socket)),
      buffer_(options->limits.headerBytes + limits::kReadAheadBytes),
      handler_(std::move(handler)),
      options_(std::move(options)),
      connections_(std::move(connections)),
      timer_(stream_.get_executor()) {
    buffer_.reserve(limits::kReadAheadBytes);  // else Beast reads 512 bytes at a time
    // The client may be gone already. The error code keeps this from throwing, and the address
    // then stays empty.
    beast::error_code error;
    auto remote = stream_.socket().remote_endpoint(error);
    if (!error) remoteAddress_ = remote.address().to_string();
}

// Runs once the last callback holding the connection is gone. A gate still waited for must forget
// its ticket.
Connection::~Connection() {
    leaveGate();
    connections_->remove(this);
}

// Apart from the constructor because shared_from_this() works only once a shared_ptr owns the
// object.
void Connection::start() {
    connections_->add(shared_from_this());
    awaitRequest();
}

// No request is read, so the answer is built on a blank request_. Joining the set lets closeAll()
// reach this connection as well.
void Connection::refuse() {
    connections_->add(shared_from_this());
    deliver(Response::error(503, "Too many connections"), false);
}

// The flag is set first and makes a second call do nothing. Cancelling the timer ends its wait,
// whose callback then sees closed_ and lets go of the connection.
void Connection::close() {
    if (closed_) return;
    closed_ = true;
    timer_.cancel();
    beast::error_code ignored;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    stream_.close();
}

// When this returns false the 500 is already being delivered, so the caller must return at once
// and start no other operation. The connection closes afterwards, as part of the request's body
// may still be unread.
template <typename Hook>
bool Connection::guarded(Hook&& hook) {
    try {
        hook();
        return true;
    } catch (const std::exception&) {
        deliver(Response::error(500, "Internal Server Error"), false);
        return false;
    }
}

// Between requests the connection may stay idle for a while; once a request begins, its header
// must be complete within the header time.
void Connection::awaitRequest() {
    // A Beast parser serves a single message, so each request gets a new one.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(options_->limits.headerBytes));
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());  // each handler's limit is checked below
    request_ = Request{};
    // Bytes read ahead with the previous request may already start this one. Waiting for more
    // could then stall, as the client may have sent everything.
    if (buffer_.size() > 0) return readHeader();
    connections_->setWait(this, ConnectionSet::Wait::Idle);
    stream_.expires_after(options_->limits.idleTime);
    // This first read bypasses the parser, so that the wait for a request has its own time limit,
    // apart from the one for its header.
    stream_.async_read_some(buffer_.prepare(limits::kReadAheadBytes),
                            [self = shared_from_this()](beast::error_code error, std::size_t count) {
                                self->buffer_.commit(count);
                                if (error) return self->close();
                                self->readHeader();
                            });
}

void Connection::readHeader() {
    connections_->setWait(this, ConnectionSet::Wait::Header);
    // Set once for the whole header, so a client that sends it byte by byte gains no extra time.
    stream_.expires_after(options_->limits.headerTime);
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
        self->onHeader(error);
    });
}

void Connection::onHeader(beast::error_code error) {
    if (closed_) return;
    // From here on the connection no longer counts as waiting, and closeOneWaiting() passes it
    // over.
    connections_->setWait(this, ConnectionSet::Wait::Busy);
    if (error == http::error::header_limit || error == http::error::buffer_overflow)
        return answerError(431, "Request Header Fields Too Large");
    if (isGoneOrQuiet(error)) return close();
    if (error == http::error::bad_version && options_->onlyHttp11 && namesAnotherVersion(buffer_))
        return answerError(505, "HTTP Version Not Supported");
    if (error) return answerError(400, "Bad Request");
    takeRequest();

    // The check above is for versions the parser rejects; this one is for HTTP/1.0, which it
    // accepts.
    if (options_->onlyHttp11 && request_.version != 11) return answerError(505, "HTTP Version Not Supported");
    if (request_.version >= 11 && !request_.header("Host")) return answerError(400, "Missing Host");
    if (options_->postNeedsContentLength && request_.method == "POST" && !request_.header("Content-Length"))
        return answerError(400, "Length Required");
    // The limit below is checked against the declared length, which a chunked body does not have.
    if (parser_->chunked()) return answerError(411, "Length Required");
    bool supported = false;
    std::uint64_t bodyLimit = 0;
    // The handler is asked before any of the body is taken, so a refused request costs no more
    // than its header.
    if (!guarded([&] {
            supported = handler_->supportsMethod(request_.method, request_.path());
            bodyLimit = handler_->bodyLimit();
        }))
        return;
    if (!supported) return refuseMethod();
    // A body of exactly the limit passes.
    if (request_.bodyLength > bodyLimit) return answerError(413, "Content Too Large");
    // Without a body the hooks for body pieces are skipped altogether.
    if (request_.bodyLength == 0) return respond();

    if (!guarded([&] { handler_->prepareForBody(request_); })) return;
    piece_.resize(limits::kBodyPieceBytes);
    // The parser writes the body straight into piece_. It moves data forward and lowers size as it
    // fills the piece, so size is the room left.
    parser_->get().body().data = piece_.data();
    parser_->get().body().size = piece_.size();
    // Such a client holds its body back until told to go on. It is told only now, when the checks
    // above have passed and the handler is prepared.
    const auto expect = request_.header("Expect");
    if (!expect || request_.version < 11 || !HttpText::equalsIgnoringCase(*expect, "100-continue")) return readBody();
    stream_.expires_after(options_->limits.sendTime);
    asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                          if (error) return self->close();
                          self->readBody();
                      });
}

// The request gets its own copies, independent of the parser's message. Without a Content-Length
// the body length is 0.
void Connection::takeRequest() {
    const auto& message = parser_->get();
    request_.method = std::string(message.method_string());
    request_.target = std::string(message.target());
    request_.version = message.version();
    for (const auto& field : message) request_.headers.emplace_back(field.name_string(), field.value());
    request_.remoteAddress = remoteAddress_;
    request_.bodyLength = parser_->content_length().value_or(0);
}

// Reads what arrives, so that the idle time bounds each wait for more, until the piece is full or
// the body ends.
void Connection::readBody() {
    stream_.expires_after(options_->limits.idleTime);
    http::async_read_some(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
        self->onBody(error);
    });
}

void Connection::onBody(beast::error_code error) {
    if (closed_) return;
    // Beast reports a full piece_ this way; it is not a failure.
    if (error == http::error::need_buffer) error = {};
    if (error) return close();  // cut off, timed out or malformed: no answer is owed
    auto& body = parser_->get().body();
    // For a piece of 1000 bytes with 300 left, 700 are filled. Unless the body has ended, reading
    // goes on into the remaining 300 before the handler sees anything.
    const std::size_t filled = piece_.size() - body.size;
    if (body.size > 0 && !parser_->is_done()) return readBody();
    if (filled > 0 && !guarded([&] { handler_->processBodyPiece(std::string_view(piece_.data(), filled)); })) return;
    afterPiece();
}

// Nothing is read while the handler holds the body back: the client meets TCP's own back-pressure.
// The handler holds `go`, and with it this connection, until it lets the body go on.
void Connection::afterPiece() {
    // The time the handler takes must not count against the client.
    stream_.expires_never();
    // The handler may call this from another thread or from within whenBodyTaken(). Posting brings
    // the next step back to the connection's executor and keeps it from nesting. The call moves
    // self out, so it may be made only once.
    auto go = [self = shared_from_this()]() mutable {  // lets go of the connection once called
        auto executor = self->stream_.get_executor();
        asio::post(executor, [self = std::move(self)] {
            if (!self->closed_) self->nextPiece();
        });
    };
    guarded([&] { handler_->whenBodyTaken(std::move(go)); });
}

void Connection::nextPiece() {
    if (!parser_->is_done()) {
        // The parser has used these up, so the whole piece is offered again.
        auto& body = parser_->get().body();
        body.data = piece_.data();
        body.size = piece_.size();
        return readBody();
    }
    // The piece is given back before the answer is made; it is not needed while sending.
    piece_ = {};
    respond();
}

// No response from the handler is passed on as it is; Answer::make() turns it into a 404.
void Connection::respond() {
    std::optional<Response> response;
    if (!guarded([&] { response = handler_->respond(request_); })) return;
    deliver(std::move(response), parser_->get().keep_alive());
}

// The connection is not kept, as an unread body would otherwise be taken for the next request.
void Connection::answerError(unsigned status, std::string_view reason) {
    deliver(Response::error(status, reason), false);
}

// 405 names the methods this path does take, of those a server is commonly asked.
void Connection::refuseMethod() {
    constexpr std::array<std::string_view, 7> kCommon{"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"};
    std::string allowed;
    if (!guarded([&] {
            for (std::string_view method : kCommon)
                if (handler_->supportsMethod(method, request_.path()))
                    allowed += (allowed.empty() ? "" : ", ") + std::string(method);
        }))
        return;
    deliver(Response::error(405, "Method Not Allowed").withHeader("Allow", allowed), false);
}

void Connection::deliver(std::optional<Response> response, bool keepAlive) {
    // The rules only view this string, so it has to live until the head is written.
    const std::string date = HttpDate::now();
    const Answer::Rules rules{options_->name, handler_ ? handler_->emptyAnswers() : Handler::EmptyAnswers::Sent, date};
    answer_ = Answer::make(std::move(response), request_, keepAlive, rules);
    headSent_ = false;
    sent_ = 0;
    // The gate comes before the delivery mode, so a delay starts counting when the gate opens.
    if (answer_.response.gate) return awaitGate();
    deliverNow();
}

// Waits for ever unless the gate cancels the wait, from whatever thread opens it. Meanwhile the
// connection rests: what the client sends waits for the next request.
void Connection::awaitGate() {
    stream_.expires_never();
    // A time that is never reached: only a cancel ends this wait. The callback therefore ignores
    // the error code and looks at closed_ to tell an opened gate from a closed connection.
    timer_.expires_at(asio::steady_timer::time_point::max());
    timer_.async_wait([self = shared_from_this()](beast::error_code) {
        self->leaveGate();
        if (!self->closed_) self->deliverNow();
    });
    gate_ = answer_.response.gate;
    // Asked for only after the wait has begun, so that the cancel finds something to end. The weak
    // pointer keeps the gate from holding the connection alive, and posting moves the cancel to
    // the connection's executor.
    gateTicket_ = gate_->whenOpen([weak = weak_from_this(), executor = stream_.get_executor()] {
        asio::post(executor, [weak] {
            if (auto self = weak.lock()) self->timer_.cancel();
        });
    });
}

// Does nothing without a gate, so both the end of the wait and the destructor may call it.
void Connection::leaveGate() {
    if (!gate_) return;
    gate_->withdraw(gateTicket_);
    gate_.reset();
}

// Only a delayed answer gets past the switch; its delay is capped at kLongestDelay.
void Connection::deliverNow() {
    const Response& answer = answer_.response;
    switch (answer.delivery) {
    case Response::Delivery::Now: return send();
    case Response::Delivery::Never: return stayUntilClosed();
    case Response::Delivery::HangUp: return close();
    case Response::Delivery::AfterDelay: break;
    }
    stream_.expires_never();
    timer_.expires_after(std::min(answer.delay, limits::kLongestDelay));
    timer_.async_wait([self = shared_from_this()](beast::error_code) {
        if (!self->closed_) self->send();
    });
}

void Connection::send() {
    if (const auto& raw = answer_.response.raw) {
        stream_.expires_after(options_->limits.sendTime);
        // The write only points at the raw bytes, which stay in answer_ until it is done.
        asio::async_write(stream_, asio::buffer(*raw), [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->close();
            self->finish();
        });
        return;
    }
    if (answer_.body) block_.resize(limits::kSendBlockBytes);
    sendNext();
}

void Connection::sendNext() {
    const auto& drip = answer_.response.drip;
    // The head goes out without a pause; after it, a pause comes before each piece of the body.
    if (!drip || !headSent_ || drip->pause.count() <= 0) return sendPiece();
    timer_.expires_after(drip->pause);
    timer_.async_wait([self = shared_from_this()](beast::error_code) {
        if (!self->closed_) self->sendPiece();
    });
}

// One write: the head (the first time), then the next block of the body as framed, and the last
// chunk when the body has ended.
void Connection::sendPiece() {
    const Response& response = answer_.response;
    const bool headOnly = response.drip && !headSent_;  // a dripped body starts after the head
    std::size_t wanted = 0;
    if (answer_.body && !headOnly) {
        // The smallest limit wins. With drips of 10 bytes, a length of 25 and a cut after 12, the
        // head goes alone, then 10 bytes, then 2, and the cut is reached. A drip size of 0 is
        // raised to 1, or nothing would ever be sent.
        wanted = block_.size();
        if (response.drip) wanted = std::min(wanted, std::max<std::size_t>(response.drip->pieceBytes, 1));
        if (answer_.length) wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, *answer_.length - sent_));
        if (response.cut && response.cut->afterBytes > sent_)
            wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, response.cut->afterBytes - sent_));
        else if (response.cut)
            wanted = 0;
    }
    std::size_t got = 0;
    if (wanted > 0) {
        auto read = answer_.body->read(std::span(block_.data(), wanted));
        if (!read) return close();  // a body that cannot be read cannot keep its framing either
        got = *read;
        if (got == 0 && answer_.length) return close();  // the file got shorter
    }
    // A known length is counted, so an empty body ends together with the head. An unknown one ends
    // when a read yields nothing; a pass that asked for nothing does not count as that.
    const bool ended = !answer_.body || (answer_.length ? sent_ + got == *answer_.length : wanted > 0 && got == 0);
    // A body that ends before the cut is reached finishes in the normal way.
    const bool cut = !ended && response.cut && sent_ + got >= response.cut->afterBytes;

    std::array<asio::const_buffer, 5> buffers{};  // copied into the write; those left empty send nothing
    std::size_t count = 0;
    if (!headSent_) buffers[count++] = asio::buffer(answer_.head);
    if (got > 0 && answer_.chunked) {
        char size[24];
        // Chunk sizes are hexadecimal: 300 bytes give "12c" and a line end. The text is kept in
        // frame_ because the write outlives this function.
        frame_.assign(size, static_cast<std::size_t>(std::snprintf(size, sizeof size, "%zx\r\n", got)));
        buffers[count++] = asio::buffer(frame_);
    }
    if (got > 0) buffers[count++] = asio::buffer(block_.data(), got);
    if (got > 0 && answer_.chunked) buffers[count++] = asio::buffer(kLineEnd.data(), kLineEnd.size());
    // A cut body goes without its last chunk, so the client can see that it is incomplete.
    if (ended && answer_.body && answer_.chunked) buffers[count++] = asio::buffer(kLastChunk.data(), kLastChunk.size());

    // Renewed for each write, so it limits one block and not the whole answer.
    stream_.expires_after(options_->limits.sendTime);
    // Only the buffer descriptors are copied. The head, frame_ and block_ must stay untouched
    // until the callback runs, which is why the next piece starts from there.
    asio::async_write(stream_, buffers,
                      [self = shared_from_this(), got, ended, cut](beast::error_code error, std::size_t) {
                          if (error || self->closed_) return self->close();
                          self->headSent_ = true;
                          self->sent_ += got;
                          if (ended) return self->afterAnswer();
                          if (cut) return self->afterCut();
                          self->sendNext();
                      });
}

void Connection::afterAnswer() {
    // Read before answer_ is cleared, which lets go of the body's source while the connection
    // idles.
    const bool keepAlive = answer_.keepAlive;
    answer_ = {};
    block_ = {};
    if (!keepAlive) return finish();
    awaitRequest();
}

void Connection::afterCut() {
    // Copied out first, as clearing answer_ destroys the cut it belongs to.
    const Response::AfterCut then = answer_.response.cut->then;
    answer_ = {};
    block_ = {};
    if (then == Response::AfterCut::StaySilent) return stayUntilClosed();
    finish();
}

void Connection::finish() {
    // Closing with unread input would reset the connection and could lose the answer on its way,
    // so the rest of the input is read and dropped first, for a short while.
    beast::error_code ignored;
    // Only the sending side is closed: the client sees the end of the answer while its input is
    // still read.
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    // drain() does not renew this time, so it bounds the whole draining however much the client
    // sends.
    stream_.expires_after(options_->limits.lingerTime);
    drain();
}

// With no time limit, this lasts until the client closes, the connection fails or close() is
// called.
void Connection::stayUntilClosed() {
    stream_.expires_never();
    drain();
}

// Reads over the same bytes again and again; an error, the client's close included, is what ends
// the loop.
void Connection::drain() {
    stream_.async_read_some(asio::buffer(discarded_), [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) return self->close();
        self->drain();
    });
}

}  // namespace server::detail
