/*
 * Reads a regular file block by block as a response body. open makes a source that owns the
 * descriptor until it is destroyed; select narrows the window from first_ to end_, and read moves
 * offset_ through it.
 */
#include "platform/server/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace server {

std::shared_ptr<FileSource> FileSource::open(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block the loop
    if (fd < 0) return nullptr;
    struct stat status {};
    // The open descriptor is checked, not the path, so the file tested is the one read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<FileSource>(new FileSource(fd, static_cast<std::uint64_t>(status.st_size)));
}

FileSource::~FileSource() { ::close(fd_); }

std::optional<std::size_t> FileSource::read(std::span<char> into) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), end_ - offset_));
    if (count == 0) return 0;
    for (;;) {
        ssize_t got = ::pread(fd_, into.data(), count, static_cast<off_t>(offset_));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        offset_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }
}

void FileSource::select(std::uint64_t first, std::uint64_t last) {
    first_ = offset_ = std::min(first, size_);
    // Comparing before adding 1 keeps the largest possible last from overflowing. For 200 to 299
    // of 1000 bytes, end_ is 300.
    end_ = last < size_ ? std::max(last + 1, first_) : size_;
}

}  // namespace server
