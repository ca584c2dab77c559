/*
 * Answers requests with a file or a folder's listing page, and stores the file of a multipart POST
 * as its body arrives. For a body, prepareForBodyWithSize resets the state, processBodyData takes
 * the pieces in order, whenBodyTaken waits on the file's writes, and httpResponseForMethod comes
 * last, ending the upload before it answers. Once postHeaderOK is set, later pieces go to the file
 * without being searched.
 */
#include "downloads/MyHTTPConnection.h"

#include "downloads/BrowseableIndex.h"
#include "downloads/UploadFile.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// The file name of a part's Content-Disposition line, as browsers send it: the quoted text after
// "; filename=", of a Windows path only its last name, of a path with "/" only its last part.
std::optional<std::string> uploadedFileName(std::string_view line) {
    constexpr std::string_view kFilename = "; filename=";
    const std::size_t at = line.rfind(kFilename);
    // Without "; filename=" the whole line is searched, so the first quoted text is taken:
    // name="file" gives file.
    std::string_view text = at == std::string_view::npos ? line : line.substr(at + kFilename.size());
    const std::size_t open = text.find('"');
    if (open == std::string_view::npos) return std::nullopt;
    text.remove_prefix(open + 1);
    text = text.substr(0, text.find('"'));
    if (const std::size_t slash = text.rfind('\\'); slash != std::string_view::npos) text.remove_prefix(slash + 1);
    if (const std::size_t slash = text.rfind('/'); slash != std::string_view::npos) text.remove_prefix(slash + 1);
    // An empty name, "." or ".." would mean the folder itself or its parent, not a file in it.
    if (text.empty() || text == "." || text == "..") return std::nullopt;
    return std::string(text);
}

}  // namespace

MyHTTPConnection::~MyHTTPConnection() = default;

bool MyHTTPConnection::isBrowseable(const fs::path& path) const {
    (void)path;
    return true;
}

std::string MyHTTPConnection::createBrowseableIndex(const fs::path& path) const {
    return BrowseableIndex::page(path, serverName());
}

bool MyHTTPConnection::supportsMethod(std::string_view method, std::string_view path) {
    if (method == "POST") return true;
    return HTTPConnection::supportsMethod(method, path);
}

void MyHTTPConnection::prepareForBodyWithSize(std::uint64_t length) {
    dataStartIndex = 0;
    multipartData.emplace();
    postHeaderOK = false;
    bodyAnnounced_ = true;
    bodyLength_ = length;
    bodyReceived_ = 0;
}

std::optional<server::Response> MyHTTPConnection::httpResponseForMethod(std::string_view method,
                                                                        std::string_view path) {
    (void)method;
    if (bodyAnnounced_) {
        // Read before endUpload, which drops multipartData. With fewer than two lines there is no
        // response; otherwise the upload is answered like a plain request for its path.
        const bool tooShort = !multipartData || multipartData->lines.size() < 2;
        endUpload();  // the file was trimmed before the answer was asked for
        if (tooShort) return std::nullopt;
    }
    std::error_code error;
    if (auto file = filePathForURI(path); file && fs::is_regular_file(*file, error)) return fileResponse(*file);

    auto requested = server::DocumentRoot::decodedPath(path);
    if (!requested) return std::nullopt;
    const std::string root = documentRoot().path().string();
    // Joined as text because the / operator of fs::path drops the left side when the right one is
    // absolute: root "/d" and "/a" must give "/d/a", not "/a".
    const fs::path folder = *requested == "/" ? fs::path(root) : fs::path(root + *requested);
    if (!documentRoot().contains(folder) || !isBrowseable(folder)) return std::nullopt;
    return dataResponse(createBrowseableIndex(folder));
}

void MyHTTPConnection::processBodyData(std::string_view piece) {
    // Taken before the count grows, otherwise no piece would count as the first.
    const bool first = bodyReceived_ == 0;
    bodyReceived_ += piece.size();
    if (!multipartData) return;
    if (postHeaderOK) {
        if (multipartData->file) multipartData->file->append(piece);
        return;
    }
    // The part's header lines must end within the first piece; past it, the body is dropped.
    if (first) scanHeaderLines(piece);
}

void MyHTTPConnection::scanHeaderLines(std::string_view piece) {
    // In "--B\r\nX: y\r\n\r\ndata" the breaks at 3 and 9 give the lines "--B" and "X: y" and move
    // dataStartIndex to 5 and 11. The break at 11 then ends an empty line, so the file's contents
    // start at 13.
    for (std::size_t i = 0; i + 2 < piece.size(); ++i) {
        if (piece[i] != '\r' || piece[i + 1] != '\n') continue;
        const std::size_t start = static_cast<std::size_t>(dataStartIndex);
        std::string_view line = piece.substr(start, i - start);
        dataStartIndex = static_cast<std::int32_t>(i + 2);
        if (!line.empty()) {
            multipartData->lines.emplace_back(line);
            ++i;
            continue;
        }
        postHeaderOK = true;
        storeFile(piece.substr(static_cast<std::size_t>(dataStartIndex)));
        return;
    }
}

void MyHTTPConnection::storeFile(std::string_view firstContents) {
    if (multipartData->lines.size() < 2) return;
    auto name = uploadedFileName(multipartData->lines[1]);
    if (!name) return;
    // Always the downloads folder's root, whatever folder the screen shows.
    multipartData->file = std::make_shared<UploadFile>(documentRoot().path() / *name, "\r\n" + multipartData->lines[0]);
    multipartData->file->append(firstContents);
}

void MyHTTPConnection::whenBodyTaken(std::function<void()> go) {
    // The conditional yields a copy of the pointer, so the file outlives this call even if
    // multipartData is reset meanwhile.
    const auto& file = multipartData ? multipartData->file : nullptr;
    if (!file) return go();
    if (bodyReceived_ >= bodyLength_) return file->finish(std::move(go));
    file->whenWritable(std::move(go));
}

void MyHTTPConnection::endUpload() {
    multipartData.reset();  // closes the stored file
    postHeaderOK = false;
    dataStartIndex = 0;
    // Cleared so that a following request without a body isn't taken for an upload.
    bodyAnnounced_ = false;
}
