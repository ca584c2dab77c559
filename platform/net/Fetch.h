#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Forward.h"
#include "platform/net/Forward.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

struct FetchOptions {
    std::string url;
    core::TimeInterval inactivityTimeout = 60;
    // Seconds from the start within which the whole answer must have come, however steadily it flows.
    std::optional<core::TimeInterval> wholeTimeout;
    long maxRedirects = 10;  // 0: a redirect ends the fetch with that answer, as a failure
    std::size_t maxBodyBytes = HttpClient::kMaxBodyBytes;
    // The fetch ends, as finished, once the last answer's head is in: no byte of its body is read.
    bool headersOnly = false;
    // Sent to a server that asks for them, in the scheme it asks for; Basic ones go with the first request.
    std::optional<HttpCredentials> credentials{};
    bool credentialsAreBasic = false;
};

// What a fetch leaves behind: the last answer's status and headers, where the redirects led, the body, and
// the error when it failed.
struct FetchResult {
    int statusCode = 0;
    HttpHeaders headers;
    std::string finalUrl;
    std::vector<std::uint8_t> body;
    std::optional<HttpError> error;
};

// One GET through the shared HTTP client, for components that load resources of their own (the web
// view's pages and images) and deliver them where they choose.
class Fetch {
public:
    using Done = std::function<void(FetchResult&)>;

    // The outcome goes to `done` on `deliverOn`, exactly once, also after cancel() (then as a cancelled
    // failure). `deliverOn` must outlive the delivery.
    static std::shared_ptr<Fetch> start(FetchOptions options, core::RunLoop& deliverOn, Done done);

    // Any thread.
    void cancel();

private:
    std::shared_ptr<detail::Transfer> transfer_;
};

}  // namespace net
