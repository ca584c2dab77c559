#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Forward.h"
#include "platform/net/Fetch.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace net::detail {

// One request on the client's thread: an easy handle made from options fixed before the start. The
// worker owns the handle; the outcome goes to `done` on the run loop given at creation, exactly once.
class Transfer {
public:
    using Done = std::function<void(FetchResult&)>;

    Transfer(FetchOptions options, core::RunLoop& deliverOn, Done done);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    const FetchOptions& options() const { return options_; }

    // Any thread; the worker acts on it at its next turn.
    void requestCancel() { cancelRequested_ = true; }
    bool cancelRequested() const { return cancelRequested_; }

    // --- the worker's thread only
    // Makes the easy handle and adds it to `multi`; an error means it never started.
    std::optional<HttpError> attach(CURLM* multi, const core::Clock& clock);
    // The last moment at which the transfer may still count as alive.
    core::TimeInterval idleDeadline() const { return lastActivity_ + options_.inactivityTimeout; }
    // Ends the transfer with what curl reported when it was done with it.
    void complete(CURLM* multi, CURLcode code);
    // Ends the transfer: finished when there is no error, else failed with it.
    void finish(CURLM* multi, std::optional<HttpError> error);
    // Process end: lets go of the handle and drops the outcome unsent.
    void abandon(CURLM* multi);

    static Transfer* from(CURL* easy);

private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow);

    void touch();
    std::optional<HttpError> errorFor(CURLcode code) const;
    void release(CURLM* multi);
    void deliver(std::optional<HttpError> error);

    FetchOptions options_;
    core::RunLoop* deliverOn_;
    Done done_;
    std::atomic<bool> cancelRequested_ = false;

    CURL* easy_ = nullptr;
    const core::Clock* clock_ = nullptr;
    core::TimeInterval lastActivity_ = 0;
    curl_off_t bytesSeen_ = 0;
    bool bodyTooLarge_ = false;
    bool finished_ = false;
    char errorText_[CURL_ERROR_SIZE] = {};
    FetchResult result_;
};

}  // namespace net::detail
