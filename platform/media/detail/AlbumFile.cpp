/*
 * Adds a file to a folder so that it appears there complete or not at all. The content goes into a
 * file that has no name yet, or a hidden one where the file system lacks unnamed files, and a hard
 * link then gives it the first free album name. Both ways share the link step and take the content
 * from a caller's callback, for which copyFileInto does the work when the source is another file.
 */
#include "platform/media/detail/AlbumFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace media::detail {

namespace {

// An album does not hold that many files of one name; past it the album counts as full.
constexpr int kMaxNameTries = 100000;
constexpr std::size_t kCopyChunk = std::size_t(1) << 20;

// Sole owner of a descriptor; copying is barred because two owners would close the same number
// twice. A negative value from a failed open may be held and is not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Links the written file at `from` to the first free name; a link fails on a name that exists, so two saves
// at once never take the same one.
std::optional<std::string> linkToFreeName(const char* from, int flags,
                                          const std::function<std::filesystem::path(int)>& nameFor) {
    for (int n = 1; n <= kMaxNameTries; ++n) {
        // Only a taken name leads to the next number; another error would recur for every name, so
        // it ends the search.
        if (::linkat(AT_FDCWD, from, AT_FDCWD, nameFor(n).c_str(), flags) == 0) return std::nullopt;
        if (errno != EEXIST) return "The file cannot be added to the album";
    }
    return "The album is full";
}

}  // namespace

std::optional<std::string> addToAlbum(const std::filesystem::path& album,
                                      const std::function<std::filesystem::path(int n)>& nameFor,
                                      const std::function<bool(int fd)>& write) {
    std::error_code error;
    std::filesystem::create_directories(album, error);
    if (error) return "The album cannot be made: " + error.message();
    // O_TMPFILE takes the folder, not a file name, and creates a file with no directory entry; the
    // kernel discards it on close unless it has been linked.
    Descriptor fd(::open(album.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        // These errors are how a kernel or file system without O_TMPFILE answers. errno has to be
        // read before another call can change it.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return addToAlbumThroughHiddenName(album, nameFor, write);
        return "The file cannot be written";
    }
    if (!write(fd.get())) return "The file cannot be written";
    // An unnamed file has no path to link from, so its /proc entry stands in; that entry is a
    // symbolic link, hence AT_SYMLINK_FOLLOW.
    const std::string unnamed = "/proc/self/fd/" + std::to_string(fd.get());
    return linkToFreeName(unnamed.c_str(), AT_SYMLINK_FOLLOW, nameFor);
}

std::optional<std::string> addToAlbumThroughHiddenName(const std::filesystem::path& album,
                                                       const std::function<std::filesystem::path(int n)>& nameFor,
                                                       const std::function<bool(int fd)>& write) {
    std::error_code made;
    std::filesystem::create_directories(album, made);
    if (made) return "The album cannot be made: " + made.message();
    // The temporary file sits in the album itself because a hard link cannot cross file systems.
    // mkostemp replaces the X's in place, so hidden then holds the real name.
    std::string hidden = (album / ".saving-XXXXXX").string();
    Descriptor fd(::mkostemp(hidden.data(), O_CLOEXEC));
    if (fd.get() < 0) return "The file cannot be written";
    std::optional<std::string> error = "The file cannot be written";
    // A failed write keeps the error set above. The unlink that follows is right in both cases:
    // after a successful link the content lives on under its album name.
    if (write(fd.get())) error = linkToFreeName(hidden.c_str(), 0, nameFor);
    ::unlink(hidden.c_str());
    return error;
}

bool copyFileInto(const std::filesystem::path& source, int fd) {
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return false;
    for (;;) {
        // Null offsets make the kernel advance both descriptors' own positions, which is what lets
        // the fallback below carry on after a partial copy.
        const ssize_t n = ::copy_file_range(in.get(), nullptr, fd, nullptr, kCopyChunk, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        // Not between these two file systems: plain reads and writes from where it stopped.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
        break;
    }
    std::vector<char> buffer(kCopyChunk);
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take less than asked: if 400000 of 1048576 bytes go out, the next round
        // writes the remaining 648576.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(fd, buffer.data() + done, std::size_t(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += put;
        }
    }
}

}  // namespace media::detail
