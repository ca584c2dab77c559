#pragma once

#include "platform/server/BodySource.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// An answer body of `left` bytes of `fill` that adds every byte it hands to the server to `handedOut`, so a
// test can tell how much of an answer went out before its client gave up. With Length::Unstated the
// server sends it chunked.
class CountedBody final : public server::BodySource {
public:
    enum class Length { Declared, Unstated };

    CountedBody(std::size_t left, char fill, Length length, std::atomic<std::uint64_t>& handedOut)
        : left_(left), fill_(fill), declared_(length == Length::Declared ? std::optional<std::uint64_t>(left) : std::nullopt),
          handedOut_(handedOut) {}
    std::optional<std::uint64_t> length() const override { return declared_; }
    std::optional<std::size_t> read(std::span<char> into) override {
        const std::size_t count = std::min(into.size(), left_);
        std::fill_n(into.data(), count, fill_);
        left_ -= count;
        handedOut_ += count;
        return count;
    }

private:
    std::size_t left_;
    char fill_;
    std::optional<std::uint64_t> declared_;
    std::atomic<std::uint64_t>& handedOut_;
};
