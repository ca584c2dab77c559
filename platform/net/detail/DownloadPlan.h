#pragma once

#include "platform/net/HttpHeaders.h"

#include <cstdint>
#include <functional>
#include <string>

namespace net::detail {

// How a transfer keeps its body in a file rather than in memory, and what it reports while it runs. The
// reports go to the transfer's run loop, in this order and all before the outcome: `headersArrived` once the
// last answer's head is in, `sizeIncrement` (bytes to add to the expected size), `progressed` (bytes held so
// far, those of an earlier run counted, coalesced so that a slow receiver is not flooded).
struct DownloadPlan {
    std::string temporaryPath;
    std::string destinationPath;
    bool allowResume = false;
    // A 401 that asks for credentials is no part of the file: it is left out, and the request asks the user.
    bool holdsChallenges = false;

    std::function<void(int status, const HttpHeaders& headers, const std::string& url)> headersArrived;
    std::function<void(std::int64_t bytes)> sizeIncrement;
    std::function<void(std::int64_t bytesHeld)> progressed;

    // Beside the temporary file: the validator (ETag or Last-Modified) of the answer that began it, sent back
    // as If-Range so that a file changed on the server is never glued to the old one's bytes.
    static std::string validatorPath(const std::string& temporaryPath) { return temporaryPath + ".validator"; }
};

}  // namespace net::detail
