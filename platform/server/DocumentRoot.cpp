/*
 * Maps a request target to a path under one folder. filePathFor prepares the target's text,
 * decodes it and joins it to folder_; contains then decides whether the result stays inside, first
 * by its text and then with links resolved. Both sides are normalised before they are compared by
 * component.
 */
#include "platform/server/DocumentRoot.h"

#include "platform/core/Url.h"

#include <algorithm>
#include <system_error>

namespace server {

namespace fs = std::filesystem;

namespace {

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// Component by component, so that "/root-other" is not taken for a place inside "/root".
bool isWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing "/" of the outer path
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// lexically_normal keeps a trailing slash, so "/srv/www/" would end in an empty component; taking
// the parent gives "/srv/www". The root "/" is left as it is.
fs::path normal(const fs::path& path) {
    fs::path result = path.lexically_normal();
    if (!result.empty() && result.filename().empty() && result != result.root_path()) result = result.parent_path();
    return result;
}

}  // namespace

DocumentRoot::DocumentRoot(fs::path folder) : folder_(folder.empty() ? folder : normal(fs::absolute(folder))) {}

std::optional<std::string> DocumentRoot::decodedPath(std::string_view target) {
    const std::string decoded = core::Url::percentDecode(target.substr(0, target.find('?')));
    if (std::any_of(decoded.begin(), decoded.end(), isControl)) return std::nullopt;
    return decoded;
}

std::optional<fs::path> DocumentRoot::filePathFor(std::string_view target) const {
    // The query is cut before decoding, so an encoded "%3F" stays part of the file name.
    target = target.substr(0, target.find('?'));
    // For a target of slashes only, the search gives npos; min turns that into removing
    // everything, and "index.html" is added below.
    target.remove_prefix(std::min(target.find_first_not_of('/'), target.size()));
    std::string relative(target);
    if (relative.empty() || relative.ends_with('/')) relative += "index.html";
    auto decoded = decodedPath(relative);
    if (!decoded) return std::nullopt;
    // Decoding can bring a leading slash back: "%2Fetc" becomes "/etc", and joining an absolute
    // path would replace folder_. relative_path drops that root first.
    fs::path candidate = normal(folder_ / fs::path(*decoded).relative_path());
    if (!contains(candidate)) return std::nullopt;
    return candidate;
}

bool DocumentRoot::contains(const fs::path& candidate) const {
    if (folder_.empty()) return false;  // no folder is published
    const fs::path lexical = normal(candidate);
    if (!isWithin(lexical, folder_)) return false;
    // Links inside the folder may point anywhere: what counts is where the path really leads.
    std::error_code error;
    const fs::path real = fs::weakly_canonical(lexical, error);
    const fs::path realFolder = fs::weakly_canonical(folder_, error);
    if (error) return false;
    return isWithin(real, realFolder);
}

}  // namespace server
