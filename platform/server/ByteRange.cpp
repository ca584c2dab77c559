/*
 * Turns a Range header into inclusive offsets that fit the body, and formats the matching
 * Content-Range value. A value it cannot read falls back to the whole body; a well-formed range
 * that covers no byte is unsatisfiable.
 */
#include "platform/server/ByteRange.h"

#include "platform/server/HttpText.h"

#include <algorithm>
#include <limits>

namespace server {

ByteRange ByteRange::parse(std::optional<std::string_view> header, std::uint64_t length) {
    constexpr std::string_view kUnit = "bytes=";
    constexpr auto kAny = std::numeric_limits<std::uint64_t>::max();
    // For an empty body length - 1 would wrap around to the largest number, so last is 0 there.
    const ByteRange whole{Kind::Whole, 0, length ? length - 1 : 0};
    if (!header || header->size() < kUnit.size() || !HttpText::equalsIgnoringCase(header->substr(0, kUnit.size()), kUnit))
        return whole;
    std::string_view value = header->substr(kUnit.size());
    std::size_t dash = value.find('-');
    if (dash == std::string_view::npos || value.find(',') != std::string_view::npos) return whole;
    std::string_view from = value.substr(0, dash), to = value.substr(dash + 1);

    if (from.empty()) {  // the last n bytes
        auto suffix = HttpText::parseUnsigned(to, kAny);
        if (!suffix) return whole;
        if (*suffix == 0 || length == 0) return {Kind::Unsatisfiable};
        // Of 1000 bytes, "-300" gives 700 to 999, and "-5000" is cut to the length and gives 0 to
        // 999.
        return {Kind::Part, length - std::min(*suffix, length), length - 1};
    }
    auto first = HttpText::parseUnsigned(from, kAny);
    // An open end counts as the largest number and is cut below: "500-" of 1000 bytes gives 500 to
    // 999.
    auto last = to.empty() ? std::optional<std::uint64_t>(kAny) : HttpText::parseUnsigned(to, kAny);
    if (!first || !last || *last < *first) return whole;
    // This also catches length 0, so length - 1 below cannot wrap.
    if (*first >= length) return {Kind::Unsatisfiable};
    return {Kind::Part, *first, std::min(*last, length - 1)};
}

std::string ByteRange::contentRange(std::uint64_t length) const {
    if (kind == Kind::Unsatisfiable) return "bytes */" + std::to_string(length);
    return "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(length);
}

}  // namespace server
