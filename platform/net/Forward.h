#pragma once

namespace net {

struct HttpError;
class HttpHeaders;
class HttpClient;
class HttpRequest;
class HttpRequestDelegate;
struct UrlRequest;
struct UrlResponse;
class UrlLoader;

namespace detail {
class Transfer;
struct TransferOptions;
struct TransferResult;
}

}  // namespace net
