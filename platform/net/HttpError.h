#pragma once

#include <string>

namespace net {

// Why a request failed. The numbers are the client's error codes, which callers may keep and compare
// (a download fails itself with the time-out code).
enum class HttpErrorKind {
    ConnectionFailure = 1,  // refused, unreachable, unknown host, connection lost before the answer was whole
    TimedOut = 2,           // nothing moved for the request's time-out
    AuthenticationNeeded = 3,  // the server asked for credentials and none were given
    Cancelled = 4,
    BadAddress = 5,         // empty or unparsable address, or a scheme other than http and https
    Other = 6,              // too many redirects, an answer too large or malformed, anything else
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::Other;
    std::string description;

    static HttpError timedOut() { return {HttpErrorKind::TimedOut, "The request timed out"}; }
    static HttpError cancelled() { return {HttpErrorKind::Cancelled, "The request was cancelled"}; }

    int code() const { return static_cast<int>(kind); }
    bool operator==(const HttpError&) const = default;
};

}  // namespace net
