/*
 * Runs a headers-only fetch and turns its single result into delegate calls.
 * connectionWithRequest() ties the connection and its fetch together through the callback, which
 * keeps the connection alive without help from the caller. delegate_ also serves as the cancel
 * flag: cancel() empties it, and deliver() checks it before the first call and again between the
 * two calls of a success.
 */
#include "platform/net/UrlConnection.h"

#include "platform/core/RunLoop.h"
#include "platform/net/Fetch.h"

namespace net {

std::shared_ptr<UrlConnection> UrlConnection::connectionWithRequest(const UrlRequest& request,
                                                                    std::shared_ptr<UrlConnectionDelegate> delegate) {
    auto connection = std::make_shared<UrlConnection>(Key{}, request, std::move(delegate));
    FetchOptions options;
    options.url = request.url;
    options.inactivityTimeout = request.timeoutInterval;
    options.maxRedirects = kMaxRedirects;
    options.headersOnly = true;
    connection->fetch_ = Fetch::start(std::move(options), core::RunLoop::main(),
                                      [connection](FetchResult& result) { connection->deliver(result); });
    return connection;
}

UrlConnection::UrlConnection(Key, UrlRequest request, std::shared_ptr<UrlConnectionDelegate> delegate)
    : request_(std::move(request)), delegate_(std::move(delegate)) {}

void UrlConnection::cancel() {
    delegate_.reset();
    if (fetch_) fetch_->cancel();
}

void UrlConnection::deliver(FetchResult& result) {
    fetch_.reset();  // the fetch's callback held this connection: the cycle ends here
    auto keepAlive = shared_from_this();
    // The local copy keeps the delegate alive through its own call even if it cancels the
    // connection there, which empties the member.
    auto delegate = delegate_;
    if (!delegate) return;  // cancelled
    if (result.error) {
        // Cleared before the last call, so the connection no longer holds its delegate once the
        // outcome is told.
        delegate_.reset();
        delegate->didFailWithError(*this, *result.error);
        return;
    }
    const UrlResponse response{result.statusCode, std::move(result.headers), std::move(result.finalUrl)};
    delegate->didReceiveResponse(*this, response);
    if (!delegate_) return;  // cancelled from the call
    delegate_.reset();
    delegate->connectionDidFinishLoading(*this);
}

}  // namespace net
