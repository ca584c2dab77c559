/*
 * Declares the networking types by name, so that headers can refer to them through pointers and
 * references without including their definitions.
 */
#pragma once

namespace net {

struct HttpError;
struct HttpCredentials;
struct AuthenticationChallenge;
class HttpAuthentication;
class HttpHeaders;
class HttpClient;
class HttpRequest;
class HttpRequestDelegate;
class HttpProgressDelegate;
class RequestQueue;
class UrlConnection;
class UrlConnectionDelegate;
struct UrlRequest;
struct UrlResponse;
class UrlLoader;

class Fetch;
struct FetchOptions;
struct FetchResult;

namespace detail {
class Transfer;
}

}  // namespace net
