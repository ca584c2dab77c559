#pragma once

#include "platform/net/UrlRequest.h"
#include "platform/web/WebViewError.h"
#include "platform/web/detail/WebContent.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace web::detail {

class LoadedPage;
class PageEngine;
struct PageSnapshot;
class WebFetch;
struct WebFetchResult;
class WebImageStore;

// One load of a web view, on the main thread: the page fetched hop by hop (each redirect's target put to
// `allowRedirect` first), its answer judged, and on a page thread decoded, parsed and laid out. Exactly
// one of `loaded` and `failed` is called, later, unless cancel() comes first; after cancel() nothing is.
class PageLoader : public std::enable_shared_from_this<PageLoader> {
public:
    struct Callbacks {
        std::function<bool(const std::string& url)> allowRedirect;
        std::function<void(std::shared_ptr<LoadedPage> page)> loaded;
        std::function<void(const WebViewError& error)> failed;
    };

    // `allowFiles`: the request may be a file address (the program asked for it, not a page). `fileRoot`:
    // the folder every file of the load lies in, the page's and its resources' ("": anywhere).
    static std::shared_ptr<PageLoader> start(const net::UrlRequest& request, bool allowFiles, std::string fileRoot,
                                             int width, int height, Callbacks callbacks);
    ~PageLoader();

    void cancel();
    // Where the load is now: the request's address, then each redirect's.
    const std::string& url() const { return url_; }

private:
    struct Key {};

public:
    PageLoader(Key, const net::UrlRequest& request, bool allowFiles, std::string fileRoot, int width, int height,
               Callbacks callbacks);

private:
    void fetch();
    void fetched(WebFetchResult& result);
    void parse(std::vector<std::uint8_t> body, WebContent::Kind kind, std::string charset);
    void parsed(std::shared_ptr<PageEngine> engine, std::shared_ptr<const PageSnapshot> snapshot, std::string error);
    void fail(WebViewError error);

    net::UrlRequest request_;
    std::string url_;
    bool allowFiles_;
    std::string fileRoot_;
    int width_, height_;
    Callbacks callbacks_;
    int redirects_ = 0;
    bool done_ = false;
    std::shared_ptr<WebFetch> fetch_;
    std::shared_ptr<WebImageStore> images_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace web::detail
