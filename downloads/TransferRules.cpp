/*
 * Works out download names and judges whether a finished file is complete, using only the values
 * passed in; whether a name is in use is asked through a callback. Names are stepped until one is
 * free, temporary names combine host, length and name, and the completeness check reads the
 * announced length with leadingNumber.
 */
#include "downloads/TransferRules.h"

#include <limits>

std::string TransferRules::extension(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string TransferRules::nextName(std::string_view name) {
    const std::string ext = extension(name);
    const std::string dotted = "." + ext;
    std::string stem;
    // With only one dot in the host the first label starts at 0, so "example.com" gives
    // "examplecom", the same as "media.example.com".
    for (std::size_t i = 0; i < name.size();) {
        // The extension is dropped wherever it occurs, not just at the end: "a.mp4.bak.mp4"
        // becomes "a.bak_.mp4". A name without a dot has an empty extension, so "readme" becomes
        // "readme_.".
        if (name.substr(i).starts_with(dotted)) {
            i += dotted.size();
            continue;
        }
        stem += name[i++];
    }
    return stem + "_." + ext;
}

std::string TransferRules::freeName(std::string name, const std::function<bool(const std::string&)>& taken) {
    // Each step makes the name one character longer, and a folder holds only so many names.
    while (taken(name)) name = nextName(name);
    return name;
}

std::string TransferRules::hostPart(std::string_view host) {
    const auto last = host.rfind('.');
    if (last == std::string_view::npos) return std::string(host);
    const auto before = host.substr(0, last).rfind('.');
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    return std::string(host.substr(start, last - start)) + std::string(host.substr(last + 1));
}

std::string TransferRules::temporaryFileName(std::string_view hostPart, std::int64_t expectedLength,
                                             std::string_view name) {
    return std::string(hostPart) + std::to_string(expectedLength) + "_" + std::string(name);
}

std::int64_t TransferRules::leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tested before multiplying, because signed overflow is undefined. At 922337203685477580 a
        // next digit of 7 still fits, while 8 returns the limit for the sign.
        if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool TransferRules::isShort(std::optional<std::string_view> contentLength, std::optional<std::uint64_t> fileSize) {
    const std::int64_t announced = contentLength ? leadingNumber(*contentLength) : 0;
    // A missing file counts as 0 bytes, and a size beyond the signed range is capped before the
    // cast so that it cannot turn negative.
    const std::int64_t size =
        fileSize ? static_cast<std::int64_t>(std::min<std::uint64_t>(*fileSize, std::numeric_limits<std::int64_t>::max()))
                 : 0;
    // announced - size without overflow: both lie in the 64-bit range, size is not negative.
    if (announced < 0) return false;
    // The limit itself still passes: with 10,000,000 bytes announced, a file of 4,757,120 is not
    // short, but one of 4,757,119 is.
    return announced - size > kShortBy;
}
