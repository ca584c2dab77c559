/*
 * Keeps the fields in a flat list that is searched from the front. add() merges a repeated name
 * into its first entry, so find() has at most one match: "ETag: a" and then "etag: b" leave one
 * field, ETag, with "a, b".
 */
#include "platform/net/HttpHeaders.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

}  // namespace

void HttpHeaders::add(std::string_view name, std::string_view value) {
    for (Field& field : fields_) {
        if (sameName(field.first, name)) {
            field.second.append(", ").append(value);
            return;
        }
    }
    fields_.emplace_back(std::string(name), std::string(value));
}

std::optional<std::string> HttpHeaders::find(std::string_view name) const {
    for (const Field& field : fields_)
        if (sameName(field.first, name)) return field.second;
    return std::nullopt;
}

std::string HttpHeaders::value(std::string_view name) const {
    return find(name).value_or(std::string());
}

}  // namespace net
