/*
 * Takes one request from its start to a single outcome. startAsynchronous() queues it, launch()
 * builds a transfer and hands it to the client, and deliver() receives the result. A 401 may lead
 * from there through answerChallenge() and retryWith() back to launch(), in the same queue place.
 * Before the end, transfer_ means running, challenge_ means the user is being asked, and neither
 * means waiting; cancel() and failWithError() choose their way by this. ended_ keeps a late result
 * from replacing the outcome.
 */
#include "platform/net/HttpRequest.h"

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpProgressDelegate.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/net/RequestQueue.h"
#include "platform/net/detail/DownloadPlan.h"
#include "platform/net/detail/Transfer.h"

#include <filesystem>
#include <system_error>

namespace net {

std::shared_ptr<HttpRequest> HttpRequest::create(std::string url) {
    return std::make_shared<HttpRequest>(Key{}, std::move(url));
}

// originalUrl_ is declared before url_ and so is copied before the argument is moved away;
// swapping the declarations would leave it with a moved-from string.
HttpRequest::HttpRequest(Key, std::string url) : originalUrl_(url), url_(std::move(url)) {}

HttpRequest::~HttpRequest() = default;

// Without either path the result is empty, which removeTemporaryDownloadFile() takes to mean that
// there is no file. A destination of "/a/b.epub" alone gives "/a/b.epub.download".
std::string HttpRequest::temporaryFileDownloadPath() const {
    if (!temporaryPath_.empty() || destinationPath_.empty()) return temporaryPath_;
    return destinationPath_ + ".download";
}

void HttpRequest::startAsynchronous() {
    if (started_) return;
    started_ = true;
    // Kept alive by the queue, then by the transfer's callback, until the outcome has been delivered.
    auto keepAlive = shared_from_this();
    if (continueInBackground_) {
        // Held weakly, so the background task doesn't keep a request alive that is otherwise done
        // with.
        std::weak_ptr<HttpRequest> weak = keepAlive;
        backgroundTask_ = core::BackgroundTasks::begin([weak] {
            if (auto request = weak.lock()) request->cancel();
        });
    }
    RequestQueue::shared().add(std::move(keepAlive));
}

// Runs once per attempt. A retry starts from the original address again, not from where the
// redirects led, and so follows them anew.
void HttpRequest::launch() {
    FetchOptions options;
    options.url = originalUrl_;
    options.inactivityTimeout = timeOutSeconds_;
    options.wholeTimeout = wholeTimeOutSeconds_;
    options.maxRedirects = shouldRedirect_ ? kMaxRedirects : 0;
    options.credentials = credentials_;
    options.credentialsAreBasic = credentialsAreBasic_;
    auto keepAlive = shared_from_this();
    // This strong reference closes a circle: the request holds the transfer, which holds the
    // callback, which holds the request. deliver() breaks it by resetting transfer_.
    auto done = [keepAlive](FetchResult& result) { keepAlive->deliver(result); };
    if (destinationPath_.empty()) {
        transfer_ = std::make_shared<detail::Transfer>(std::move(options), core::RunLoop::main(), std::move(done));
    } else {
        // The notices under way hold the request weakly; keeping it alive is the task of the final
        // callback alone.
        std::weak_ptr<HttpRequest> weak = keepAlive;
        detail::DownloadPlan plan;
        plan.temporaryPath = temporaryFileDownloadPath();
        plan.destinationPath = destinationPath_;
        plan.allowResume = allowResume_;
        plan.holdsChallenges = presentAuthentication_ && HttpAuthentication::presenter();
        plan.headersArrived = [weak](int status, const HttpHeaders& headers, const std::string& url) {
            if (auto request = weak.lock()) request->receivedHead(status, headers, url);
        };
        plan.sizeIncrement = [weak](std::int64_t bytes) {
            if (auto request = weak.lock()) request->receivedSize(bytes);
        };
        plan.progressed = [weak](std::int64_t bytesHeld) {
            if (auto request = weak.lock()) request->progressed(bytesHeld);
        };
        transfer_ = std::make_shared<detail::Transfer>(std::move(options), std::move(plan), core::RunLoop::main(),
                                                       std::move(done));
    }
    // Passes on a cancel made before the start. The mark is set before the client sees the
    // transfer, so the worker finishes it as cancelled without attaching it.
    if (cancelRequested_) transfer_->requestCancel();
    HttpClient::shared().start(transfer_);
}

void HttpRequest::cancel() {
    if (!started_) {
        cancelRequested_ = true;
        return;
    }
    if (ended_ || cancelRequested_) return;
    cancelRequested_ = true;
    if (transfer_) {
        HttpClient::shared().cancel(*transfer_);
        return;
    }
    if (challenge_) {
        // The user is being asked: the request gives up its place and fails later, as a running one would.
        challenge_.reset();
        RequestQueue::shared().ended();
        // Posted rather than called, so the delegate doesn't run inside cancel(). transfer_ is
        // null by then, so deliver() won't give up the queue place a second time.
        core::RunLoop::main().post([keepAlive = shared_from_this()] {
            FetchResult result;
            result.finalUrl = keepAlive->url_;
            result.error = HttpError::cancelled();
            keepAlive->deliver(result);
        });
        return;
    }
    // Still waiting its turn: it fails later, as a running one would.
    if (RequestQueue::shared().removeWaiting(*this)) {
        core::RunLoop::main().post([keepAlive = shared_from_this()] {
            FetchResult result;
            result.finalUrl = keepAlive->url_;
            result.error = HttpError::cancelled();
            keepAlive->deliver(result);
        });
    }
}

// Also works on a request that has finished well: it then gets an error, and its delegate hears of
// a failure after the success.
void HttpRequest::failWithError(HttpError error) {
    if (cancelled_ || error_) return;
    auto keepAlive = shared_from_this();
    error_ = std::move(error);
    if (!ended_) {
        // The transfer's own outcome, when it comes, only frees its place in the queue.
        if (transfer_) {
            HttpClient::shared().cancel(*transfer_);
        } else if (challenge_) {
            challenge_.reset();
            RequestQueue::shared().ended();
        } else {
            RequestQueue::shared().removeWaiting(*this);
        }
        end();
    }
    if (auto delegate = delegate_.lock()) delegate->requestFailed(*this);
}

void HttpRequest::removeTemporaryDownloadFile() {
    const std::string temporary = temporaryFileDownloadPath();
    if (temporary.empty()) return;
    // The transfer is told before the files are deleted, as it may still be writing. Errors are
    // ignored because the files may not exist.
    if (transfer_) transfer_->requestFileRemoval();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    std::filesystem::remove(detail::DownloadPlan::validatorPath(temporary), ignored);
}

// Resetting the task id makes sure that the background task is ended only once.
void HttpRequest::end() {
    ended_ = true;
    if (backgroundTask_ != core::BackgroundTasks::kInvalid) {
        core::BackgroundTasks::end(backgroundTask_);
        backgroundTask_ = core::BackgroundTasks::kInvalid;
    }
}

void HttpRequest::deliver(FetchResult& result) {
    // Tells a transfer's result, which still holds a queue place, from one made up in cancel() or
    // after a declined login, where the place was already given up.
    const bool ran = transfer_ != nullptr;
    transfer_.reset();
    if (ran && !ended_ && answerChallenge(result)) return;  // keeps its place in the queue meanwhile
    // Must come before the check of ended_: a request that was failed from outside still occupies
    // its place until its transfer reports back here.
    if (ran) RequestQueue::shared().ended();
    if (ended_) return;  // failed from outside meanwhile: that was the outcome
    end();
    url_ = std::move(result.finalUrl);
    statusCode_ = result.statusCode;
    headers_ = std::move(result.headers);
    data_ = std::move(result.body);
    error_ = std::move(result.error);
    // Both conditions are needed, so an error of the cancelled kind passed to the request without
    // cancel() having been called doesn't count.
    cancelled_ = error_ && error_->kind == HttpErrorKind::Cancelled && cancelRequested_;
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (error_)
        delegate->requestFailed(*this);
    else
        delegate->requestFinished(*this);
}

// Kept credentials are tried once without asking. The retry sets credentials_, so a second 401
// means they were refused: they are forgotten and the user is asked. Entered credentials that are
// refused lead to asking again in the same way.
bool HttpRequest::answerChallenge(const FetchResult& result) {
    const auto& presenter = HttpAuthentication::presenter();
    if (result.error || result.statusCode != 401 || !presentAuthentication_ || !presenter || cancelRequested_)
        return false;
    const auto asked = result.headers.find("WWW-Authenticate");
    if (!asked) return false;
    const AuthenticationChallenge challenge = AuthenticationChallenge::from(*asked, result.finalUrl);
    const bool basic = challenge.scheme == AuthenticationChallenge::Scheme::Basic;
    if (credentials_) {
        HttpAuthentication::forget(challenge);  // refused: not offered again
    } else if (auto kept = HttpAuthentication::stored(challenge)) {
        retryWith(std::move(kept), basic);
        return true;
    }
    // Set before the presenter is called, because it may answer at once, from inside the call, and
    // the answer is dropped when challenge_ is empty.
    challenge_ = challenge;
    // Kept alive until the user has answered, as while it runs.
    presenter(challenge, [request = shared_from_this(), challenge, basic](std::optional<HttpCredentials> entered) {
        if (!request->challenge_ || request->ended_) return;  // cancelled meanwhile
        request->challenge_.reset();
        if (!entered) {
            // deliver() frees a place only after a transfer, and none is running here, so the
            // place is given up by hand.
            RequestQueue::shared().ended();
            FetchResult declined;
            declined.finalUrl = request->url_;
            declined.error = HttpError{HttpErrorKind::AuthenticationNeeded, "Authentication needed"};
            request->deliver(declined);
            return;
        }
        // Stored before the server has accepted them; if it refuses, the next 401 removes them
        // through forget().
        if (request->keepCredentials_) HttpAuthentication::store(challenge, *entered);
        request->retryWith(std::move(entered), basic);
    });
    return true;
}

void HttpRequest::retryWith(std::optional<HttpCredentials> credentials, bool basic) {
    credentials_ = std::move(credentials);
    credentialsAreBasic_ = basic;
    // Sizes added during the earlier attempt would otherwise stay in the sum and keep the progress
    // from reaching 1.
    expectedSize_ = 0;
    launch();
}

void HttpRequest::receivedHead(int status, const HttpHeaders& headers, const std::string& url) {
    if (ended_) return;
    statusCode_ = status;
    headers_ = headers;
    url_ = url;
    // The delegate may let go of the request or fail it during the call, so a reference is held
    // until it returns.
    auto keepAlive = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->requestReceivedResponseHeaders(*this, headers_);
}

// Sums up increments, which may be negative. With 400 bytes already held and a server that sends
// the whole file of 1000, 1400 is added first and then -400, which leaves 1000.
void HttpRequest::receivedSize(std::int64_t bytes) {
    if (ended_) return;
    expectedSize_ += bytes;
    auto keepAlive = shared_from_this();
    if (auto receiver = progress_.lock()) receiver->incrementDownloadSizeBy(*this, bytes);
}

void HttpRequest::progressed(std::int64_t bytesHeld) {
    // Until a size is known there is nothing to divide by. Later, 250 bytes held of 1000 expected
    // give 0.25.
    if (ended_ || expectedSize_ <= 0) return;
    auto keepAlive = shared_from_this();
    if (auto receiver = progress_.lock())
        receiver->setProgress(static_cast<float>(static_cast<double>(bytesHeld) / static_cast<double>(expectedSize_)));
}

}  // namespace net
