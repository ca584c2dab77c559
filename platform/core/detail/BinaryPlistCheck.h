#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core::detail {

// Walks the object graph of a binary property list (format "bplist00": objects, then a table of their
// offsets, then a 32-byte trailer) without recursion, before libplist does so recursively and copying
// every shared object: checks the trailer and the references, the depth against PropertyList::maxDepth,
// cycles, and the number of elements the list expands to against PropertyList::maxElements.
class BinaryPlistCheck {
public:
    explicit BinaryPlistCheck(std::string_view bytes) : b_(bytes) {}

    // True when libplist may read the list; else false and the reason in `error`, when given.
    bool run(std::string* error);

private:
    static bool add(std::uint64_t& total, std::uint64_t more, std::string* error);
    // Big-endian unsigned of `width` bytes at `at`; callers check the bounds.
    std::uint64_t be(std::size_t at, unsigned width) const;
    bool childrenOf(std::uint64_t object, std::vector<std::uint64_t>& children, bool& container) const;

    std::string_view b_;
    unsigned offsetSize_ = 0, refSize_ = 0;
    std::uint64_t count_ = 0, table_ = 0;
};

}  // namespace core::detail
