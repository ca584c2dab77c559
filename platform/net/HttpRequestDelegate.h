#pragma once

#include "platform/net/Forward.h"
#include "platform/net/HttpHeaders.h"

namespace net {

// What the client tells a request's delegate, always on the main thread and at most once per request:
// either the request finished (a whole answer arrived, whatever its HTTP status) or it failed (no
// connection, time-out, cancel, anything else; the request's error says which). The request is alive
// for the length of the call.
class HttpRequestDelegate {
public:
    virtual ~HttpRequestDelegate() = default;

    // The last answer's head is in (a download's, before its body); not called for answers kept in memory.
    virtual void requestReceivedResponseHeaders(HttpRequest& /*request*/, const HttpHeaders& /*headers*/) {}
    virtual void requestFinished(HttpRequest& /*request*/) {}
    virtual void requestFailed(HttpRequest& /*request*/) {}
};

}  // namespace net
