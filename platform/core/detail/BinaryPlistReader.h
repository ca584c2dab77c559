#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core::detail {

// Reads a binary property list (format "bplist00": objects, then a table of their offsets, then a 32-byte
// trailer) straight into Values, without recursion. Outside input: every offset, reference and length is
// checked against the bytes; nesting deeper than PropertyList::maxDepth, a container that contains itself
// and lists that expand (an object referred to from many places is copied into each) to more than
// PropertyList::maxElements elements or PropertyList::maxExpandedBytes of texts, keys and data are
// refused before more than those bounds is built.
class BinaryPlistReader {
public:
    explicit BinaryPlistReader(std::string_view bytes) : b_(bytes) {}

    // The root value, or none and the reason in `error`, when given.
    std::optional<Value> read(std::string* error);

private:
    // An object's place in the bytes: its kind (the marker's high half), and for objects with contents
    // (texts, data, containers) the count of their units and where they start, checked to fit before the
    // offset table.
    struct Object {
        unsigned type = 0;
        unsigned info = 0;  // the marker's low half
        std::size_t at = 0;
        std::uint64_t count = 0;
    };
    struct Frame;

    bool readTrailer(std::string* error);
    bool locate(std::uint64_t object, Object& found) const;
    // A dictionary key: a text object, counted like any element.
    bool readKey(std::uint64_t object, std::string& key, std::string* error);
    // The value of an object that is no container.
    bool scalar(const Object& object, Value& out, std::string* error) const;
    bool text(const Object& object, std::string& out) const;
    // Big-endian unsigned of `width` bytes at `at`; callers check the bounds.
    std::uint64_t be(std::size_t at, unsigned width) const;
    std::uint64_t reference(std::size_t at) const { return be(at, refSize_); }
    bool counted(std::string* error);
    // Counts what a text, key or data object will take once built.
    bool countedContents(const Object& object, std::string* error);

    std::string_view b_;
    unsigned offsetSize_ = 0, refSize_ = 0;
    std::uint64_t count_ = 0, top_ = 0, table_ = 0;
    std::uint64_t elements_ = 0;
    std::uint64_t contentBytes_ = 0;
};

}  // namespace core::detail
