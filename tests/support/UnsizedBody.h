#pragma once

#include "platform/server/BodySource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// An answer body of `left` bytes of `fill` that does not say its length, so the server sends it chunked
// (or to the close, for HTTP/1.0).
class UnsizedBody final : public server::BodySource {
public:
    UnsizedBody(std::size_t left, char fill) : left_(left), fill_(fill) {}
    std::optional<std::uint64_t> length() const override { return std::nullopt; }
    std::optional<std::size_t> read(std::span<char> into) override {
        const std::size_t count = std::min(into.size(), left_);
        std::fill_n(into.data(), count, fill_);
        left_ -= count;
        return count;
    }

private:
    std::size_t left_;
    char fill_;
};
