#pragma once

#include "platform/net/Forward.h"
#include "platform/net/HttpError.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

#include <memory>

namespace net {

// What a URL connection tells its delegate, on the main thread: the answer's head, then either the end or a
// failure. A delegate that cancels the connection in didReceiveResponse hears nothing more.
class UrlConnectionDelegate {
public:
    virtual ~UrlConnectionDelegate() = default;

    virtual void didReceiveResponse(UrlConnection& /*connection*/, const UrlResponse& /*response*/) {}
    virtual void didFailWithError(UrlConnection& /*connection*/, const HttpError& /*error*/) {}
    virtual void connectionDidFinishLoading(UrlConnection& /*connection*/) {}
};

// A GET that reads the head of the answer its redirects lead to, and no body: what a probe needs to learn
// a file's suggested name, its length and its final address. It starts at once and keeps itself and its
// delegate alive until it has told the delegate the outcome.
class UrlConnection : public std::enable_shared_from_this<UrlConnection> {
public:
    // Redirects followed; one more fails the connection.
    static constexpr long kMaxRedirects = 5;

    // Call on the main thread. Returns at once, also for an address that cannot be loaded.
    static std::shared_ptr<UrlConnection> connectionWithRequest(const UrlRequest& request,
                                                                std::shared_ptr<UrlConnectionDelegate> delegate);
    // Nothing more reaches the delegate.
    void cancel();

    const UrlRequest& originalRequest() const { return request_; }

private:
    struct Key {};

public:
    UrlConnection(Key, UrlRequest request, std::shared_ptr<UrlConnectionDelegate> delegate);

private:
    void deliver(FetchResult& result);

    UrlRequest request_;
    std::shared_ptr<UrlConnectionDelegate> delegate_;  // until the outcome or a cancel
    std::shared_ptr<Fetch> fetch_;
};

}  // namespace net
