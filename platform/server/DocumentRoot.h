#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The folder a server publishes, and how request targets map into it. A target's path part (any query
// left off) is percent-decoded once; a path holding a NUL or another control byte maps to nothing, as
// does one that leads outside the folder, by ".." segments or through a symbolic link. Backslashes are
// ordinary name bytes here, never separators.
class DocumentRoot {
public:
    // `folder` is made absolute and lexically normal; its links are resolved when checking.
    explicit DocumentRoot(std::filesystem::path folder);

    const std::filesystem::path& path() const { return folder_; }

    // "/a%20b/c.txt?x" -> "/a b/c.txt"; nothing for a control byte.
    static std::optional<std::string> decodedPath(std::string_view target);
    // Leading "/" removed, "index.html" appended to a path ending in "/", then resolved against the
    // folder: the file the target names, when it lies inside (it need not exist).
    std::optional<std::filesystem::path> filePathFor(std::string_view target) const;
    // Whether `candidate` (absolute), its "." and ".." resolved and its existing links followed, lies
    // in the folder or is the folder itself.
    bool contains(const std::filesystem::path& candidate) const;

private:
    std::filesystem::path folder_;
};

}  // namespace server
