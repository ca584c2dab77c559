#include "platform/net/detail/Transfer.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include <fcntl.h>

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

// Bytes asked of the socket at a time for a download: large reads, yet small enough that what was read is still
// in the cache when it is copied out for the writer.
constexpr long kDownloadBufferBytes = 256 << 10;

std::optional<std::int64_t> parseNumber(std::string_view text) {
    text = trimmed(text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// "bytes FIRST-LAST/TOTAL" or "bytes */TOTAL": the first byte (none for the second form) and the total (none
// when "*").
struct ContentRange {
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> total;
};

std::optional<ContentRange> parseContentRange(std::string_view text) {
    text = trimmed(text);
    if (!text.starts_with("bytes ")) return std::nullopt;
    text.remove_prefix(6);
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    ContentRange range;
    const std::string_view span = trimmed(text.substr(0, slash)), total = trimmed(text.substr(slash + 1));
    if (span != "*") {
        const auto dash = span.find('-');
        if (dash == std::string_view::npos || !(range.first = parseNumber(span.substr(0, dash))))
            return std::nullopt;
    }
    if (total != "*" && !(range.total = parseNumber(total))) return std::nullopt;
    return range;
}

std::string readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    std::getline(in, text);
    return text.size() <= 512 ? text : std::string();
}

// A rename where the two paths share a file system, else a copy; an item already at `to` is replaced.
bool moveReplacing(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target(to);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    if (fs::is_directory(target, error)) fs::remove_all(target, error);
    fs::rename(from, target, error);
    if (!error) return true;
    if (error != std::errc::cross_device_link) return false;
    const fs::path staging = target.string() + ".part";
    if (!fs::copy_file(from, staging, fs::copy_options::overwrite_existing, error)) return false;
    fs::rename(staging, target, error);
    if (error) return false;
    fs::remove(from, error);
    return true;
}

}  // namespace

Transfer::Transfer(FetchOptions options, core::RunLoop& deliverOn, Done done)
    : options_(std::move(options)), deliverOn_(&deliverOn), done_(std::move(done)) {}

Transfer::Transfer(FetchOptions options, DownloadPlan plan, core::RunLoop& deliverOn, Done done)
    : options_(std::move(options)), deliverOn_(&deliverOn), done_(std::move(done)), plan_(std::move(plan)) {}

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
    multi_ = multi;
    startedAt_ = lastActivity_ = clock.now();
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
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
    if (const auto& login = options_.credentials) {
        const std::string user = login->domain.empty() ? login->user : login->domain + "\\" + login->user;
        curl_easy_setopt(easy_, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(easy_, CURLOPT_PASSWORD, login->password.c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTPAUTH, options_.credentialsAreBasic ? CURLAUTH_BASIC : CURLAUTH_ANY);
    }
    if (plan_) {
        std::error_code ignored;
        if (plan_->allowResume) {
            const auto held = std::filesystem::file_size(plan_->temporaryPath, ignored);
            resumeFrom_ = ignored ? 0 : static_cast<std::int64_t>(held);
        }
        curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kDownloadBufferBytes);
        if (resumeFrom_ > 0) {
            // A Range header rather than curl's own resume, which fails on a server that ignores ranges; no
            // encoding is offered, or a server may answer the whole file compressed instead of the part.
            requestHeaders_ = curl_slist_append(requestHeaders_,
                                                ("Range: bytes=" + std::to_string(resumeFrom_) + "-").c_str());
            const std::string validator = readSmallFile(DownloadPlan::validatorPath(plan_->temporaryPath));
            if (!validator.empty())
                requestHeaders_ = curl_slist_append(requestHeaders_, ("If-Range: " + validator).c_str());
            curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, requestHeaders_);
        } else {
            curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
        }
    } else {
        // Offer every encoding curl can decode; the body handed over is always the decoded one.
        curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
    }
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

core::TimeInterval Transfer::deadline() const {
    const core::TimeInterval silence = lastActivity_ + options_.inactivityTimeout;
    return options_.wholeTimeout ? std::min(silence, startedAt_ + *options_.wholeTimeout) : silence;
}

std::size_t Transfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    if (transfer.plan_) return transfer.takeFileBytes(data, length);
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
        const auto space = line.find(' ');
        transfer.answerStatus_ = 0;
        if (space != std::string_view::npos)
            std::from_chars(line.data() + space + 1, line.data() + line.size(), transfer.answerStatus_);
        return length;
    }
    if (trimmed(line).empty()) {
        if (!transfer.headEnded()) return length;
        if (transfer.fileError_) return 0;           // curl ends the transfer with a write error
        if (transfer.options_.headersOnly) return 0;  // likewise: the head is all that was wanted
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
        if (transfer.countWireBytes_ && transfer.writer_) transfer.reportProgress(transfer.fileBase_ + dlNow);
    }
    return 0;
}

bool Transfer::isFollowedRedirect() const {
    return answerStatus_ >= 300 && answerStatus_ < 400 && answerStatus_ != 304 && options_.maxRedirects > 0 &&
           result_.headers.contains("Location");
}

bool Transfer::headEnded() {
    if (answerStatus_ >= 100 && answerStatus_ < 200) return false;
    if (isFollowedRedirect()) {
        ++redirectsSeen_;
        return false;
    }
    headComplete_ = true;
    if (plan_) fileError_ = beginFile();
    return true;
}

std::optional<HttpError> Transfer::beginFile() {
    const HttpHeaders& headers = result_.headers;
    // With credentials curl may answer the challenge itself: the next answer's head then ends here again.
    skipsAnswer_ = plan_->holdsChallenges && answerStatus_ == 401 && headers.contains("WWW-Authenticate");
    if (skipsAnswer_) return std::nullopt;
    const std::string& temporary = plan_->temporaryPath;
    bool append = false;
    if (resumeFrom_ > 0) {
        const auto range = parseContentRange(headers.value("Content-Range"));
        if (answerStatus_ == 206 && range && range->first) {
            if (*range->first != resumeFrom_) {
                // Some other part of the file: neither a continuation nor a start. The next run begins anew.
                std::error_code ignored;
                std::filesystem::remove(temporary, ignored);
                return HttpError{HttpErrorKind::Other, "The server answered a part of the file that was not asked for"};
            }
            append = true;
        } else if (answerStatus_ == 416 && range && range->total == resumeFrom_) {
            alreadyWhole_ = true;
        }
    }
    char* effective = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective);
    const std::string url = effective ? effective : options_.url;
    const std::int64_t length = parseNumber(headers.value("Content-Length")).value_or(-1);

    std::vector<std::int64_t> sizes;
    if (alreadyWhole_) {
        sizes.push_back(resumeFrom_);
        bytesHeld_ = resumeFrom_;
    } else {
        sizes.push_back((length >= 0 ? length : 1) + resumeFrom_);
        if (resumeFrom_ > 0 && !append) sizes.push_back(-resumeFrom_);
        fileBase_ = bytesHeld_ = append ? resumeFrom_ : 0;
    }
    deliverOn_->post([report = plan_->headersArrived, status = answerStatus_, headers, url] {
        if (report) report(status, headers, url);
    });
    for (std::int64_t size : sizes)
        deliverOn_->post([report = plan_->sizeIncrement, size] {
            if (report) report(size);
        });
    reportProgress(bytesHeld_);
    if (alreadyWhole_) return std::nullopt;

    std::error_code ignored;
    const std::filesystem::path temporaryPath(temporary);
    if (temporaryPath.has_parent_path()) std::filesystem::create_directories(temporaryPath.parent_path(), ignored);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
    if (fd < 0)
        return HttpError{HttpErrorKind::Other, "The temporary file could not be opened: " + std::string(std::strerror(errno))};
    if (!append) {
        const std::string validatorPath = DownloadPlan::validatorPath(temporary);
        const std::string etag = headers.value("ETag");
        const std::string validator = !etag.empty() && !etag.starts_with("W/") ? etag : headers.value("Last-Modified");
        if (validator.empty() || validator.find_first_of("\r\n") != std::string::npos)
            std::filesystem::remove(validatorPath, ignored);
        else
            std::ofstream(validatorPath, std::ios::binary | std::ios::trunc) << validator << '\n';
    }
    const std::string encoding = headers.value("Content-Encoding");
    countWireBytes_ = !encoding.empty() && encoding != "identity";
    writer_ = std::make_unique<FileWriter>(fd, [this] {
        drained_ = true;
        curl_multi_wakeup(multi_);
    });
    return std::nullopt;
}

std::size_t Transfer::takeFileBytes(char* data, std::size_t length) {
    touch();
    if (!writer_) return length;  // the body of an answer that is not the file's (a 416 saying it is whole)
    if (writer_->failed()) return 0;
    if (!writer_->take(data, length)) {
        paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    bytesHeld_ += static_cast<std::int64_t>(length);
    if (!countWireBytes_) reportProgress(bytesHeld_);
    return length;
}

void Transfer::reportProgress(std::int64_t bytesHeld) {
    progress_->bytesHeld = bytesHeld;
    if (progress_->posted.exchange(true)) return;  // the call on its way reads the latest count
    deliverOn_->post([cell = progress_, report = plan_->progressed] {
        cell->posted = false;
        if (report) report(cell->bytesHeld.load());
    });
}

void Transfer::resumeIfDrained() {
    if (!paused_ || !drained_.exchange(false) || !easy_) return;
    paused_ = false;
    touch();
    curl_easy_pause(easy_, CURLPAUSE_CONT);  // may hand over the held bytes at once, and pause again
}

std::optional<HttpError> Transfer::endFile(bool success) {
    std::optional<std::string> writeError;
    if (writer_) writeError = writer_->close();
    writer_.reset();
    std::error_code ignored;
    if (!success && removeFile_) {
        std::filesystem::remove(plan_->temporaryPath, ignored);
        std::filesystem::remove(DownloadPlan::validatorPath(plan_->temporaryPath), ignored);
    }
    if (fileError_) return fileError_;
    if (writeError) return HttpError{HttpErrorKind::Other, *writeError};
    if (!success || skipsAnswer_) return std::nullopt;
    if (!headComplete_) return HttpError{HttpErrorKind::Other, "The answer ended before its head"};
    if (!moveReplacing(plan_->temporaryPath, plan_->destinationPath))
        return HttpError{HttpErrorKind::Other, "The file could not be moved to " + plan_->destinationPath};
    std::filesystem::remove(DownloadPlan::validatorPath(plan_->temporaryPath), ignored);
    return std::nullopt;
}

std::optional<HttpError> Transfer::errorFor(CURLcode code) const {
    if (code == CURLE_OK) return std::nullopt;
    const std::string detail = errorText_[0] ? errorText_ : curl_easy_strerror(code);
    if (code == CURLE_WRITE_ERROR && options_.headersOnly && headComplete_) return std::nullopt;
    if (code == CURLE_WRITE_ERROR && fileError_) return fileError_;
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
    curl_slist_free_all(requestHeaders_);
    requestHeaders_ = nullptr;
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
    if (plan_) {
        // Whatever came is written out before anything is told, so that a later run resumes from all of it.
        if (auto fileError = endFile(!error)) error = std::move(fileError);
    }
    release(multi);
    deliver(std::move(error));
}

void Transfer::abandon(CURLM* multi) {
    if (writer_) writer_->close();
    writer_.reset();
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
