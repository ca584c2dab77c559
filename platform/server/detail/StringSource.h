#pragma once

#include "platform/server/BodySource.h"

#include <string>

namespace server::detail {

// An in-memory body, so that every answer is sent by the same block loop.
class StringSource final : public BodySource {
public:
    explicit StringSource(std::string text) : text_(std::move(text)) {}

    std::optional<std::uint64_t> length() const override { return text_.size(); }
    std::optional<std::size_t> read(std::span<char> into) override;

private:
    std::string text_;
    std::size_t offset_ = 0;
};

}  // namespace server::detail
