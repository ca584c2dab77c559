/*
 * Builds an HTML page that links to the items found anywhere below a folder. page() writes the
 * frame and opens the folder, appendTree walks it recursively, and appendItem adds one link per
 * entry, all appending to the same string. A folder that cannot be opened still gives a complete
 * page with an empty list.
 */
#include "downloads/BrowseableIndex.h"

#include "platform/core/Html.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Url.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::string styleSheet() {
    std::ifstream file(core::Sandbox::resource("style.css"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string encodedPath(std::string_view relativePath) {
    std::string encoded;
    for (std::size_t start = 0;;) {
        const std::size_t slash = relativePath.find('/', start);
        // Segments are encoded one by one so that the slashes between them stay separators. For
        // the last segment slash is npos, and substr cuts the oversized count at the end of the
        // text.
        encoded += core::Url::percentEncodePathSegment(relativePath.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        encoded += '/';
        start = slash + 1;
    }
    return encoded;
}

// Depth first, each folder before what it holds; links are listed, never followed. Folders are opened
// relative to their parent, so a folder renamed meanwhile is not looked for elsewhere.
void appendTree(std::string& page, int folderFd, const std::string& prefix) {
    // From here the stream owns folderFd and closedir closes it; only when fdopendir fails must it
    // be closed by hand.
    DIR* folder = ::fdopendir(folderFd);
    if (!folder) {
        ::close(folderFd);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems do not report the entry type, so it is asked for here; if that fails,
        // the entry is listed as a file.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFolder = ::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(status.st_mode);
        }
        const std::string relative = prefix + std::string(name);
        BrowseableIndex::appendItem(page, relative, isFolder);
        if (!isFolder) continue;
        // O_NOFOLLOW makes the open fail if the folder has since been replaced by a link. It then
        // stays listed without contents.
        const int inner = ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0) appendTree(page, inner, relative + "/");
    }
    ::closedir(folder);
}

}  // namespace

void BrowseableIndex::appendItem(std::string& page, std::string_view relativePath, bool isFolder) {
    std::string label(relativePath);
    std::string link = encodedPath(relativePath);
    if (isFolder) {
        label += '/';
        link += '/';
    }
    page += "\n<a href=\"";
    page += core::escapeHtml(link);
    page += "\">\n<div>\n<label>";
    page += core::escapeHtml(label);
    page += "</label>\n</div>\n</a>\n";
}

std::string BrowseableIndex::page(const std::filesystem::path& folder, std::string_view serverName) {
    std::string page = "<html>\n<head>";
    page += "<title>Files from " + std::string(serverName) + "</title>";
    page += "\n" + styleSheet() + "\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, maximum-scale=1.0\" /> \n</head> \n"
            "<body class=\"pinstripe\">\n<panel>";
    page += "<label>OrvanDL Documents</label>";
    page += "\n<fieldset>";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) appendTree(page, fd, "");
    page += "</fieldset>\n";
    page += "</panel></body></html>";
    return page;
}
