/*
 * Hands out a string block by block, each read resuming at offset_.
 */
#include "platform/server/detail/StringSource.h"

#include <algorithm>

namespace server::detail {

std::optional<std::size_t> StringSource::read(std::span<char> into) {
    const std::size_t count = std::min(into.size(), text_.size() - offset_);
    std::copy_n(text_.data() + offset_, count, into.data());
    offset_ += count;
    // Once the text is used up this is 0, not nullopt.
    return count;
}

}  // namespace server::detail
