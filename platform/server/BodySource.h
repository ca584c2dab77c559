#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace server {

// A response body that is read as it is sent, a block at a time, so that its size costs no memory.
// Called on the server's thread only.
class BodySource {
public:
    virtual ~BodySource() = default;

    // Bytes in all, when known; a body of unknown length goes chunked (to HTTP/1.0: until the close).
    virtual std::optional<std::uint64_t> length() const = 0;
    // Fills the start of `into` with the next bytes; 0 at the end, nothing when reading failed.
    virtual std::optional<std::size_t> read(std::span<char> into) = 0;
    // Sources of known length that can start anywhere serve byte ranges ("Range" requests).
    virtual bool servesRanges() const { return false; }
    // With servesRanges, before the first read: read() gives only first..last (inclusive, inside the length).
    virtual void select(std::uint64_t first, std::uint64_t last) {
        (void)first;
        (void)last;
    }
};

}  // namespace server
