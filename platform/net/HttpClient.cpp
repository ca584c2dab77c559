/*
 * Runs all transfers on one worker thread around a curl multi handle. start() puts a transfer into
 * arrivals under the mutex; the worker moves it into active, which no other thread touches until
 * the worker has been joined. Each round takes arrivals, lets curl move data, hands out finished
 * results, sweeps for cancels and deadlines, and then sleeps in curl_multi_poll. A start, a cancel
 * or the stop cuts that sleep short through curl_multi_wakeup.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/detail/Transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace net {

namespace {

// With nothing to wait for, the worker sleeps until a new transfer, a cancel or the stop wakes it (each
// calls curl_multi_wakeup); the bound only keeps the wait a number curl takes.
constexpr int kLongestWaitMs = 3'600'000;

}  // namespace

struct HttpClient::Impl {
    Impl() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }

    void run();
    void takeArrivals();
    void collectDone();
    void sweep();
    int waitMs() const;

    CURLM* multi = nullptr;
    // Transfers run in real time whatever clock the run loop uses.
    core::SteadyClock clock;

    std::mutex mutex;  // guards the fields down to the worker
    std::vector<std::shared_ptr<detail::Transfer>> arrivals;
    bool stopping = false;
    std::thread worker;

    // The worker's own.
    std::unordered_map<detail::Transfer*, std::shared_ptr<detail::Transfer>> active;
};

HttpClient& HttpClient::shared() {
    // Destroyed at process end, which stops and joins the worker.
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

// The order matters: the worker must be joined before active is touched from here, and the multi
// handle goes last because abandon() still takes it.
HttpClient::~HttpClient() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    if (impl_->worker.joinable()) impl_->worker.join();
    for (auto& [raw, transfer] : impl_->active) transfer->abandon(impl_->multi);
    for (auto& transfer : impl_->arrivals) transfer->abandon(impl_->multi);
    impl_->active.clear();
    impl_->arrivals.clear();
    curl_multi_cleanup(impl_->multi);
}

void HttpClient::start(std::shared_ptr<detail::Transfer> transfer) {
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->stopping) {
            impl_->arrivals.push_back(std::move(transfer));
            // The check and the creation happen under the lock, so two first calls at once can't
            // start two workers.
            if (!impl_->worker.joinable()) impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
        }
    }
    // The pointer is still set only when the client was stopping, since the move into arrivals
    // empties it.
    if (transfer) {
        transfer->abandon(impl_->multi);  // too late in the process: no one is left to tell
        return;
    }
    // A wakeup that comes while the worker isn't polling makes its next poll return at once, so an
    // arrival added in mid-round doesn't wait out the sleep.
    curl_multi_wakeup(impl_->multi);
}

// Only leaves a mark and wakes the worker, which acts on it in takeArrivals() or sweep().
void HttpClient::cancel(detail::Transfer& transfer) {
    transfer.requestCancel();
    curl_multi_wakeup(impl_->multi);
}

void HttpClient::Impl::run() {
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
        }
        takeArrivals();
        int running = 0;
        curl_multi_perform(multi, &running);
        // Results are collected before the sweep, so a transfer that completed in this round
        // reports its own result even if a cancel or its deadline came at the same time.
        collectDone();
        sweep();
        curl_multi_poll(multi, nullptr, 0, waitMs(), nullptr);
    }
}

void HttpClient::Impl::takeArrivals() {
    std::vector<std::shared_ptr<detail::Transfer>> taken;
    {
        std::lock_guard lock(mutex);
        // Swapping the list out lets attach() and finish() run without the lock, so callers of
        // start() aren't held up by them.
        taken.swap(arrivals);
    }
    for (auto& transfer : taken) {
        if (transfer->cancelRequested()) {
            transfer->finish(multi, HttpError::cancelled());
            continue;
        }
        if (auto error = transfer->attach(multi, clock)) {
            transfer->finish(multi, std::move(error));
            continue;
        }
        active.emplace(transfer.get(), transfer);
    }
}

void HttpClient::Impl::collectDone() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        detail::Transfer* transfer = detail::Transfer::from(message->easy_handle);
        const CURLcode code = message->data.result;  // read before the handle goes
        auto found = active.find(transfer);
        if (found == active.end()) continue;
        // The map may hold the last reference, so it is taken over here to keep the transfer alive
        // through complete() after the entry is gone.
        auto keep = std::move(found->second);
        active.erase(found);
        keep->complete(multi, code);
    }
}

// Ends transfers that were cancelled or have reached their deadline; when both hold, the cancel is
// what gets reported.
void HttpClient::Impl::sweep() {
    const core::TimeInterval now = clock.now();
    for (auto it = active.begin(); it != active.end();) {
        detail::Transfer& transfer = *it->second;
        transfer.resumeIfDrained();
        std::optional<HttpError> error;
        if (transfer.cancelRequested())
            error = HttpError::cancelled();
        else if (now >= transfer.deadline())
            error = HttpError::timedOut();
        if (!error) {
            ++it;
            continue;
        }
        auto keep = std::move(it->second);
        it = active.erase(it);
        keep->finish(multi, std::move(error));
    }
}

// The sleep is the shorter of curl's own timer (-1 means it has none) and the nearest deadline.
// With curl asking for 500 ms and a deadline 120.4 ms away, the result is 121. Rounding up
// matters: waking at 120 would find the deadline not yet reached, and waits of 0 would then spin
// until it was. A deadline already past gives 0.
int HttpClient::Impl::waitMs() const {
    long curlMs = -1;
    curl_multi_timeout(multi, &curlMs);
    int wait = curlMs >= 0 ? static_cast<int>(std::min<long>(curlMs, kLongestWaitMs)) : kLongestWaitMs;
    const core::TimeInterval now = clock.now();
    for (const auto& [raw, transfer] : active) {
        const double untilDeadline = std::ceil((transfer->deadline() - now) * 1000.0);
        wait = std::min(wait, static_cast<int>(std::max(0.0, untilDeadline)));
    }
    return wait;
}

}  // namespace net
