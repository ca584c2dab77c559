/*
 * Takes one page load from its address to a LoadedPage. The main thread fetches, follows redirects
 * and judges the answer; then a single page-thread job decodes, parses and lays out, and posts its
 * result back. Queued work holds the loader only weakly, so letting go of it ends the load.
 * `done_` stops late results on the main thread, while the shared `cancelled_` flag tells a
 * running job to give up.
 */
#include "platform/web/detail/PageLoader.h"

#include "platform/core/RunLoop.h"
#include "platform/net/UrlLoader.h"
#include "platform/web/WebView.h"
#include "platform/web/detail/LoadedPage.h"
#include "platform/web/detail/PageBudget.h"
#include "platform/web/detail/PageEngine.h"
#include "platform/web/detail/PageSnapshot.h"
#include "platform/web/detail/PageThread.h"
#include "platform/web/detail/WebAddress.h"
#include "platform/web/detail/WebFetch.h"
#include "platform/web/detail/WebImageDecoder.h"
#include "platform/web/detail/WebImageStore.h"

namespace web::detail {

namespace {

constexpr std::string_view kBlank = "about:blank";

}  // namespace

std::shared_ptr<PageLoader> PageLoader::start(const net::UrlRequest& request, bool allowFiles, std::string fileRoot,
                                              int width, int height, Callbacks callbacks) {
    // make_shared needs a public constructor; the private Key still keeps outside code from
    // calling it.
    auto loader = std::make_shared<PageLoader>(Key{}, request, allowFiles, std::move(fileRoot), width, height,
                                               std::move(callbacks));
    // Nothing is reported from inside start(), not even for an address that cannot be loaded.
    core::RunLoop::main().post([weak = std::weak_ptr<PageLoader>(loader)] {
        if (auto self = weak.lock()) self->fetch();
    });
    return loader;
}

PageLoader::PageLoader(Key, const net::UrlRequest& request, bool allowFiles, std::string fileRoot, int width, int height,
                       Callbacks callbacks)
    : request_(request), url_(request.url), allowFiles_(allowFiles), fileRoot_(std::move(fileRoot)), width_(width), height_(height),
      callbacks_(std::move(callbacks)) {}

PageLoader::~PageLoader() { cancel(); }

void PageLoader::cancel() {
    // Both flags are needed: `done_` is for results that reach the main thread later, `cancelled_`
    // for the job on its page thread, which may outlive the loader.
    done_ = true;
    *cancelled_ = true;
    if (fetch_) fetch_->cancel();
    fetch_.reset();
    // Also lets go of whatever the callbacks captured.
    callbacks_ = {};
}

void PageLoader::fetch() {
    if (done_) return;
    if (url_ == kBlank) {
        // A blank page needs no fetch; an empty body goes through the same job as any other page.
        parse({}, WebContent::Kind::Html, "");
        return;
    }
    // Runs again for each redirect, since fetched() comes back here with the new address.
    if (!WebAddress::isLoadable(url_, allowFiles_)) {
        fail({WebViewErrorKind::BadAddress,
              url_.empty() ? "The request has no address" : "The web view does not load \"" + url_ + "\"", url_});
        return;
    }
    // The loader owns the fetch, so a strong pointer in the fetch's callback would keep both alive
    // in a circle.
    std::weak_ptr<PageLoader> weak = weak_from_this();
    fetch_ = WebFetch::start(url_, {WebView::kMaxPageBytes, request_.timeoutInterval, false, fileRoot_}, core::RunLoop::main(),
                             [weak](WebFetchResult& result) {
                                 if (auto self = weak.lock()) self->fetched(result);
                             });
}

void PageLoader::fetched(WebFetchResult& result) {
    fetch_.reset();
    if (done_) return;
    if (!result.redirect.empty()) {
        // Counted before it is followed: with a limit of n, the n-th redirect is still followed
        // and the next one fails the load.
        if (++redirects_ > net::UrlLoader::kMaxRedirects) {
            fail({WebViewErrorKind::Network, "Too many redirects", url_,
                  net::HttpError{net::HttpErrorKind::Other, "Too many redirects"}});
            return;
        }
        // allowRedirect runs outside code that may let go of the loader, and members are used
        // after it returns.
        auto keepAlive = shared_from_this();
        const std::string next = result.redirect;
        const bool allowed = !callbacks_.allowRedirect || callbacks_.allowRedirect(next);
        if (done_) return;  // the delegate did something else meanwhile
        if (!allowed) {
            fail({WebViewErrorKind::FrameLoadInterrupted, "The redirect to \"" + next + "\" was refused", next});
            return;
        }
        url_ = next;
        // fetch() then refuses a file address, and parse() gives the page no access to files
        // either.
        allowFiles_ = false;  // a server never leads the view to a file
        fetch();
        return;
    }
    if (result.error) {
        fail({WebViewErrorKind::Network, result.error->description, url_, result.error});
        return;
    }
    const std::string type = result.headers.value("Content-Type");
    const WebContent::Kind kind = WebContent::classify(type, result.body);
    if (kind == WebContent::Kind::Unsupported) {
        fail({WebViewErrorKind::UnsupportedContent, "The web view does not show " + type, url_});
        return;
    }
    // The kind and the header's charset are settled here; the body is moved to the job without a
    // copy.
    parse(std::move(result.body), kind, WebContent::charsetOf(type));
}

void PageLoader::parse(std::vector<std::uint8_t> body, WebContent::Kind kind, std::string charset) {
    images_ = std::make_shared<WebImageStore>();
    // Being allowed files is not enough: a page asked for with `allowFiles` but fetched over http
    // gets none, and only one that itself came from a file address does.
    const bool pageFiles = allowFiles_ && WebAddress::scheme(url_) == "file";
    // The job takes copies and shared pointers, not `this`: members belong to the main thread, and
    // the loader may be gone before the job ends.
    PageThread::run([weak = weak_from_this(), body = std::move(body), kind, charset = std::move(charset), url = url_,
                     pageFiles, fileRoot = fileRoot_, images = images_, cancelled = cancelled_, width = width_, height = height_,
                     imageLimits = WebImageDecoder::limits()] {
        // Decoding, parsing and the first layout: one job, one budget.
        PageBudget::Scope budget(cancelled);
        std::string html;
        switch (kind) {
        case WebContent::Kind::Image:
            // Stored before the page around it is parsed and laid out, under the address that page
            // is made for.
            images->put(url, WebImageDecoder::decode(body, imageLimits, *images));
            html = WebContent::imagePage(url);
            break;
        case WebContent::Kind::Text: html = WebContent::textPage(WebContent::decodeText(body, charset)); break;
        default:
            // A charset from the response header goes before one the document declares.
            html = WebContent::decodeText(body, charset.empty() ? WebContent::declaredCharset(body) : charset);
            break;
        }
        std::string error;
        auto engine = PageEngine::parse({std::move(html), url, pageFiles, images, cancelled, fileRoot}, error);
        std::shared_ptr<const PageSnapshot> snapshot;
        // A given-up load skips the layout. Its missing snapshot is not reported as an error,
        // because `done_` was set along with the flag.
        if (engine && !*cancelled) snapshot = engine->layout(width, height, &error);
        core::RunLoop::main().post([weak, engine = std::move(engine), snapshot = std::move(snapshot),
                                    error = std::move(error)]() mutable {
            auto self = weak.lock();
            // Checked again on the main thread, since the load may have been cancelled after the
            // job posted this.
            if (!self || self->done_) {
                LoadedPage::release(std::move(engine));
                return;
            }
            self->parsed(std::move(engine), std::move(snapshot), std::move(error));
        });
    });
}

void PageLoader::parsed(std::shared_ptr<PageEngine> engine, std::shared_ptr<const PageSnapshot> snapshot,
                        std::string error) {
    // An engine without a snapshot means that the first layout was given up; `error` then holds
    // the layout's reason instead of the parser's.
    if (!engine || !snapshot) {
        fail({WebViewErrorKind::PageTooComplex, error, url_});
        return;
    }
    done_ = true;
    const bool pageFiles = allowFiles_ && WebAddress::scheme(url_) == "file";
    auto page = std::make_shared<LoadedPage>(std::move(engine), std::move(snapshot), images_, url_, pageFiles, fileRoot_);
    // Moved out and cleared before the call, so the callback may cancel or release the loader
    // without destroying the function that is running.
    auto loaded = std::move(callbacks_.loaded);
    callbacks_ = {};
    if (loaded) loaded(std::move(page));
}

// Ends the load like cancel(), but reports first why; `error` is held by value, so it outlives the
// loader if the callback lets go of it.
void PageLoader::fail(WebViewError error) {
    done_ = true;
    *cancelled_ = true;
    if (fetch_) fetch_->cancel();
    fetch_.reset();
    auto failed = std::move(callbacks_.failed);
    callbacks_ = {};
    if (failed) failed(error);
}

}  // namespace web::detail
