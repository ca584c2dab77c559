#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace media::detail {

// Adds one new file to an album folder under the first free name of nameFor(1), nameFor(2), ... The file is
// written unnamed and given its name only when whole, so the album never shows half a file and a save cut
// short (a failed write, the program ending mid-copy) leaves nothing behind. A name already taken is never
// replaced, even by a save running at the same time.
//
// `write` fills the open file descriptor and answers whether it succeeded. Nothing or why not.
std::optional<std::string> addToAlbum(const std::filesystem::path& album,
                                      const std::function<std::filesystem::path(int n)>& nameFor,
                                      const std::function<bool(int fd)>& write);

// The same where the file system has no unnamed files: the file is written under a hidden temporary name,
// removed once it is linked or has failed (only a program ending mid-write leaves it behind).
std::optional<std::string> addToAlbumThroughHiddenName(const std::filesystem::path& album,
                                                       const std::function<std::filesystem::path(int n)>& nameFor,
                                                       const std::function<bool(int fd)>& write);

// Copies the whole of `source` into `fd`; false on any error.
bool copyFileInto(const std::filesystem::path& source, int fd);

}  // namespace media::detail
