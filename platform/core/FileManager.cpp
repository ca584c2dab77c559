/*
 * Works on files and folders through direct POSIX and Linux calls and reports a refused call
 * through the return value. Removal and the recursive listing descend from an open folder
 * descriptor, opening each level relative to its parent and never through a link. A move tries a
 * rename that cannot replace anything, then weaker means on file systems without one, and copies
 * and removes when source and destination lie on different file systems. The listings that need
 * sorted names share namesIn(), and Fd closes descriptors on every way out.
 */
#include "platform/core/FileManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace core {
namespace fs = std::filesystem;

namespace {

bool statItem(const fs::path& path, FileManager::Links links, struct stat& st) {
    return (links == FileManager::Links::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0;
}

// True for a dangling link as well, since the name is taken all the same.
bool lexists(const fs::path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Owns one descriptor and closes it at the end of the scope; a negative number means the open
// failed. Copying is forbidden because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// The names inside an open folder, sorted; the folder's descriptor stays open.
std::optional<std::vector<std::string>> namesIn(int folderFd) {
    // closedir() closes the descriptor its stream was made from, so the stream gets a duplicate.
    // Both share one read position, hence the rewind below: without it, listing the same
    // descriptor again would start where the last reading stopped.
    int copy = ::dup(folderFd);
    if (copy < 0) return std::nullopt;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return std::nullopt;
    }
    ::rewinddir(dir);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Fd can be neither copied nor moved; returning it works because C++17 builds the result directly
// in the caller.
Fd openFolder(int at, const char* name) { return Fd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)); }

// Removes `name` inside the folder `at` without ever following a symbolic link: every level is opened
// with O_NOFOLLOW relative to its parent, so a folder swapped for a link midway is not walked into.
bool removeAt(int at, const char* name) {
    if (::unlinkat(at, name, 0) == 0) return true;
    // Linux answers EISDIR when unlink meets a folder, POSIX names EPERM; any other error ends the
    // attempt here.
    if (errno != EISDIR && errno != EPERM) return false;
    bool ok = false;
    if (Fd folder = openFolder(at, name)) {
        if (auto names = namesIn(folder.get())) {
            ok = true;
            // The recursive call stands before `&& ok`, so one child that resists does not keep
            // its siblings from being removed.
            for (const std::string& child : *names) ok = removeAt(folder.get(), child.c_str()) && ok;
        }
    }
    return ::unlinkat(at, name, AT_REMOVEDIR) == 0 && ok;
}

// Linux wants every attribute name in a namespace: "note" becomes "user.note", while "user.note"
// stays as it is.
std::string attributeName(std::string_view name) {
    for (std::string_view ns : {"user.", "trusted.", "security.", "system."})
        if (name.starts_with(ns)) return std::string(name);
    return "user." + std::string(name);
}

bool copyAttributes(const fs::path& from, const fs::path& to) {
    ssize_t size = ::llistxattr(from.c_str(), nullptr, 0);
    // No attributes at all counts as success, and so does a source file system that does not
    // support them.
    if (size <= 0) return size == 0 || errno == ENOTSUP;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::llistxattr(from.c_str(), names.data(), names.size());
    if (size < 0) return false;
    names.resize(static_cast<std::size_t>(size));
    // The list holds names that each end in a zero byte. For "user.a" and "user.b" it is 14 bytes
    // long and `at` goes 0, 7, 14, where the loop ends.
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        if (!std::string_view(name).starts_with("user.")) continue;  // others are not ours to carry
        ssize_t length = ::lgetxattr(from.c_str(), name, nullptr, 0);
        if (length < 0) return false;
        std::vector<char> value(static_cast<std::size_t>(length));
        length = ::lgetxattr(from.c_str(), name, value.data(), value.size());
        // A user attribute that the destination refuses fails the copy, so a move does not drop
        // one silently.
        if (length < 0 || ::lsetxattr(to.c_str(), name, value.data(), static_cast<std::size_t>(length), 0) != 0)
            return false;
    }
    return true;
}

bool copyTimes(const fs::path& to, const struct stat& st) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool copyContent(int in, int out) {
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        // write() may take less than it was offered: if it takes 4096 of 65536 bytes, the next
        // round offers the other 61440.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return false;
            done += put;
        }
    }
}

// Copies an item to a destination that must not exist yet; links are copied as links. `created` tells
// whether the destination's top item was made by this call, so that only that is cleaned up.
bool copyItem(const fs::path& from, const fs::path& to, bool& created) {
    created = false;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return false;
    // Keeps the permission, set-id and sticky bits and drops the file type.
    const mode_t mode = st.st_mode & 07777;
    bool ok = false;
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        fs::path target = fs::read_symlink(from, ec);
        // The link's text is copied unchanged, so a relative link is resolved from its new place.
        // Links return here, without attributes or times.
        return (created = !ec && ::symlink(target.c_str(), to.c_str()) == 0);
    } else if (S_ISREG(st.st_mode)) {
        Fd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in) return false;
        // O_EXCL: never write into something that appeared at the destination in the meantime.
        Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!out) return false;
        created = true;
        ok = copyContent(in.get(), out.get());
    } else if (S_ISDIR(st.st_mode)) {
        // The owner's rights are added while the folder is filled: one with mode 0555 is asked for
        // as 0755, or its children could not be created. The chmod() below sets the real mode.
        if (::mkdir(to.c_str(), mode | S_IRWXU) != 0) return false;
        created = true;
        Fd folder = openFolder(AT_FDCWD, from.c_str());
        auto names = folder ? namesIn(folder.get()) : std::nullopt;
        ok = names.has_value();
        // Not looked at afterwards: removing the top folder also removes whatever children were
        // made.
        bool childCreated = false;
        for (std::size_t i = 0; ok && i < names->size(); ++i)
            ok = copyItem(from / (*names)[i], to / (*names)[i], childCreated);
        ok = ok && ::chmod(to.c_str(), mode) == 0;
    } else {
        return false;  // devices, sockets and pipes are not moved between file systems
    }
    // Times come last, because writing a file or adding children to a folder changes its
    // modification time.
    return ok && copyAttributes(from, to) && copyTimes(to, st);
}

bool copyThenRemove(const fs::path& from, const fs::path& to) {
    bool created = false;
    if (!copyItem(from, to, created)) {
        if (created) FileManager::removeItem(to);
        return false;
    }
    // Should the source resist removal, the complete copy stays: nothing is lost, but the move failed.
    return FileManager::removeItem(from);
}

}  // namespace

bool FileManager::fileExists(const Path& path, Links links) {
    struct stat st;
    return statItem(path, links, st);
}

bool FileManager::isDirectory(const Path& path, Links links) {
    struct stat st;
    return statItem(path, links, st) && S_ISDIR(st.st_mode);
}

bool FileManager::moveItem(const Path& from, const Path& to) {
    struct stat st;
    // lstat() looks at the item itself, so a dangling link can be moved too.
    if (from.empty() || to.empty() || ::lstat(from.c_str(), &st) != 0) return false;
    // The kernel checks the destination and renames in one step, so nothing can appear there in
    // between and be overwritten. An existing destination gives EEXIST, which ends in the default
    // case.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    switch (errno) {
    case EXDEV:
        return copyThenRemove(from, to);
    case EINVAL:  // also what a folder moved into itself gives; rename() below refuses that too
    case ENOSYS:
    case ENOTSUP:
        break;  // a file system without no-replace renames
    default:
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        // A hard link is created only where nothing is, so it cannot replace anything.
        if (::link(from.c_str(), to.c_str()) == 0) {
            // If the old name cannot be removed, the new one is taken back, so that a failed move
            // does not leave the file under two names.
            if (::unlink(from.c_str()) == 0) return true;
            ::unlink(to.c_str());
            return false;
        }
        if (errno == EEXIST) return false;
        if (errno == EXDEV) return copyThenRemove(from, to);
    }
    // Last resort for folders, or where hard links are refused: check, then rename.
    return !lexists(to) && ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileManager::removeItem(const Path& path) {
    Path p = path;
    while (p.has_relative_path() && p.filename().empty()) p = p.parent_path();  // "a/b/" names "a/b"
    const Path name = p.filename();
    // Refuse "." and "..": removing through them would empty a folder the caller did not name.
    if (name.empty() || name == "." || name == "..") return false;
    // A bare name such as "notes" has no parent part and is looked up in the current folder.
    const Path parent = p.has_parent_path() ? p.parent_path() : Path(".");
    // Links in the parent path are followed here; only the item itself and what lies below it are
    // opened without following.
    Fd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return parentFd && removeAt(parentFd.get(), name.c_str());
}

bool FileManager::createDirectory(const Path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // The result is what stands there now, not the error code: a folder that already existed is a
    // success, a file at that path is not.
    return isDirectory(path);
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(const Path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    auto names = namesIn(fd.get());
    if (names) {
        std::erase_if(*names, [&](const std::string& name) {
            struct stat st;
            // Flag 0 follows links, so a link whose target is gone is left out, as is an item that
            // vanished after the listing.
            return ::fstatat(fd.get(), name.c_str(), &st, 0) != 0;
        });
    }
    return names;
}

std::optional<std::vector<FileManager::DirectoryEntry>> FileManager::entriesOfDirectory(const Path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    // This descriptor belongs to the stream and closedir() closes it, so it must not go into an
    // Fd.
    const int fd = ::dirfd(dir);
    std::vector<DirectoryEntry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        // Links are followed: type and size are the target's, and a dangling link is skipped.
        // Entries stay in the order the file system gives them.
        if (::fstatat(fd, entry->d_name, &st, 0) != 0) continue;
        entries.push_back({std::string(name), S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size)});
    }
    ::closedir(dir);
    return entries;
}

namespace {

// Lists a folder before its contents: a folder "a" holding "b", next to a file "c", gives "a",
// "a/b", "c". Links to folders are named but not entered, so a loop of links cannot make it
// endless. A subfolder that cannot be opened is named without contents. One descriptor stays open
// per level.
void walk(int folderFd, const std::string& prefix, std::vector<std::string>& out) {
    auto names = namesIn(folderFd);
    if (!names) return;
    for (const std::string& name : *names) {
        out.push_back(prefix + name);
        struct stat st;
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (Fd sub = openFolder(folderFd, name.c_str())) walk(sub.get(), prefix + name + "/", out);
    }
}

}  // namespace

std::optional<std::vector<std::string>> FileManager::subpaths(const Path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::vector<std::string> out;
    walk(fd.get(), "", out);
    return out;
}

std::optional<std::uint64_t> FileManager::fileSize(const Path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool FileManager::setExtendedAttribute(const Path& path, std::string_view name, const std::vector<std::uint8_t>& value) {
    // Flag 0 creates the attribute or replaces its value.
    return ::setxattr(path.c_str(), attributeName(name).c_str(), value.data(), value.size(), 0) == 0;
}

std::optional<std::vector<std::uint8_t>> FileManager::extendedAttribute(const Path& path, std::string_view name) {
    const std::string full = attributeName(name);
    for (;;) {
        // The first call only asks for the size. A missing attribute gives no value, an empty one
        // an empty vector.
        ssize_t size = ::getxattr(path.c_str(), full.c_str(), nullptr, 0);
        if (size < 0) return std::nullopt;
        std::vector<std::uint8_t> value(static_cast<std::size_t>(size));
        ssize_t got = ::getxattr(path.c_str(), full.c_str(), value.data(), value.size());
        if (got >= 0) {
            // The value may have shrunk between the two calls.
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew in between; ask again
    }
}

}  // namespace core
