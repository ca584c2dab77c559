/*
 * Unpacks a book into a private folder and works out its reading order. open() goes from
 * container.xml to the package file, maps the manifest's ids to addresses, then walks the itemrefs
 * to list the chapters. A failure at a required step returns no value, and the unfinished book
 * gives up its folder. Paths taken from the book's XML pass through inside() before a file is read
 * or listed.
 */
#include "platform/media/EpubBook.h"

#include "platform/archive/ZipExtractor.h"
#include "platform/core/Url.h"
#include "platform/media/PrivateFolder.h"
#include "platform/media/detail/XmlTags.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

namespace media {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> readSmallFile(const fs::path& path) {
    std::error_code error;
    // symlink_status() does not follow a link, so a link is refused along with folders and missing
    // files.
    if (!fs::is_regular_file(fs::symlink_status(path, error)) || error) return std::nullopt;
    const auto size = fs::file_size(path, error);
    if (error || size > EpubBook::kMaxPackageBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    // A file that did not open has its fail bit set without the end bit and gives no value; an
    // empty one gives an empty string.
    if (!in && !in.eof()) return std::nullopt;
    return text;
}

// A path named inside the book (relative to `base`, itself inside `root`), or none when it would leave it.
// The unpacked book holds no links (the extractor makes none), so the text of the path decides.
std::optional<fs::path> inside(const fs::path& root, const fs::path& base, std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string_view::npos) return std::nullopt;
    const fs::path path = (base / fs::path(relative)).lexically_normal();
    const fs::path within = path.lexically_relative(root);
    // With root /t/b and base /t/b/text, "../a.xhtml" becomes "a.xhtml" and is kept, while
    // "../../a" becomes "../a" and is refused. A path equal to the root is refused too.
    if (within.empty() || *within.begin() == ".." || *within.begin() == ".") return std::nullopt;
    return path;
}

}  // namespace

const std::filesystem::path& EpubBook::folder() const { return folder_->path(); }

std::optional<EpubBook> EpubBook::open(const std::filesystem::path& path) {
    EpubBook book;
    book.folder_ = PrivateFolder::make("tovix-book");
    if (!book.folder_) return std::nullopt;
    const fs::path& root = book.folder_->path();
    const archive::ZipLimits limits{.maxEntryBytes = kMaxBookBytes, .maxTotalBytes = kMaxBookBytes, .maxEntries = kMaxEntries};
    if (archive::ZipExtractor(limits).extract(path, root) != archive::ZipExtractor::Outcome::Extracted) return std::nullopt;

    const auto container = readSmallFile(root / "META-INF" / "container.xml");
    if (!container) return std::nullopt;
    std::optional<fs::path> package;
    for (const auto& rootfile : detail::XmlTags::find(*container, "rootfile")) {
        const auto fullPath = rootfile.find("full-path");
        if (fullPath == rootfile.end()) continue;
        // The first rootfile that stays inside the book wins.
        if ((package = inside(root, root, fullPath->second))) break;
    }
    if (!package) return std::nullopt;
    const auto opf = readSmallFile(*package);
    if (!opf) return std::nullopt;

    std::map<std::string, std::string, std::less<>> manifest;
    for (const auto& item : detail::XmlTags::find(*opf, "item")) {
        const auto id = item.find("id"), href = item.find("href");
        // emplace() keeps the first item when an id repeats.
        if (id != item.end() && href != item.end()) manifest.emplace(id->second, href->second);
    }
    const fs::path base = package->parent_path();
    for (const auto& itemref : detail::XmlTags::find(*opf, "itemref")) {
        const auto idref = itemref.find("idref");
        if (idref == itemref.end()) continue;
        const auto href = manifest.find(idref->second);
        if (href == manifest.end()) continue;
        // The href is an address relative to the package file: its fragment goes, its escapes are decoded.
        const std::string target = core::Url::percentDecode(std::string_view(href->second).substr(0, href->second.find('#')));
        // Cutting at the '#' before decoding keeps an escaped one in the name: "ch%231.xhtml#p2"
        // becomes "ch#1.xhtml". A chapter that leaves the book or is no regular file is skipped,
        // and the rest still count.
        const auto chapter = inside(root, base, target);
        std::error_code error;
        if (chapter && fs::is_regular_file(fs::symlink_status(*chapter, error))) book.chapters_.push_back(*chapter);
    }
    if (book.chapters_.empty()) return std::nullopt;
    return book;
}

}  // namespace media
