#pragma once

#include "platform/core/Value.h"
#include "platform/kit/PageFetcherDelegate.h"

#include <cstdint>
#include <memory>

namespace kit {

// Fetches a result list page by page (pages count from 1) and tells its delegate about each page. The
// base counts pages and decides when the last one has come; a subclass fetches one page in fetchPage()
// and reports back with receivedPage() or failedPage(). Main thread only; always held by a shared_ptr.
//
// The base keeps no request of its own and cancels nothing. An answer to a request sent before the
// latest reset is dropped: counting it would mix a page of the old sequence into the new one.
class PageFetcher : public std::enable_shared_from_this<PageFetcher> {
public:
    enum class RequestStatus { None = 0, UnderWay = 1, Ended = 2 };  // Ended: received or failed

    // One page request as the base hands it to the subclass, which gives it back with the answer.
    struct PageRequest {
        std::uint64_t id = 0;  // tells a current answer from a late one
        int page = 0;
        int pageSize = 0;
    };

    virtual ~PageFetcher();
    PageFetcher(const PageFetcher&) = delete;
    PageFetcher& operator=(const PageFetcher&) = delete;

    int pageSize() const { return pageSize_; }
    // Pages received since the last reset; the next page asked for is pagesReceived() + 1.
    int pagesReceived() const { return pagesReceived_; }
    // The feed's total as the last received page stated it; 0 after a reset.
    std::int64_t total() const { return total_; }
    RequestStatus requestStatus() const { return requestStatus_; }
    // Every item received since the last reset, in order.
    const core::Array& results() const { return results_; }

    // Not kept alive by the fetcher.
    std::weak_ptr<PageFetcherDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PageFetcherDelegate> delegate) { delegate_ = std::move(delegate); }

    // Reset, then next page: always sends a request for page 1.
    void fetchFirstPage();
    // Asks for page pagesReceived() + 1, unless a request is under way or the last page has come.
    void fetchNextPage();
    // False before the first request after a reset; then whether pagesReceived() has reached
    // ceilf(total / pageSize), divided in single precision as the feeds have always been counted.
    bool reachedLastPage() const;
    // Back to nothing received and no request (one under way is not stopped, its answer is dropped),
    // then tells the delegate.
    void reset();

protected:
    // `pageSize` must be at least 1.
    PageFetcher(int pageSize, std::weak_ptr<PageFetcherDelegate> delegate);

    // Fetch one page and report it with receivedPage() or failedPage(), later, on the main thread.
    virtual void fetchPage(const PageRequest& request) = 0;

    // Counts the page (results, pages received, total), ends the request and hands the page's items
    // to the delegate. Ignored for a request that is no longer the current one.
    void receivedPage(const PageRequest& request, core::Array items, std::int64_t total);
    // Ends the request, counts nothing and tells the delegate. Ignored like receivedPage().
    void failedPage(const PageRequest& request);

private:
    bool isCurrent(const PageRequest& request) const;

    int pageSize_;
    int pagesReceived_ = 0;
    std::int64_t total_ = 0;
    RequestStatus requestStatus_ = RequestStatus::None;
    core::Array results_;
    std::weak_ptr<PageFetcherDelegate> delegate_;
    std::uint64_t lastRequestId_ = 0;
};

}  // namespace kit
