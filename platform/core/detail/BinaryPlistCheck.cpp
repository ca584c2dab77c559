/*
 * Checks the structure of a binary property list without building its values: the trailer's
 * numbers, then the containers reachable from the top object. run() walks them with its own stack
 * rather than recursion, getting references from childrenOf(), and refuses cycles, too deep a walk
 * and too many elements. Elements are counted as if a shared object were written out at each
 * reference, though it is walked once. The trailer must pass first, because childrenOf() indexes
 * the bytes by the sizes and positions it sets.
 */
#include "platform/core/detail/BinaryPlistCheck.h"

#include "platform/core/PropertyList.h"

#include <limits>

namespace core::detail {

namespace {

bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

}  // namespace

bool BinaryPlistCheck::run(std::string* error) {
    if (b_.size() < 8 + 32) return fail(error, "binary property list too short");
    std::size_t t = b_.size() - 32;
    offsetSize_ = unsigned(std::uint8_t(b_[t + 6]));
    refSize_ = unsigned(std::uint8_t(b_[t + 7]));
    count_ = be(t + 8, 8);
    std::uint64_t top = be(t + 16, 8);
    table_ = be(t + 24, 8);
    // The order matters: table_ is compared with t before the subtraction, and offsetSize_ with 1
    // before the division. With t - table_ = 20 and offsetSize_ = 2, at most 10 objects pass, so
    // the file's size also bounds the entries of the vector below.
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count_ == 0 || top >= count_ ||
        table_ < 8 || table_ > t || count_ > (t - table_) / offsetSize_)
        return fail(error, "binary property list with a damaged trailer");

    // Per object: 0 not seen, inProgress while its children are walked, else 1 + the elements below.
    constexpr std::uint32_t inProgress = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> expanded(count_, 0);
    struct Frame {
        std::uint64_t object;
        std::vector<std::uint64_t> children;
        std::size_t next = 0;
        std::uint64_t size = 1;
    };
    std::vector<Frame> stack;
    auto visit = [&](std::uint64_t object) -> bool {
        std::vector<std::uint64_t> children;
        bool container = false;
        if (!childrenOf(object, children, container)) return fail(error, "damaged binary property list");
        if (!container) {
            expanded[object] = 1;
            return true;
        }
        if (stack.size() >= PropertyList::maxDepth)
            return fail(error, "property list nested deeper than " + std::to_string(PropertyList::maxDepth) +
                                   " levels");
        expanded[object] = inProgress;
        stack.push_back({object, std::move(children)});
        return true;
    };
    if (!visit(top)) return false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.children.size()) {
            // maxElements must stay below inProgress, or a finished size could be cut short or
            // taken for the mark.
            expanded[f.object] = std::uint32_t(f.size);
            std::uint64_t size = f.size;
            stack.pop_back();
            if (!stack.empty() && !add(stack.back().size, size, error)) return false;
            continue;
        }
        std::uint64_t child = f.children[f.next++];
        if (expanded[child] == inProgress) return fail(error, "binary property list that contains itself");
        if (expanded[child] == 0 && !visit(child)) return false;
        // visit() may have grown the stack, so f is no longer used here. A container just begun
        // adds its size when popped; a leaf or finished object adds at once: an array with one
        // leaf twice counts 3, and an array holding that array twice counts 7.
        if (expanded[child] != inProgress && !add(stack.back().size, expanded[child], error)) return false;
    }
    return true;
}

bool BinaryPlistCheck::add(std::uint64_t& total, std::uint64_t more, std::string* error) {
    total += more;
    if (total > PropertyList::maxElements)
        return fail(error, "binary property list expands to more than " + std::to_string(PropertyList::maxElements) +
                               " elements");
    return true;
}

std::uint64_t BinaryPlistCheck::be(std::size_t at, unsigned width) const {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) v = (v << 8) | std::uint8_t(b_[at + i]);
    return v;
}

bool BinaryPlistCheck::childrenOf(std::uint64_t object, std::vector<std::uint64_t>& children, bool& container) const {
    std::uint64_t offset = be(std::size_t(table_ + object * offsetSize_), offsetSize_);
    if (offset < 8 || offset >= table_) return false;
    std::size_t at = std::size_t(offset);
    unsigned marker = std::uint8_t(b_[at]);
    unsigned type = marker >> 4;
    container = type == 0xA || type == 0xC || type == 0xD;  // array, set, dictionary
    if (!container) return true;
    std::uint64_t n = marker & 0xF;
    ++at;
    if (n == 0xF) {
        if (at >= table_) return false;
        unsigned intMarker = std::uint8_t(b_[at]);
        // A low half of 0 to 3 gives 1, 2, 4 or 8 bytes; larger ones fail the width test.
        unsigned width = 1u << (intMarker & 0xF);
        if ((intMarker >> 4) != 1 || width > 8 || at + 1 + width > table_) return false;
        n = be(at + 1, width);
        at += 1 + width;
    }
    if (type == 0xD) {
        // Tested before doubling, which could wrap a 64-bit count.
        if (n > table_) return false;
        n *= 2;  // keys, then values
    }
    // Keeps the references before the table, and the reserve below bounded by the file's size.
    if (n > (table_ - at) / refSize_) return false;
    children.reserve(std::size_t(n));
    for (std::uint64_t i = 0; i < n; ++i, at += refSize_) {
        std::uint64_t ref = be(at, refSize_);
        if (ref >= count_) return false;
        children.push_back(ref);
    }
    return true;
}

}  // namespace core::detail
