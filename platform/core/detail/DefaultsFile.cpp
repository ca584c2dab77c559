#include "platform/core/detail/DefaultsFile.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core::detail {
namespace fs = std::filesystem;

namespace {

constexpr int maxSetAsideNames = 1000;
constexpr const char* temporarySuffix = ".tmp-";
constexpr std::size_t temporaryRandomLength = 6;  // the XXXXXX of mkostemp

fs::path folderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// A new temporary file beside `file`, locked, and still linked: a cleaner that came between its creation
// and the lock may have removed it, and then another is made.
int createLockedTemporary(const fs::path& file, std::string& name) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        name = (folderOf(file) / (file.filename().string() + temporarySuffix + "XXXXXX")).string();
        int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat st;
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    return -1;
}

}  // namespace

DefaultsFile::Read DefaultsFile::read(const fs::path& file, std::size_t maxBytes, std::string& bytes) {
    // Non-blocking, so that a pipe in the file's place does not wait for a writer.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Read::Missing : Read::Unusable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return Read::Unusable;
    }
    bytes.clear();
    bytes.reserve(std::size_t(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n < 0 || bytes.size() + std::size_t(n) > maxBytes) {  // unreadable, or grown since
            ::close(fd);
            return Read::Unusable;
        }
        bytes.append(chunk, std::size_t(n));
    }
    ::close(fd);
    return Read::Ok;
}

bool DefaultsFile::replace(const fs::path& file, const std::string& bytes) {
    std::string temporary;
    int fd = createLockedTemporary(file, temporary);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    ::close(fd);  // only now: the lock marks the temporary file as in use until it is renamed or removed
    if (!ok) return false;
    // Make the rename itself durable; the new file is in place whether or not this succeeds.
    int dir = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void DefaultsFile::removeStaleTemporaries(const fs::path& file) {
    int folder = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    int listed = ::dup(folder);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0) ::close(listed);
        ::close(folder);
        return;
    }
    const std::string prefix = file.filename().string() + temporarySuffix;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || name.size() != prefix.size() + temporaryRandomLength) continue;
        int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        // A lock that can be taken is held by no writer: the one that made the file has died.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
    ::close(folder);
}

bool DefaultsFile::setAside(const fs::path& file) {
    for (int n = 1; n <= maxSetAsideNames; ++n) {
        fs::path target = file;
        target += ".unusable-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system without RENAME_NOREPLACE: a hard link refuses an existing name just the same.
        if (::link(file.c_str(), target.c_str()) == 0) return ::unlink(file.c_str()) == 0;
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace core::detail
