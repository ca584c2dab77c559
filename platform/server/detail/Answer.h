#pragma once

#include "platform/server/Handler.h"
#include "platform/server/Response.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace server::detail {

// An answer made ready to send: the handler's response with the server's rules applied (404 for no
// answer, byte ranges, HEAD, framing) and its header block written out. Made without sockets.
struct Answer {
    struct Rules {
        std::string_view serverName;  // for a "Server" line; empty: none
        Handler::EmptyAnswers emptyAnswers = Handler::EmptyAnswers::Sent;
        std::string_view date;        // the Date line's value
    };

    Response response;                 // how it is delivered, as the handler asked
    std::string head;                  // status line and header lines, the blank line included
    std::shared_ptr<BodySource> body;  // nothing: no body follows the head
    std::optional<std::uint64_t> length;  // of the body; unknown: chunked, or to the close
    bool chunked = false;
    bool keepAlive = true;

    // `keepAlive`: what the request asked for.
    static Answer make(std::optional<Response> response, const Request& request, bool keepAlive, const Rules& rules);
};

}  // namespace server::detail
