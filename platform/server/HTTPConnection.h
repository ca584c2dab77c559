#pragma once

#include "platform/server/DocumentRoot.h"
#include "platform/server/Handler.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// What a connection of an HTTPServer can reach of its server.
struct HTTPConfig {
    DocumentRoot documentRoot;
    std::string name;  // the configured one, empty by default
};

// The base of the connection class an HTTPServer makes, one per accepted socket, serving that socket's
// requests in turn. A subclass answers the hooks below; every call comes on the server's thread.
// No answer, or one with an empty body, is sent as 404.
class HTTPConnection : public Handler {
public:
    explicit HTTPConnection(std::shared_ptr<const HTTPConfig> config) : config_(std::move(config)) {}

    // The method-support hook: GET and HEAD unless a subclass says more (the Handler's own).
    // The body-announcement hook, before the first piece of a body of `length` bytes.
    virtual void prepareForBodyWithSize(std::uint64_t length) { (void)length; }
    // The body-piece hook: the body in order, in pieces of at most limits::kBodyPieceBytes.
    virtual void processBodyData(std::string_view piece) { (void)piece; }
    // The response hook, once the request and its body have been read; `path` as sent (percent
    // escapes and any query left as they are). By default the file the path names.
    virtual std::optional<Response> httpResponseForMethod(std::string_view method, std::string_view path);

    const DocumentRoot& documentRoot() const { return config_->documentRoot; }
    const std::string& serverName() const { return config_->name; }
    // The server's mapping of a request path onto a file below the document root; nothing outside it.
    std::optional<std::filesystem::path> filePathForURI(std::string_view path) const {
        return config_->documentRoot.filePathFor(path);
    }
    // Answers: a file read in blocks (with byte ranges) typed by its extension, or bytes in memory.
    static Response fileResponse(const std::filesystem::path& path);
    static Response dataResponse(std::string bytes, std::string_view contentType = "text/html; charset=utf-8");

    // As a Handler; a subclass answers the hooks above instead.
    std::uint64_t bodyLimit() const final;
    void prepareForBody(const Request& request) final { prepareForBodyWithSize(request.bodyLength); }
    void processBodyPiece(std::string_view piece) final { processBodyData(piece); }
    std::optional<Response> respond(const Request& request) final {
        return httpResponseForMethod(request.method, request.target);
    }
    EmptyAnswers emptyAnswers() const final { return EmptyAnswers::NotFound; }

private:
    std::shared_ptr<const HTTPConfig> config_;
};

}  // namespace server
