#include "platform/net/UrlResponse.h"

#include "platform/core/Url.h"

namespace net {

UrlResponse UrlResponse::withUrl(std::string url, std::string mimeType, long long expectedContentLength,
                                 std::optional<std::string> textEncodingName) {
    UrlResponse response;
    response.url = std::move(url);
    response.mimeType = std::move(mimeType);
    response.expectedContentLength = expectedContentLength;
    response.textEncodingName = std::move(textEncodingName);
    return response;
}

std::string UrlResponse::suggestedFilename() const {
    const std::string disposition = headers.value("Content-Disposition");
    if (auto address = core::Url::parse(url)) return core::Url::suggestedFilename(disposition, *address);
    return "unknown";
}

}  // namespace net
