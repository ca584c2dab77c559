/*
 * Drives paging as a small state machine: a request goes out under a fresh id, and its answer
 * counts only while that id is current. Counters and status are updated before the delegate is
 * called, so it may ask for the next page from inside the call.
 */
#include "platform/kit/PageFetcher.h"

#include <cmath>
#include <stdexcept>

namespace kit {

PageFetcher::PageFetcher(int pageSize, std::weak_ptr<PageFetcherDelegate> delegate)
    : pageSize_(pageSize), delegate_(std::move(delegate)) {
    if (pageSize < 1) throw std::invalid_argument("PageFetcher: the page size must be at least 1");
}

PageFetcher::~PageFetcher() = default;

void PageFetcher::fetchFirstPage() {
    auto keepAlive = shared_from_this();  // the delegate's reset call may let go of this fetcher
    reset();
    fetchNextPage();
}

void PageFetcher::fetchNextPage() {
    if (requestStatus_ == RequestStatus::UnderWay || reachedLastPage()) return;
    requestStatus_ = RequestStatus::UnderWay;
    fetchPage({++lastRequestId_, pagesReceived_ + 1, pageSize_});
}

// With a total of 45 and pages of 20, 45 / 20 = 2.25 rounds up to 3, so paging ends after the
// third page.
bool PageFetcher::reachedLastPage() const {
    if (requestStatus_ == RequestStatus::None) return false;
    const float lastPage = std::ceil(static_cast<float>(total_) / static_cast<float>(pageSize_));
    // Compared in double, which holds both exactly: the same answer as converting the float to an
    // integer, without that conversion's overflow for a huge total.
    return static_cast<double>(pagesReceived_) >= static_cast<double>(lastPage);
}

void PageFetcher::reset() {
    total_ = 0;
    pagesReceived_ = 0;
    results_ = core::Array();
    requestStatus_ = RequestStatus::None;
    if (auto delegate = delegate_.lock()) delegate->didReset(*this);
}

// Ids keep rising across resets. A late answer therefore fails on the status right after a reset,
// and on the id once a new request is out.
bool PageFetcher::isCurrent(const PageRequest& request) const {
    return requestStatus_ == RequestStatus::UnderWay && request.id == lastRequestId_;
}

void PageFetcher::receivedPage(const PageRequest& request, core::Array items, std::int64_t total) {
    if (!isCurrent(request)) return;
    results_.insert(results_.end(), items.begin(), items.end());
    ++pagesReceived_;
    total_ = total;
    requestStatus_ = RequestStatus::Ended;
    if (auto delegate = delegate_.lock()) delegate->didReceivePage(*this, items);
}

// The page count stays, so if page 2 of 3 fails, the next fetch asks for page 2 again.
void PageFetcher::failedPage(const PageRequest& request) {
    if (!isCurrent(request)) return;
    requestStatus_ = RequestStatus::Ended;
    if (auto delegate = delegate_.lock()) delegate->didFailPage(*this);
}

}  // namespace kit
