/*
 * Turns a UrlRequest into a Transfer on the shared HttpClient and unpacks the result for the
 * completion, which receives either a response with data or an error. The overload without a size
 * applies the client's own body limit.
 */
#include "platform/net/UrlLoader.h"

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/detail/Transfer.h"

#include <memory>

namespace net {

void UrlLoader::sendAsynchronousRequest(const UrlRequest& request, Completion completion) {
    sendAsynchronousRequest(request, HttpClient::kMaxBodyBytes, std::move(completion));
}

void UrlLoader::sendAsynchronousRequest(const UrlRequest& request, std::size_t maxBodyBytes, Completion completion) {
    FetchOptions options;
    options.url = request.url;
    options.inactivityTimeout = request.timeoutInterval;
    options.maxRedirects = kMaxRedirects;
    options.maxBodyBytes = maxBodyBytes;
    HttpClient& client = HttpClient::shared();
    client.start(std::make_shared<detail::Transfer>(
        std::move(options), core::RunLoop::main(),
        [completion = std::move(completion)](FetchResult& result) {
            if (result.error) {
                completion(std::nullopt, {}, result.error);
                return;
            }
            UrlResponse response{result.statusCode, std::move(result.headers), std::move(result.finalUrl)};
            // The data is passed by reference to the result's body, so a completion that needs the
            // bytes after it returns must copy them.
            completion(response, result.body, std::nullopt);
        }));
}

}  // namespace net
