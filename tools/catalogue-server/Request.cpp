/*
 * Looks up a request header by name, ignoring ASCII case; the first match wins, and nullopt means
 * none matched.
 */
#include "tools/catalogue-server/Request.h"

#include "tools/catalogue-server/Text.h"

namespace catalogue_server {

std::optional<std::string_view> Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (Text::equalsIgnoringAsciiCase(key, name)) return value;
    return std::nullopt;
}

}  // namespace catalogue_server
