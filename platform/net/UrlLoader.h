#pragma once

#include "platform/net/HttpError.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace net {

// Loads an address through the shared HTTP client and hands the whole answer to a completion on the
// main thread. An answer of any HTTP status comes with its response and no error; a failure (no
// connection, time-out, bad address, ...) comes with an error, no response and no data.
class UrlLoader {
public:
    // Redirects followed; one more fails the request.
    static constexpr long kMaxRedirects = 10;

    using Completion = std::function<void(const std::optional<UrlResponse>& response,
                                          const std::vector<std::uint8_t>& data,
                                          const std::optional<HttpError>& error)>;

    // Call on the main thread. Returns at once, also for an address that cannot be loaded. The
    // completion is kept until it has run, then released on the main thread.
    static void sendAsynchronousRequest(const UrlRequest& request, Completion completion);
};

}  // namespace net
