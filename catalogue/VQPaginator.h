#pragma once

#include "platform/core/Value.h"
#include "platform/kit/PageFetcher.h"
#include "platform/net/Forward.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Fetches a catalogue feed page by page: asks the feed address followed by "&page=P&pageSize=N" and hands
// the answer's items and total to the page fetcher base.
class VQPaginator : public kit::PageFetcher {
public:
    // What one page answer may hold, so that any answer costs tens of MiB at most. The client stops an
    // answer as soon as its stated length, or the bytes received, pass kMaxBodyBytes, and decoding stops
    // at kMaxValues JSON values (keys and containers count). A real page of 35 items is some 10 KB of
    // about a thousand values.
    static constexpr std::size_t kMaxBodyBytes = std::size_t(2) << 20;
    static constexpr std::size_t kMaxValues = std::size_t(1) << 16;

    // A page as the catalogue server's answer gives it.
    struct Page {
        core::Array items;
        std::int64_t total = 0;
    };

    // `source` is the feed address without page parameters; it already carries a query.
    static std::shared_ptr<VQPaginator> create(int pageSize, std::string source,
                                               std::weak_ptr<kit::PageFetcherDelegate> delegate);

    const std::string& sourceURL() const { return sourceURL_; }
    void setSourceURL(std::string sourceURL) { sourceURL_ = std::move(sourceURL); }

    // The page an answer to a request for `pageSize` items holds, or nothing when the page failed: a
    // transfer error, a status other than 200, a body larger than kMaxBodyBytes, one that is not JSON or
    // holds more than kMaxValues values or whose top level is not a dictionary, a part of another kind
    // than expected ("data" a dictionary, "content" an array of dictionaries, "total" a number or a text,
    // read as an integer), or more items than were asked for. A missing or null part reads as empty: no
    // "data" gives no items and total 0, no "content" no items, no "total" total 0.
    static std::optional<Page> readPage(const std::optional<net::UrlResponse>& response,
                                        const std::vector<std::uint8_t>& body,
                                        const std::optional<net::HttpError>& error, int pageSize);

protected:
    void fetchPage(const PageRequest& request) override;

private:
    VQPaginator(int pageSize, std::string source, std::weak_ptr<kit::PageFetcherDelegate> delegate);

    std::string sourceURL_;
};
