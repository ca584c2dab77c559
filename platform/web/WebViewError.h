#pragma once

#include "platform/net/HttpError.h"

#include <optional>
#include <string>

namespace web {

enum class WebViewErrorKind {
    Network = 1,           // the HTTP client failed; httpError says how (no connection, time-out, too large, ...)
    Cancelled,             // stopLoading, or a newer load took its place
    FrameLoadInterrupted,  // the delegate refused a redirect of the load
    UnsupportedContent,    // an answer the view cannot show (neither HTML, nor an image, nor plain text)
    BadAddress,            // no address, or one the view does not load (another scheme, a file from a remote page)
    PageTooComplex,        // the page nests deeper, holds more or takes longer to lay out than the view allows
};

// Why a load failed, as the delegate's didFailLoadWithError hears it.
struct WebViewError {
    WebViewError() = default;
    WebViewError(WebViewErrorKind kind, std::string description, std::string url = {},
                 std::optional<net::HttpError> httpError = std::nullopt)
        : kind(kind), description(std::move(description)), url(std::move(url)), httpError(std::move(httpError)) {}

    WebViewErrorKind kind = WebViewErrorKind::Network;
    std::string description;
    std::string url;  // the address that failed; may be empty
    std::optional<net::HttpError> httpError;

    int code() const { return static_cast<int>(kind); }
};

}  // namespace web
