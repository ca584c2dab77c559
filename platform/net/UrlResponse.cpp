/*
 * Builds a response head without a transfer and reads the length and file name out of its headers.
 */
#include "platform/net/UrlResponse.h"

#include "platform/core/Url.h"

#include <charconv>

namespace net {

UrlResponse UrlResponse::withUrl(std::string url, std::string mimeType, std::int64_t expectedContentLength,
                                 std::optional<std::string> textEncodingName) {
    UrlResponse response;
    response.url = std::move(url);
    response.mimeType = std::move(mimeType);
    // A negative length adds no header, so expectedContentLength() reports -1 for it again.
    if (expectedContentLength >= 0) response.headers.add("Content-Length", std::to_string(expectedContentLength));
    response.textEncodingName = std::move(textEncodingName);
    return response;
}

std::int64_t UrlResponse::expectedContentLength() const {
    const std::string text = headers.value("Content-Length");
    std::int64_t length = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    // The whole text must be one non-negative number: "120" gives 120, while "12a" stops before
    // its end, "-5" is negative and an overflowing number sets ec, so these give -1.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || length < 0) return -1;
    return length;
}

std::string UrlResponse::suggestedFilename() const {
    const auto address = core::Url::parse(url);
    const std::string disposition = headers.value("Content-Disposition");
    if (address) return core::Url::suggestedFilename(disposition, *address);
    if (auto fallback = core::Url::parse("http://localhost/")) return core::Url::suggestedFilename(disposition, *fallback);
    return "unknown";
}

}  // namespace net
