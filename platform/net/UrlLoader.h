#pragma once

#include "platform/net/HttpError.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

#include <cstddef>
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
    // The same, for an answer that may hold at most `maxBodyBytes`: one that declares a larger length fails
    // on its head, and one without a length fails once it passes the limit, so no more than the limit and
    // one network buffer is read.
    static void sendAsynchronousRequest(const UrlRequest& request, std::size_t maxBodyBytes, Completion completion);
};

}  // namespace net
