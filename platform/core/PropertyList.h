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

    // Arrays and dictionaries nested deeper than this are refused, so hostile files cannot exhaust the
    // stack; the depth is measured on the tree libplist builds of an XML text and on the objects of a
    // binary list as they are read, so no arrangement of the bytes hides it.
    static constexpr std::size_t maxDepth = 512;
    // Lists of more elements than this are refused before libplist builds them, which keeps a decode
    // within some 50 MiB (libplist takes up to 180 bytes an element); a user's defaults with 20,000
    // favourites stay below it. In XML every element has a tag of its own; a binary list may refer to one
    // object from many places and each place gets a copy, so what counts there is the expanded size, and
    // reading stops as soon as it passes the bound.
    static constexpr std::size_t maxElements = std::size_t(1) << 18;
    // The same for the texts, keys and data a binary list expands to: one long text referred to from
    // everywhere would otherwise fill memory within the element bound. Some four times what 20,000
    // favourites hold.
    static constexpr std::size_t maxExpandedBytes = std::size_t(32) << 20;

    // Decodes an XML or binary property list with a root of any kind (callers check the kind they
    // expect). Bad input (empty, truncated, not a property list, nested deeper than maxDepth, larger
    // than maxElements) gives no value and, when asked, the reason in `error`; `format` tells which
    // form was read.
    static std::optional<Value> decode(std::string_view bytes, std::string* error = nullptr,
                                       Format* format = nullptr);
    static std::optional<Value> decode(const Bytes& bytes, std::string* error = nullptr,
                                       Format* format = nullptr) {
        return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error,
                      format);
    }

    // Whether encode() takes the value in that format: a property-list value (no null inside, see
    // Value::isPropertyListValue) no deeper than maxDepth, whose texts and keys are UTF-8 without a NUL
    // character (libplist cannot write one), and in XML also without the characters XML 1.0 cannot hold
    // (control characters other than tab, line feed and carriage return; U+FFFE, U+FFFF), and whose dates
    // lie within the 32 bits of seconds that libplist keeps (1933 to 2069).
    static bool isEncodable(const Value& value, std::string* error = nullptr, Format format = Format::Xml);

    // Encodes the value, or gives no bytes and the reason in `error` when it is not encodable. XML keeps
    // dates to the second, as the format does; binary keeps them to the microsecond. What XML is written
    // any standard reader reads back as it was (a carriage return is written as a reference).
    static std::optional<std::string> encode(const Value& value, Format format, std::string* error = nullptr);
};

}  // namespace core
