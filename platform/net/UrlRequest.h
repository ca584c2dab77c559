#pragma once

#include "platform/core/Clock.h"

#include <string>

namespace net {

// There is no cache: every policy loads from the network.
enum class UrlRequestCachePolicy {
    UseProtocolCachePolicy,
    ReloadIgnoringLocalCacheData,
};

// A GET for UrlLoader, with the platform's default settings unless the caller changes them.
struct UrlRequest {
    static constexpr core::TimeInterval kDefaultTimeoutInterval = 60;

    std::string url;
    UrlRequestCachePolicy cachePolicy = UrlRequestCachePolicy::UseProtocolCachePolicy;
    // Seconds without a byte moving before the request fails with a time-out.
    core::TimeInterval timeoutInterval = kDefaultTimeoutInterval;
};

}  // namespace net
