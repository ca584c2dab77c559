#pragma once

#include "platform/core/Value.h"
#include "platform/net/Forward.h"
#include "platform/net/JsonRequestFailure.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace net {

// One GET whose answer is a JSON document. It succeeds only for a status from 200 to 299 with a JSON
// content type ("application/json", "text/json" or "text/javascript", parameters allowed) and a body that
// decodes within the bounds; the body is decoded on the background pool, never on the main thread. Both
// callbacks run on the main thread, at most one of them, once. Main thread only.
class JsonRequestOperation : public std::enable_shared_from_this<JsonRequestOperation> {
public:
    // Category lists and small documents: a longer answer is a failed transfer, cut off as it arrives.
    static constexpr std::size_t kDefaultMaxBodyBytes = std::size_t(2) << 20;
    // JSON values decoded at most (keys and containers count); more fails the decode where it stands.
    static constexpr std::size_t kDefaultMaxValues = std::size_t(1) << 16;

    using Success = std::function<void(const UrlRequest& request, const UrlResponse& response, const core::Value& json)>;
    using Failure = std::function<void(const UrlRequest& request, const std::optional<UrlResponse>& response,
                                       const JsonRequestFailure& failure)>;

    // Either callback may be empty: that outcome is then dropped.
    static std::shared_ptr<JsonRequestOperation> create(UrlRequest request, Success success, Failure failure = {});
    ~JsonRequestOperation();
    JsonRequestOperation(const JsonRequestOperation&) = delete;
    JsonRequestOperation& operator=(const JsonRequestOperation&) = delete;

    // Before start().
    void setMaxBodyBytes(std::size_t bytes) { maxBodyBytes_ = bytes; }
    void setMaxValues(std::size_t values) { maxValues_ = values; }

    // Returns at once; the operation keeps itself alive until its outcome has been handed over, so the
    // caller need not hold it. A second start does nothing.
    void start();
    // Neither callback runs afterwards; the transfer under way is stopped.
    void cancel();
    bool isCancelled() const { return cancelled_; }
    // The outcome has been handed over (or dropped by a cancel).
    bool isFinished() const { return finished_; }

    const UrlRequest& request() const { return request_; }

    static bool acceptsStatusCode(int status) { return status >= 200 && status <= 299; }
    // `contentType` is the header's value as sent: its media type, without regard to case or parameters.
    static bool acceptsContentType(std::string_view contentType);

private:
    struct Key {};

public:
    JsonRequestOperation(Key, UrlRequest request, Success success, Failure failure);

private:
    void answered(FetchResult& result);
    void decoded(const UrlResponse& response, std::optional<core::Value> json, const std::string& error);
    void fail(const std::optional<UrlResponse>& response, JsonRequestFailure failure);
    void succeed(const UrlResponse& response, const core::Value& json);

    UrlRequest request_;
    Success success_;
    Failure failure_;
    std::size_t maxBodyBytes_ = kDefaultMaxBodyBytes;
    std::size_t maxValues_ = kDefaultMaxValues;
    std::shared_ptr<Fetch> fetch_;  // while the transfer runs
    bool started_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
};

}  // namespace net
