#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// A "Range" header against a body of known length. One range only: a list of ranges, another unit
// or a malformed value is ignored and the whole body is sent, as HTTP allows.
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };

    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0;  // inclusive

    static ByteRange parse(std::optional<std::string_view> header, std::uint64_t length);
    // "bytes FIRST-LAST/LENGTH" for a part, "bytes */LENGTH" for an unsatisfiable range.
    std::string contentRange(std::uint64_t length) const;
};

}  // namespace server
