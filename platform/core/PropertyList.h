#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Property lists (XML and binary) to and from Value.
class PropertyList {
public:
    enum class Format { Xml, Binary };

    // Deeper input is refused, so hostile files cannot exhaust the stack.
    static constexpr std::size_t maxDepth = 512;
    // A binary list may refer to one object from many places; libplist copies it into each, so a small
    // hostile file could expand without bound. Lists that expand to more elements than this are refused.
    static constexpr std::size_t maxElements = std::size_t(1) << 20;

    // Decodes an XML or binary property list with a root of any kind (callers check the kind they
    // expect). Bad input (empty, truncated, not a property list, nested deeper than maxDepth) gives no
    // value and, when asked, the reason in `error`; `format` tells which form was read.
    static std::optional<Value> decode(std::string_view bytes, std::string* error = nullptr,
                                       Format* format = nullptr);
    static std::optional<Value> decode(const Bytes& bytes, std::string* error = nullptr,
                                       Format* format = nullptr) {
        return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error,
                      format);
    }

    // Whether encode() takes the value: a property-list value (no null inside, see
    // Value::isPropertyListValue) whose texts and keys hold no NUL character (libplist cannot write one)
    // and whose dates lie within the 32 bits of seconds that libplist keeps (1933 to 2069).
    static bool isEncodable(const Value& value, std::string* error = nullptr);

    // Encodes the value, or gives no bytes and the reason in `error` when it is not encodable. XML keeps
    // dates to the second, as the format does; binary keeps them to the microsecond.
    static std::optional<std::string> encode(const Value& value, Format format, std::string* error = nullptr);
};

}  // namespace core
