#pragma once

#include "platform/core/BackgroundTasks.h"
#include "platform/core/Clock.h"
#include "platform/net/Forward.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

// One GET request through the shared HTTP client. Everything here runs on the main thread. Set the
// options, then startAsynchronous(): the request joins the shared RequestQueue, and the client keeps it
// alive until its delegate has been told the outcome, so the caller need not hold it. The results below are
// readable from the delegate's call on.
//
// The answer is kept in memory, unless a download destination is set: then the body goes to the temporary
// file as it comes (never through the main thread), and when the whole answer is in, the file moves to the
// destination, replacing what is there. With resume allowed, a temporary file that holds n bytes is continued
// with "Range: bytes=n-" (and If-Range with the validator of the answer that began it): a 206 with
// Content-Range is appended, any other answer writes the file anew. A failed or cancelled download keeps its
// temporary file.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    static constexpr core::TimeInterval kDefaultTimeOutSeconds = 60;
    // Redirects followed; one more fails the request.
    static constexpr long kMaxRedirects = 5;

    static std::shared_ptr<HttpRequest> create(std::string url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // --- options, before the start
    // The request fails with a time-out when no byte has moved for this long; fractions count.
    void setTimeOutSeconds(core::TimeInterval seconds) { timeOutSeconds_ = seconds; }
    core::TimeInterval timeOutSeconds() const { return timeOutSeconds_; }
    // The request fails with a time-out, too, when its whole answer has not come this long after the
    // start, however steadily the bytes flow. None unless set.
    void setWholeTimeOutSeconds(core::TimeInterval seconds) { wholeTimeOutSeconds_ = seconds; }
    std::optional<core::TimeInterval> wholeTimeOutSeconds() const { return wholeTimeOutSeconds_; }
    // Not kept alive: a delegate gone by the time the outcome arrives is told nothing.
    void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    // Followed by default; when off, a redirect is the answer.
    void setShouldRedirect(bool follow) { shouldRedirect_ = follow; }

    // Downloads. Without a temporary path, the destination's path with ".download" appended is used.
    void setDownloadDestinationPath(std::string path) { destinationPath_ = std::move(path); }
    const std::string& downloadDestinationPath() const { return destinationPath_; }
    void setTemporaryFileDownloadPath(std::string path) { temporaryPath_ = std::move(path); }
    std::string temporaryFileDownloadPath() const;
    void setAllowResumeForFileDownloads(bool allow) { allowResume_ = allow; }
    // Not kept alive.
    void setDownloadProgressDelegate(std::weak_ptr<HttpProgressDelegate> receiver) { progress_ = std::move(receiver); }
    // The request runs as a background task of the application: when the allowance runs out, it is cancelled.
    void setShouldContinueWhenAppEntersBackground(bool keepRunning) { continueInBackground_ = keepRunning; }
    // A server asking for credentials (a 401 with WWW-Authenticate): with a presenter installed
    // (HttpAuthentication), credentials kept from earlier in the run are tried, then the user is asked, and the
    // request runs again with what was entered (kept for the run when persistence is on); declining fails it
    // with the authentication code (3). Without a presenter, or without this option, the 401 is the answer.
    void setShouldPresentAuthenticationDialog(bool present) { presentAuthentication_ = present; }
    void setUseKeychainPersistence(bool keep) { keepCredentials_ = keep; }

    // --- running
    // Returns at once; even an address that cannot be loaded is reported later, as a failure. A second
    // start does nothing.
    void startAsynchronous();
    // Takes effect later, on the client's thread: a request that has not finished by then fails with the
    // cancel code and counts as cancelled; one that has finished or failed stays as it is. A cancel before
    // the start makes the start fail.
    void cancel();
    // Fails the request with `error` now: the delegate's failure call runs before this returns. Ignored when
    // the request was cancelled or has an error already. A running transfer stops and tells no more.
    void failWithError(HttpError error);
    // Removes the temporary file, and, should the transfer still be running, what it writes from now on.
    void removeTemporaryDownloadFile();

    // --- results
    const std::string& originalUrl() const { return originalUrl_; }
    // The current address: the one it was made for, then, once an answer's head is in, the address the
    // redirects led to.
    const std::string& url() const { return url_; }
    int responseStatusCode() const { return statusCode_; }
    const HttpHeaders& responseHeaders() const { return headers_; }
    // The body of the last answer; after a failure, what had arrived of it. Empty for a download.
    const std::vector<std::uint8_t>& responseData() const { return data_; }
    // None until the request fails.
    const std::optional<HttpError>& error() const { return error_; }
    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return ended_; }

private:
    struct Key {};
    friend class RequestQueue;

public:
    HttpRequest(Key, std::string url);

private:
    void launch();  // the queue's turn for this request
    void deliver(FetchResult& result);
    void end();
    void receivedHead(int status, const HttpHeaders& headers, const std::string& url);
    void receivedSize(std::int64_t bytes);
    void progressed(std::int64_t bytesHeld);
    // A finished answer that asks for credentials: true when the request goes on for them.
    bool answerChallenge(const FetchResult& result);
    void retryWith(std::optional<HttpCredentials> credentials, bool basic);

    std::string originalUrl_;
    std::string url_;
    core::TimeInterval timeOutSeconds_ = kDefaultTimeOutSeconds;
    std::optional<core::TimeInterval> wholeTimeOutSeconds_;
    std::weak_ptr<HttpRequestDelegate> delegate_;
    bool shouldRedirect_ = true;
    std::string destinationPath_;
    std::string temporaryPath_;
    bool allowResume_ = false;
    std::weak_ptr<HttpProgressDelegate> progress_;
    bool continueInBackground_ = false;
    bool presentAuthentication_ = false;
    bool keepCredentials_ = false;

    bool started_ = false;
    bool cancelRequested_ = false;
    bool ended_ = false;  // the outcome is known, from the client or from outside
    core::BackgroundTasks::Id backgroundTask_ = core::BackgroundTasks::kInvalid;
    std::shared_ptr<detail::Transfer> transfer_;  // while running
    std::int64_t expectedSize_ = 0;
    std::optional<HttpCredentials> credentials_;
    bool credentialsAreBasic_ = false;
    std::optional<AuthenticationChallenge> challenge_;  // while the user is asked

    int statusCode_ = 0;
    HttpHeaders headers_;
    std::vector<std::uint8_t> data_;
    std::optional<HttpError> error_;
    bool cancelled_ = false;
};

}  // namespace net
