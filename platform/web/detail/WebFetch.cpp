#include "platform/web/detail/WebFetch.h"

#include "platform/core/Background.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "platform/net/Fetch.h"
#include "platform/net/UrlLoader.h"
#include "platform/web/detail/WebAddress.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace web::detail {

namespace {

std::string typeForExtension(std::string extension) {
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "html" || extension == "htm") return "text/html";
    if (extension == "xhtml" || extension == "xht") return "application/xhtml+xml";
    if (extension == "css") return "text/css";
    if (extension == "txt") return "text/plain";
    if (extension == "png") return "image/png";
    if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
    if (extension == "gif") return "image/gif";
    return "application/octet-stream";
}

// Where `path` really is (its links, "." and ".." resolved), or "" when that is outside `root` or the path
// leads nowhere. No root: the path as it stands.
std::string pathInside(const std::string& path, const std::string& root) {
    if (root.empty()) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    char* resolvedRoot = ::realpath(root.c_str(), nullptr);
    std::string out;
    if (resolved && resolvedRoot) {
        const std::string_view inside(resolved), folder(resolvedRoot);
        if (inside.size() > folder.size() && inside.starts_with(folder) && (folder == "/" || inside[folder.size()] == '/'))
            out = inside;
    }
    std::free(resolved);
    std::free(resolvedRoot);
    return out;
}

WebFetchResult readFile(const std::string& url, std::size_t maxBytes, const std::string& root) {
    WebFetchResult result;
    result.url = url;
    auto parsed = core::Url::parse(url);
    // The address is decoded before it is judged, so no escape hides a ".." or a "/" from the check. A file
    // outside the root fails as a missing one does.
    const std::string path = parsed ? pathInside(parsed->filePath(), root) : std::string();
    // Regular files only, opened without waiting: a pipe or a device could hold the reading thread forever.
    // Inside a root the path is already resolved: a link put in its place meanwhile is not followed.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (root.empty() ? 0 : O_NOFOLLOW));
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0) ::close(fd);
        result.error = net::HttpError{net::HttpErrorKind::BadAddress, "The file \"" + url + "\" cannot be read"};
        return result;
    }
    result.body.resize(maxBytes + 1);
    std::size_t size = 0;
    while (size < result.body.size()) {
        const ssize_t got = ::read(fd, result.body.data() + size, result.body.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    result.body.resize(size);
    if (result.body.size() > maxBytes) {
        result.body.clear();
        result.error = net::HttpError{net::HttpErrorKind::Other, "The answer is larger than " + std::to_string(maxBytes) + " bytes"};
        return result;
    }
    result.statusCode = 200;
    result.headers.add("Content-Type", typeForExtension(parsed->pathExtension()));
    return result;
}

// The client fails a redirect it was told not to follow; that answer is the hop the caller asked for.
void takeRedirect(WebFetchResult& out) {
    const int status = out.statusCode;
    auto location = out.headers.find("Location");
    if (!out.error || status < 300 || status > 399 || !location) return;
    out.redirect = WebAddress::resolve(out.url, *location);
    if (out.redirect.empty()) {
        out.error = net::HttpError{net::HttpErrorKind::BadAddress, "The redirect to \"" + *location + "\" is no address"};
        return;
    }
    out.error.reset();
}

WebFetchResult fromFetch(net::FetchResult& result, bool followRedirects) {
    WebFetchResult out;
    out.statusCode = result.statusCode;
    out.url = std::move(result.finalUrl);
    out.headers = std::move(result.headers);
    out.body = std::move(result.body);
    out.error = std::move(result.error);
    if (!followRedirects) takeRedirect(out);
    return out;
}

net::FetchOptions fetchOptions(std::string url, const WebFetch::Options& options) {
    net::FetchOptions t;
    t.url = std::move(url);
    t.inactivityTimeout = options.timeout;
    t.maxBodyBytes = options.maxBytes;
    t.maxRedirects = options.followRedirects ? net::UrlLoader::kMaxRedirects : 0;
    return t;
}

}  // namespace

std::shared_ptr<WebFetch> WebFetch::start(std::string url, const Options& options, core::RunLoop& loop, Done done) {
    auto fetch = std::make_shared<WebFetch>();
    if (WebAddress::scheme(url) == "file") {
        core::Background::run([url = std::move(url), max = options.maxBytes, root = options.fileRoot] { return readFile(url, max, root); },
                              [done = std::move(done)](WebFetchResult result) { done(result); }, loop);
        return fetch;
    }
    const bool follow = options.followRedirects;
    fetch->fetch_ = net::Fetch::start(fetchOptions(std::move(url), options), loop,
                                      [follow, done = std::move(done)](net::FetchResult& result) {
                                          WebFetchResult out = fromFetch(result, follow);
                                          done(out);
                                      });
    return fetch;
}

WebFetchResult WebFetch::fetchNow(std::string url, const Options& options, const std::atomic<bool>& cancelled) {
    if (WebAddress::scheme(url) == "file") return readFile(url, options.maxBytes, options.fileRoot);
    // The outcome comes back to a loop of this thread's own; it must outlive the delivery.
    core::RunLoop loop;
    std::optional<WebFetchResult> outcome;
    const bool follow = options.followRedirects;
    auto fetch = net::Fetch::start(fetchOptions(std::move(url), options), loop,
                                   [&](net::FetchResult& result) { outcome = fromFetch(result, follow); });
    bool cancelSent = false;
    while (!outcome) {
        loop.runUntil([&] { return outcome.has_value() || (cancelled && !cancelSent); }, 1.0);
        if (cancelled && !cancelSent) {
            fetch->cancel();
            cancelSent = true;
        }
    }
    return std::move(*outcome);
}

void WebFetch::cancel() {
    if (fetch_) fetch_->cancel();
}

}  // namespace web::detail
