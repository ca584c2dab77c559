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

    // Encodes a property-list value. A value that holds a null (see Value::isPropertyListValue), or
    // that the file could not give back unchanged, gives no bytes and the reason in `error`.
    static std::optional<std::string> encode(const Value& value, Format format, std::string* error = nullptr);
};

}  // namespace core
