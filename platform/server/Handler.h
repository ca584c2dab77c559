#pragma once

#include "platform/server/Limits.h"
#include "platform/server/Request.h"
#include "platform/server/Response.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace server {

// What a server does with requests, as functions from request to answer that tests call without
// sockets. The server makes one handler per connection, so what a handler keeps between the hooks
// belongs to the request in progress; every call comes on the server's thread, one request at a
// time, in this order:
//   supportsMethod  false: 405
//   bodyLimit       a longer announced body: 413, before any of it is read
//   prepareForBody  when the request announces a body (Content-Length above 0), before its first piece
//   processBodyPiece  the body in order, in pieces of limits::kBodyPieceBytes (the last may be shorter)
//   whenBodyTaken   after each piece: nothing more is read, nor respond() called, until `go` runs
//   respond         once the request and its whole body have been read
// A request cut off before its end gets no respond(). An exception thrown by a hook is answered 500.
class Handler {
public:
    enum class EmptyAnswers { Sent, NotFound };

    virtual ~Handler() = default;

    virtual bool supportsMethod(std::string_view method, std::string_view path) {
        (void)path;
        return method == "GET" || method == "HEAD";
    }
    virtual std::uint64_t bodyLimit() const { return limits::kBodyBytes; }
    virtual void prepareForBody(const Request& request) { (void)request; }
    virtual void processBodyPiece(std::string_view piece) { (void)piece; }
    // A handler that hands the body on to slower work (a disk) holds the connection back here, so that
    // what waits stays bounded: `go` may be called from any thread, once. By default at once.
    virtual void whenBodyTaken(std::function<void()> go) { go(); }
    // Nothing is answered 404.
    virtual std::optional<Response> respond(const Request& request) = 0;
    // Whether an answer whose body has length 0 counts as nothing (404) too.
    virtual EmptyAnswers emptyAnswers() const { return EmptyAnswers::Sent; }
};

}  // namespace server
