#include "catalogue/VQPaginator.h"

#include "platform/core/Json.h"
#include "platform/net/UrlLoader.h"

#include <algorithm>
#include <memory>

std::shared_ptr<VQPaginator> VQPaginator::create(int pageSize, std::string source,
                                                 std::weak_ptr<kit::PageFetcherDelegate> delegate) {
    return std::shared_ptr<VQPaginator>(new VQPaginator(pageSize, std::move(source), std::move(delegate)));
}

VQPaginator::VQPaginator(int pageSize, std::string source, std::weak_ptr<kit::PageFetcherDelegate> delegate)
    : PageFetcher(pageSize, std::move(delegate)), sourceURL_(std::move(source)) {}

void VQPaginator::fetchPage(const PageRequest& request) {
    net::UrlRequest urlRequest;
    urlRequest.url = sourceURL_ + "&page=" + std::to_string(request.page) + "&pageSize=" +
                     std::to_string(request.pageSize);
    // An address that is no address fails in the loader, which reports it like any failed request.
    auto keepAlive = std::static_pointer_cast<VQPaginator>(shared_from_this());  // until the answer is in
    // A larger page is refused as it arrives, not after it has been read whole.
    net::UrlLoader::sendAsynchronousRequest(
        urlRequest, kMaxBodyBytes, [keepAlive, request](const auto& response, const auto& body, const auto& error) {
            if (auto page = readPage(response, body, error, request.pageSize))
                keepAlive->receivedPage(request, std::move(page->items), page->total);
            else
                keepAlive->failedPage(request);
        });
}

std::optional<VQPaginator::Page> VQPaginator::readPage(const std::optional<net::UrlResponse>& response,
                                                       const std::vector<std::uint8_t>& body,
                                                       const std::optional<net::HttpError>& error, int pageSize) {
    if (error || !response || response->statusCode != 200 || body.size() > kMaxBodyBytes) return std::nullopt;
    const std::optional<core::Value> answer = core::Json::decode(body, nullptr, kMaxValues);
    if (!answer || !answer->isDictionary()) return std::nullopt;  // checked before any key is read

    const core::Value& data = (*answer)["data"];
    if (data.isNull()) return Page{};
    if (!data.isDictionary()) return std::nullopt;

    Page page;
    const core::Value& content = data["content"];
    if (!content.isNull()) {
        // A page holds at most the page size: more is no answer to the request.
        if (!content.isArray() || content.array().size() > std::size_t(std::max(pageSize, 0))) return std::nullopt;
        for (const core::Value& item : content.array())
            if (!item.isDictionary()) return std::nullopt;
        page.items = content.array();
    }
    const core::Value& total = data["total"];
    if (!total.isNull()) {
        if (!total.isNumber() && !total.isText()) return std::nullopt;
        page.total = total.integerValue();
    }
    return page;
}
