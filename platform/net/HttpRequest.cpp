#include "platform/net/HttpRequest.h"

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/net/detail/Transfer.h"

namespace net {

std::shared_ptr<HttpRequest> HttpRequest::create(std::string url) {
    return std::make_shared<HttpRequest>(Key{}, std::move(url));
}

HttpRequest::HttpRequest(Key, std::string url) : originalUrl_(url), url_(std::move(url)) {}

HttpRequest::~HttpRequest() = default;

void HttpRequest::startAsynchronous() {
    if (started_) return;
    started_ = true;
    FetchOptions options;
    options.url = originalUrl_;
    options.inactivityTimeout = timeOutSeconds_;
    options.maxRedirects = kMaxRedirects;
    HttpClient& client = HttpClient::shared();
    // The client keeps the request alive through this callback until the outcome has been delivered.
    auto keepAlive = shared_from_this();
    transfer_ = std::make_shared<detail::Transfer>(
        std::move(options), core::RunLoop::main(),
        [keepAlive](FetchResult& result) { keepAlive->deliver(result); });
    if (cancelledBeforeStart_) transfer_->requestCancel();
    client.start(transfer_);
}

void HttpRequest::cancel() {
    if (!started_) {
        cancelledBeforeStart_ = true;
        return;
    }
    if (transfer_) HttpClient::shared().cancel(*transfer_);
}

void HttpRequest::deliver(FetchResult& result) {
    transfer_.reset();
    url_ = std::move(result.finalUrl);
    statusCode_ = result.statusCode;
    headers_ = std::move(result.headers);
    data_ = std::move(result.body);
    error_ = std::move(result.error);
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (error_)
        delegate->requestFailed(*this);
    else
        delegate->requestFinished(*this);
}

}  // namespace net
