#pragma once

#include "platform/server/HTTPConnection.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UploadFile;

// The sharing server's connection: the listing page of a folder of the downloads folder, its files, and
// multipart uploads into the downloads folder's root.
class MyHTTPConnection : public server::HTTPConnection {
public:
    using HTTPConnection::HTTPConnection;
    ~MyHTTPConnection() override;

    bool isBrowseable(const std::filesystem::path& path) const;
    std::string createBrowseableIndex(const std::filesystem::path& path) const;

    bool supportsMethod(std::string_view method, std::string_view path) override;
    void prepareForBodyWithSize(std::uint64_t length) override;
    std::optional<server::Response> httpResponseForMethod(std::string_view method, std::string_view path) override;
    void processBodyData(std::string_view piece) override;
    // Holds the connection back while the stored file's writes are behind, and answers only once the
    // file is written whole and trimmed.
    void whenBodyTaken(std::function<void()> go) override;

private:
    // The body's lines up to the blank line, each without its CR LF, in order; then the stored file.
    struct PartList {
        std::vector<std::string> lines;
        std::shared_ptr<UploadFile> file;
    };

    void scanHeaderLines(std::string_view piece);
    void storeFile(std::string_view firstContents);
    void endUpload();

    std::int32_t dataStartIndex = 0;
    std::optional<PartList> multipartData;
    bool postHeaderOK = false;

    bool bodyAnnounced_ = false;
    std::uint64_t bodyLength_ = 0;
    std::uint64_t bodyReceived_ = 0;
};
