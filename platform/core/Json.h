#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// JSON to and from Value.
class Json {
public:
    // Deeper input is refused, so hostile answers cannot exhaust the stack.
    static constexpr std::size_t maxDepth = 512;

    // Decodes UTF-8 JSON text (a leading byte-order mark is allowed) with a root of any kind: integers
    // that fit 64 bits become integers, other numbers reals, true/false booleans, null the null value;
    // a repeated key keeps its first place and its last value. Bad input (empty, truncated, not JSON,
    // invalid UTF-8, nested deeper than maxDepth) gives no value and, when asked, the reason in `error`.
    static std::optional<Value> decode(std::string_view bytes, std::string* error = nullptr);
    static std::optional<Value> decode(const Bytes& bytes, std::string* error = nullptr) {
        return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    }

    enum class Style { Compact, Pretty };
    // Encodes any value. JSON has no dates, data or non-finite numbers: a date becomes its ISO 8601 text
    // ("2001-01-01T00:00:00Z"), data its base64 text, NaN and infinities null.
    static std::string encode(const Value& value, Style style = Style::Compact);
};

}  // namespace core
