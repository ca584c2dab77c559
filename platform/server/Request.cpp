/*
 * Looks up headers and cuts the query off the target; both return views into the Request, valid
 * only while it lives unchanged.
 */
#include "platform/server/Request.h"

#include "platform/server/HttpText.h"

namespace server {

std::optional<std::string_view> Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (HttpText::equalsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

std::string_view Request::path() const {
    std::string_view whole = target;
    // Without a "?" find() gives npos and substr() takes the whole target; "/a?b=1" gives "/a".
    return whole.substr(0, whole.find('?'));
}

}  // namespace server
