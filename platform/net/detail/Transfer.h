#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Forward.h"
#include "platform/net/Fetch.h"
#include "platform/net/detail/DownloadPlan.h"
#include "platform/net/detail/FileWriter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net::detail {

// One request on the client's thread: an easy handle made from options fixed before the start. The
// worker owns the handle; the outcome goes to `done` on the run loop given at creation, exactly once.
// With a download plan the body goes to the plan's temporary file, resumed where an earlier run left it,
// and the file moves to its destination when the whole answer is in.
class Transfer {
public:
    using Done = std::function<void(FetchResult&)>;

    Transfer(FetchOptions options, core::RunLoop& deliverOn, Done done);
    Transfer(FetchOptions options, DownloadPlan plan, core::RunLoop& deliverOn, Done done);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    const FetchOptions& options() const { return options_; }

    // Any thread; the worker acts on it at its next turn.
    void requestCancel() { cancelRequested_ = true; }
    bool cancelRequested() const { return cancelRequested_; }
    // Any thread: a download's temporary file is not kept when it ends unfinished.
    void requestFileRemoval() { removeFile_ = true; }

    // --- the worker's thread only
    // Makes the easy handle and adds it to `multi`; an error means it never started.
    std::optional<HttpError> attach(CURLM* multi, const core::Clock& clock);
    // The moment the transfer times out: the end of its allowed silence, or of its whole time if sooner.
    core::TimeInterval deadline() const;
    // Ends the transfer with what curl reported when it was done with it.
    void complete(CURLM* multi, CURLcode code);
    // Ends the transfer: finished when there is no error, else failed with it.
    void finish(CURLM* multi, std::optional<HttpError> error);
    // Process end: lets go of the handle and drops the outcome unsent.
    void abandon(CURLM* multi);
    // Lets a transfer paused for a full file writer go on, once the writer has made room.
    void resumeIfDrained();

    static Transfer* from(CURL* easy);

private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow);

    void touch();
    // The blank line after a head: whether that answer is the last one, and then what to do with it.
    bool headEnded();
    bool isFollowedRedirect() const;
    std::optional<HttpError> beginFile();
    std::size_t takeFileBytes(char* data, std::size_t length);
    void reportProgress(std::int64_t bytesHeld);
    std::optional<HttpError> endFile(bool success);
    std::optional<HttpError> errorFor(CURLcode code) const;
    void release(CURLM* multi);
    void deliver(std::optional<HttpError> error);

    FetchOptions options_;
    core::RunLoop* deliverOn_;
    Done done_;
    std::atomic<bool> cancelRequested_ = false;
    std::atomic<bool> removeFile_ = false;

    CURL* easy_ = nullptr;
    const core::Clock* clock_ = nullptr;
    core::TimeInterval startedAt_ = 0;
    core::TimeInterval lastActivity_ = 0;
    curl_off_t bytesSeen_ = 0;
    bool bodyTooLarge_ = false;
    bool finished_ = false;
    int answerStatus_ = 0;      // of the answer whose head is coming in
    long redirectsSeen_ = 0;
    bool headComplete_ = false;  // the last answer's head is in

    // Downloads only.
    std::optional<DownloadPlan> plan_;
    CURLM* multi_ = nullptr;
    curl_slist* requestHeaders_ = nullptr;
    std::int64_t resumeFrom_ = 0;  // bytes the temporary file held at the start
    std::int64_t bytesHeld_ = 0;   // of the file being written, counting what it held before
    std::int64_t fileBase_ = 0;    // what the file held when this answer began to fill it
    bool alreadyWhole_ = false;    // a 416 said the temporary file is the whole file
    bool skipsAnswer_ = false;     // a request for credentials: not the file
    bool countWireBytes_ = false;  // an encoded answer: progress counts the bytes that came, not those written
    std::optional<HttpError> fileError_;
    std::unique_ptr<FileWriter> writer_;
    std::atomic<bool> drained_ = false;
    bool paused_ = false;
    struct ProgressCell {
        std::atomic<std::int64_t> bytesHeld = 0;
        std::atomic<bool> posted = false;
    };
    std::shared_ptr<ProgressCell> progress_ = std::make_shared<ProgressCell>();
    char errorText_[CURL_ERROR_SIZE] = {};
    FetchResult result_;
};

}  // namespace net::detail
