#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Forward.h"
#include "platform/net/Forward.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace web::detail {

struct WebFetchResult {
    int statusCode = 0;
    net::HttpHeaders headers;
    std::string url;  // where the answer came from
    std::vector<std::uint8_t> body;
    std::optional<net::HttpError> error;
    // A redirect that was not followed: where it points, absolute ("" for any other answer).
    std::string redirect;
};

// One resource of a page: a GET through the shared HTTP client, or for a file address a read on the
// background pool (the caller decides whether a file may be read at all). Only a regular file is read,
// so that a pipe or a device never holds the reading thread; anything else cannot be read, and neither
// can a file outside `fileRoot`. File answers carry a Content-Type from the name's extension.
class WebFetch {
public:
    struct Options {
        std::size_t maxBytes = 0;
        core::TimeInterval timeout = 60;
        // Off: a redirect ends the fetch with its target in `redirect`, so the caller can judge each hop.
        bool followRedirects = true;
        // Files are read only inside this folder, judged after links and ".." are resolved; "": anywhere.
        std::string fileRoot;
    };
    using Done = std::function<void(WebFetchResult&)>;

    // The outcome goes to `done` on `loop`, once, even after cancel() (then as a cancelled failure).
    static std::shared_ptr<WebFetch> start(std::string url, const Options& options, core::RunLoop& loop, Done done);
    // Off the main thread only: waits for the outcome; turning `cancelled` true ends the wait early.
    static WebFetchResult fetchNow(std::string url, const Options& options, const std::atomic<bool>& cancelled);

    // Any thread.
    void cancel();

private:
    std::shared_ptr<net::Fetch> fetch_;
};

}  // namespace web::detail
