#include "platform/archive/ZipExtractor.h"

#include "platform/archive/ZipEntryName.h"

#include <unzip.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace archive {

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;
constexpr int kHostUnix = 3, kHostMac = 19;
// The zip format stores a name's length in 16 bits.
constexpr std::size_t kMaxNameBytes = 0xFFFF;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

bool isSymbolicLink(const unz_file_info64& info) {
    const int host = static_cast<int>(info.version >> 8);
    return (host == kHostUnix || host == kHostMac) && ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

// Walks down from `root`, making each missing folder; a link or a file in the way fails the walk.
Fd openFolder(int root, const std::vector<std::string>& components, std::size_t count) {
    Fd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i < count && folder; ++i) {
        const char* name = components[i].c_str();
        if (::mkdirat(folder.get(), name, 0755) != 0 && errno != EEXIST) return Fd();
        folder = Fd(::openat(folder.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return folder;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A fresh name beside the file: the entry is written there and renamed over its place, so whatever stood
// there before (a link, a hard link to a file elsewhere) is replaced and never written through.
std::string partName(const std::string& leaf) {
    static std::atomic<unsigned> serial{0};
    return "." + leaf.substr(0, 200) + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

}  // namespace

ZipExtractor::Outcome ZipExtractor::extract(const std::filesystem::path& archivePath, const std::filesystem::path& destination) {
    failedEntry_.clear();
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(archivePath.c_str()));
    if (!zip) return Outcome::ArchiveUnreadable;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) return Outcome::ArchiveUnreadable;
    if (global.number_entry > limits_.maxEntries) return Outcome::TooLarge;

    const Fd root(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) return Outcome::DestinationUnusable;

    std::vector<char> buffer(kReadChunk);
    std::vector<char> nameBuffer(kMaxNameBytes + 1);
    std::uint64_t total = 0;

    int status = unzGoToFirstFile(zip.get());
    if (status == UNZ_END_OF_LIST_OF_FILE) return Outcome::Extracted;
    for (; status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.get(), &info, nameBuffer.data(), nameBuffer.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
            return Outcome::EntryUnreadable;
        const std::string rawName(nameBuffer.data(), std::min<std::size_t>(info.size_filename, kMaxNameBytes));
        const auto fail = [&](Outcome outcome) {
            failedEntry_ = rawName;
            return outcome;
        };

        const auto name = ZipEntryName::parse(rawName);
        if (!name) return fail(Outcome::UnsafeName);
        // A link could point anywhere; the platform's extractor never made them either.
        if (isSymbolicLink(info)) continue;
        const auto& parts = name->components();
        if (name->isFolder()) {
            if (!openFolder(root.get(), parts, parts.size())) return fail(Outcome::EntryUnwritable);
            continue;
        }
        if (info.flag & 1) return fail(Outcome::EntryUnreadable);
        if (info.uncompressed_size > limits_.maxEntryBytes || total + info.uncompressed_size > limits_.maxTotalBytes)
            return fail(Outcome::TooLarge);

        const Fd folder = openFolder(root.get(), parts, parts.size() - 1);
        if (!folder) return fail(Outcome::EntryUnwritable);
        const std::string& leaf = parts.back();
        const std::string part = partName(leaf);
        const Fd file(::openat(folder.get(), part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!file) return fail(Outcome::EntryUnwritable);
        const auto discard = [&](Outcome outcome) {
            ::unlinkat(folder.get(), part.c_str(), 0);
            return fail(outcome);
        };

        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) return discard(Outcome::EntryUnreadable);
        std::uint64_t inflated = 0;
        Outcome outcome = Outcome::Extracted;
        for (;;) {
            const int n = unzReadCurrentFile(zip.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n == 0) break;
            if (n < 0) {
                outcome = Outcome::EntryUnreadable;
                break;
            }
            inflated += static_cast<std::uint64_t>(n);
            if (inflated > info.uncompressed_size || inflated > limits_.maxEntryBytes || total + inflated > limits_.maxTotalBytes) {
                outcome = Outcome::TooLarge;
                break;
            }
            if (!writeAll(file.get(), buffer.data(), static_cast<std::size_t>(n))) {
                outcome = Outcome::EntryUnwritable;
                break;
            }
        }
        // The CRC is checked only here, and only once the entry was read to its end.
        const int closed = unzCloseCurrentFile(zip.get());
        if (outcome == Outcome::Extracted && (closed != UNZ_OK || inflated != info.uncompressed_size))
            outcome = Outcome::EntryUnreadable;
        if (outcome != Outcome::Extracted) return discard(outcome);
        total += inflated;
        if (::renameat(folder.get(), part.c_str(), folder.get(), leaf.c_str()) != 0) return discard(Outcome::EntryUnwritable);
    }
    return status == UNZ_END_OF_LIST_OF_FILE ? Outcome::Extracted : Outcome::EntryUnreadable;
}

}  // namespace archive
