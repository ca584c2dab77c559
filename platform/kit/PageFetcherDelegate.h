#pragma once

#include "platform/core/Value.h"

namespace kit {

class PageFetcher;

// What a page fetcher tells the one who shows its results, on the main thread. Only the page call is
// required; the others do nothing unless overridden.
class PageFetcherDelegate {
public:
    virtual ~PageFetcherDelegate() = default;

    // A page arrived: `items` holds that page's items alone. The fetcher has already counted it, so its
    // pagesReceived() and total() include this page.
    virtual void didReceivePage(PageFetcher& fetcher, const core::Array& items) = 0;
    // The fetcher was reset: pages received, total and results are back to nothing.
    virtual void didReset(PageFetcher& /*fetcher*/) {}
    // The page asked for failed; what was counted before stays.
    virtual void didFailPage(PageFetcher& /*fetcher*/) {}
};

}  // namespace kit
