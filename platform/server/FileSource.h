#pragma once

#include "platform/server/BodySource.h"

#include <filesystem>
#include <memory>

namespace server {

// A regular file read in blocks with pread, from an offset, so that it serves byte ranges. The file
// is opened when the source is made; what happens to it later (moved, truncated) the answer notices
// as a short read and cuts the connection.
class FileSource final : public BodySource {
public:
    // Nothing when the path names no regular file that can be opened for reading.
    static std::shared_ptr<FileSource> open(const std::filesystem::path& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::optional<std::uint64_t> length() const override { return end_ - first_; }
    std::optional<std::size_t> read(std::span<char> into) override;
    bool servesRanges() const override { return true; }
    void select(std::uint64_t first, std::uint64_t last) override;

private:
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size), end_(size) {}

    int fd_;
    std::uint64_t size_;
    std::uint64_t first_ = 0;   // of the bytes sent
    std::uint64_t offset_ = 0;  // of the next byte read
    std::uint64_t end_;         // one past the last byte sent
};

}  // namespace server
