#pragma once

#include "platform/core/Clock.h"
#include "platform/net/Forward.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

// One GET request through the shared HTTP client, with its answer kept in memory. Everything here runs
// on the main thread. Set the options, then startAsynchronous(): the client keeps the request alive
// until its delegate has been told the outcome, so the caller need not hold it. The results below are
// readable from the delegate's call on.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    static constexpr core::TimeInterval kDefaultTimeOutSeconds = 60;
    // Redirects followed; one more fails the request.
    static constexpr long kMaxRedirects = 5;

    static std::shared_ptr<HttpRequest> create(std::string url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // --- options, before the start
    // The request fails with a time-out when no byte has moved for this long; fractions count.
    void setTimeOutSeconds(core::TimeInterval seconds) { timeOutSeconds_ = seconds; }
    core::TimeInterval timeOutSeconds() const { return timeOutSeconds_; }
    // Not kept alive: a delegate gone by the time the outcome arrives is told nothing.
    void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- running
    // Returns at once; even an address that cannot be loaded is reported later, as a failure. A second
    // start does nothing.
    void startAsynchronous();
    // Takes effect on the client's thread: a request that has not finished by then fails with the
    // cancel code; one that has finished or failed stays as it is. A cancel before the start makes the
    // start fail.
    void cancel();

    // --- results
    const std::string& originalUrl() const { return originalUrl_; }
    // The current address: the one it was made for, then, once the outcome is known, the address the
    // redirects led to.
    const std::string& url() const { return url_; }
    int responseStatusCode() const { return statusCode_; }
    const HttpHeaders& responseHeaders() const { return headers_; }
    // The body of the last answer; after a failure, what had arrived of it.
    const std::vector<std::uint8_t>& responseData() const { return data_; }
    // None until the request fails.
    const std::optional<HttpError>& error() const { return error_; }

private:
    struct Key {};

public:
    HttpRequest(Key, std::string url);

private:
    void deliver(FetchResult& result);

    std::string originalUrl_;
    std::string url_;
    core::TimeInterval timeOutSeconds_ = kDefaultTimeOutSeconds;
    std::weak_ptr<HttpRequestDelegate> delegate_;
    bool started_ = false;
    bool cancelledBeforeStart_ = false;
    std::shared_ptr<detail::Transfer> transfer_;  // while running

    int statusCode_ = 0;
    HttpHeaders headers_;
    std::vector<std::uint8_t> data_;
    std::optional<HttpError> error_;
};

}  // namespace net
