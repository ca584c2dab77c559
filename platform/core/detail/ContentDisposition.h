#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core::detail {

// The file name a Content-Disposition header value gives: filename* (RFC 5987; UTF-8 or ISO-8859-1,
// returned as UTF-8) when usable, else filename (quoted or not). Not made safe: that is the caller's.
class ContentDisposition {
public:
    static std::optional<std::string> filename(std::string_view value);
};

}  // namespace core::detail
