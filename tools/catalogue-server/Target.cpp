/*
 * Splits a request target into a percent-decoded path and a list of decoded name and value pairs,
 * which lookups then search from the front. The raw text is cut at "#", "?", "&" and "=" before
 * decoding, so an escaped delimiter such as %26 stays data within its name or value. A target that
 * breaks a rule gives nothing, not a partial result.
 */
#include "tools/catalogue-server/Target.h"

#include "tools/catalogue-server/Text.h"

namespace catalogue_server {

std::optional<Target> Target::parse(std::string_view target) {
    if (target.empty() || target.front() != '/') return std::nullopt;
    for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
    if (std::size_t hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);

    Target result;
    std::size_t question = target.find('?');
    // Without a "?" the position is npos, so the substring is the whole target. A "+" in the path
    // stays a plus.
    auto path = Text::percentDecode(target.substr(0, question), false);
    if (!path) return std::nullopt;
    result.path_ = std::move(*path);
    if (question == std::string_view::npos) return result;

    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        std::size_t equals = pair.find('=');
        // "a=b=c" splits at the first "=" into "a" and "b=c"; "a" alone gets an empty value.
        auto name = Text::percentDecode(pair.substr(0, equals), true);
        auto value = Text::percentDecode(equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1),
                                         true);
        if (!name || !value) return std::nullopt;
        result.parameters_.emplace_back(std::move(*name), std::move(*value));
    }
    return result;
}

bool Target::has(std::string_view name) const { return parameter(name).has_value(); }

std::optional<std::string> Target::parameter(std::string_view name) const {
    for (const auto& [key, value] : parameters_)
        if (key == name) return value;
    return std::nullopt;
}

}  // namespace catalogue_server
