#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// JSON to and from Value.
class Json {
public:
    // Deeper input is refused, so hostile answers cannot exhaust the stack.
    static constexpr std::size_t maxDepth = 512;

    static constexpr std::size_t unboundedValues = std::numeric_limits<std::size_t>::max();

    // Decodes UTF-8 JSON text (a leading byte-order mark is allowed) with a root of any kind: integers
    // that fit 64 bits become integers, other numbers reals, true/false booleans, null the null value;
    // a repeated key keeps its first place and its last value. Bad input (empty, truncated, not JSON,
    // invalid UTF-8, nested deeper than maxDepth, more than `maxValues` values) gives no value and, when
    // asked, the reason in `error`. Every value counts, containers and keys too, and decoding stops at
    // the first one past the bound: the memory a decode takes is then within what `maxValues` values
    // and the text's own strings take, however many tiny values ("{}") the text packs.
    static std::optional<Value> decode(std::string_view bytes, std::string* error = nullptr,
                                       std::size_t maxValues = unboundedValues);
    static std::optional<Value> decode(const Bytes& bytes, std::string* error = nullptr,
                                       std::size_t maxValues = unboundedValues) {
        return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error,
                      maxValues);
    }

    enum class Style { Compact, Pretty };
    // Encodes any value. JSON has no dates, data or non-finite numbers: a date becomes its ISO 8601 text
    // ("2001-01-01T00:00:00Z"), data its base64 text, NaN and infinities null.
    static std::string encode(const Value& value, Style style = Style::Compact);
};

}  // namespace core
