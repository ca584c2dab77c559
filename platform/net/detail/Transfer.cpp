#include "platform/net/detail/Transfer.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"

#include <cassert>
#include <cstring>
#include <memory>

namespace net::detail {

namespace {

// Only these schemes are loaded, for the first address and for every redirect.
constexpr const char* kSchemes = "http,https";

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The address as curl will load it, or the reason it is none. It must be an address to the rest of the
// program too (no space, no raw non-ASCII), and curl's own parser must take it without guessing a
// scheme, so that "example.com" or "file:///etc/passwd" never reach the network.
std::optional<HttpError> checkAddress(const std::string& url, std::string& normalized) {
    const auto bad = [&](std::string_view why) {
        return HttpError{HttpErrorKind::BadAddress, "The address \"" + url + "\" cannot be loaded: " +
                                                        std::string(why)};
    };
    if (!core::Url::parse(url)) return bad("it is not an absolute address");
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed) return HttpError{HttpErrorKind::Other, "Out of memory"};
    if (CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
        return bad(curl_url_strerror(rc));
    char* scheme = nullptr;
    char* full = nullptr;
    curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
    const bool supported = scheme && (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
    curl_free(scheme);
    if (!supported) return bad("only http and https are supported");
    if (curl_url_get(parsed.get(), CURLUPART_URL, &full, 0) != CURLUE_OK || !full)
        return bad("it does not form an address");
    normalized = full;
    curl_free(full);
    return std::nullopt;
}

}  // namespace

Transfer::Transfer(FetchOptions options, core::RunLoop& deliverOn, Done done)
    : options_(std::move(options)), deliverOn_(&deliverOn), done_(std::move(done)) {}

Transfer::~Transfer() {
    // Only a client at process end leaves a handle behind, and it has let go of it already.
    assert(!easy_ && "a transfer must be finished or abandoned by the client that ran it");
}

Transfer* Transfer::from(CURL* easy) {
    char* self = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &self);
    return reinterpret_cast<Transfer*>(self);
}

std::optional<HttpError> Transfer::attach(CURLM* multi, const core::Clock& clock) {
    clock_ = &clock;
    lastActivity_ = clock.now();
    std::string address;
    if (auto error = checkAddress(options_.url, address)) return error;

    easy_ = curl_easy_init();
    if (!easy_) return HttpError{HttpErrorKind::Other, "The transfer could not be created"};
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy_, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, kSchemes);
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, kSchemes);
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, options_.maxRedirects);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "Tovix/" TOVIX_VERSION);
    // Offer every encoding curl can decode; the body handed over is always the decoded one.
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
    curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    if (curl_multi_add_handle(multi, easy_) != CURLM_OK) {
        curl_easy_cleanup(easy_);
        easy_ = nullptr;
        return HttpError{HttpErrorKind::Other, "The transfer could not be started"};
    }
    return std::nullopt;
}

void Transfer::touch() { lastActivity_ = clock_->now(); }

std::size_t Transfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    transfer.touch();
    auto& body = transfer.result_.body;
    if (body.size() + length > transfer.options_.maxBodyBytes) {
        transfer.bodyTooLarge_ = true;
        return 0;  // curl ends the transfer with a write error
    }
    body.insert(body.end(), data, data + length);
    return length;
}

std::size_t Transfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    transfer.touch();
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // Every hop of a redirect chain and every interim answer starts anew: only the last one counts.
        transfer.result_.headers.clear();
        transfer.result_.body.clear();
        return length;
    }
    // A folded continuation line (obsolete) or a line without a name is dropped.
    const auto colon = line.find(':');
    if (line.empty() || line[0] == ' ' || line[0] == '\t' || colon == std::string_view::npos || colon == 0)
        return length;
    transfer.result_.headers.add(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    return length;
}

int Transfer::onProgress(void* self, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t ulNow) {
    auto& transfer = *static_cast<Transfer*>(self);
    // Bytes moved in either direction keep the transfer alive, the request going out included.
    if (dlNow + ulNow != transfer.bytesSeen_) {
        transfer.bytesSeen_ = dlNow + ulNow;
        transfer.touch();
    }
    return 0;
}

std::optional<HttpError> Transfer::errorFor(CURLcode code) const {
    if (code == CURLE_OK) return std::nullopt;
    const std::string detail = errorText_[0] ? errorText_ : curl_easy_strerror(code);
    switch (code) {
    // The first address was checked before the start, so an unsupported scheme now comes from the
    // server: a redirect elsewhere than http(s), or an answer that is no HTTP. That is not a bad address.
    case CURLE_URL_MALFORMAT:
        return HttpError{HttpErrorKind::BadAddress, "The address cannot be loaded: " + detail};
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
        return HttpError{HttpErrorKind::ConnectionFailure, "A connection failure occurred: " + detail};
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::timedOut();
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        if (bodyTooLarge_ || code == CURLE_FILESIZE_EXCEEDED)
            return HttpError{HttpErrorKind::Other, "The answer is larger than " +
                                                       std::to_string(options_.maxBodyBytes) + " bytes"};
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpError{HttpErrorKind::Other, "Too many redirects: " + detail};
    default:
        break;
    }
    return HttpError{HttpErrorKind::Other, detail};
}

void Transfer::release(CURLM* multi) {
    if (!easy_) return;
    curl_multi_remove_handle(multi, easy_);
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
}

void Transfer::complete(CURLM* multi, CURLcode code) { finish(multi, errorFor(code)); }

void Transfer::finish(CURLM* multi, std::optional<HttpError> error) {
    if (easy_) {
        long status = 0;
        char* effective = nullptr;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective);
        result_.statusCode = static_cast<int>(status);
        if (effective) result_.finalUrl = effective;
    }
    release(multi);
    deliver(std::move(error));
}

void Transfer::abandon(CURLM* multi) {
    release(multi);
    finished_ = true;
    done_ = nullptr;
}

void Transfer::deliver(std::optional<HttpError> error) {
    assert(!finished_ && "a transfer ends once");
    finished_ = true;
    if (result_.finalUrl.empty()) result_.finalUrl = options_.url;
    result_.error = std::move(error);
    // The outcome and the callback travel together; nothing of them stays on this thread.
    deliverOn_->post([done = std::move(done_), result = std::move(result_)]() mutable { done(result); });
    done_ = nullptr;
}

}  // namespace net::detail
