/*
 * Refuses the unsafe forms of the whole name first, then splits it at "/" and checks each part, so
 * a caller gets either a complete name or nothing.
 */
#include "platform/archive/ZipEntryName.h"

#include <cctype>

namespace archive {

std::optional<ZipEntryName> ZipEntryName::parse(std::string_view name) {
    if (name.empty() || name.front() == '/') return std::nullopt;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return std::nullopt;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return std::nullopt;

    ZipEntryName parsed;
    parsed.folder_ = name.back() == '/';
    std::size_t start = 0;
    // "a//b/" splits into "a", "", "b" and "": the empty parts are dropped, leaving a and b, with
    // folder_ set.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parsed.components_.emplace_back(part);
        start = end + 1;
    }
    // "./" names the destination itself; a file needs a name.
    if (parsed.components_.empty() && !parsed.folder_) return std::nullopt;
    return parsed;
}

}  // namespace archive
