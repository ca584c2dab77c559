/*
 * Builds the answers handlers return. The in-memory kinds all end in make(), which sets status,
 * body and Content-Type; file() instead attaches a source to be read while sending, and never()
 * only sets how the answer is delivered. Headers are kept as a list in the order added.
 */
#include "platform/server/Response.h"

#include "platform/core/Html.h"
#include "platform/server/FileSource.h"
#include "platform/server/HttpText.h"

namespace server {

Response Response::make(unsigned status, std::string_view contentType, std::string body) {
    Response response;
    response.status = status;
    response.body = std::move(body);
    response.headers.emplace_back("Content-Type", std::string(contentType));
    return response;
}

Response Response::html(unsigned status, std::string body) {
    return make(status, "text/html; charset=utf-8", std::move(body));
}

Response Response::text(unsigned status, std::string body) {
    return make(status, "text/plain; charset=utf-8", std::move(body));
}

Response Response::json(unsigned status, std::string body) { return make(status, "application/json", std::move(body)); }

Response Response::error(unsigned status, std::string_view message) {
    // The message is escaped once here because it goes into the markup twice, as title and as
    // heading; 404 with "Not Found" shows "404 Not Found" in both.
    std::string title = std::to_string(status) + " " + core::escapeHtml(message);
    return html(status, "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
                            "</title></head>\n<body><h1>" + title + "</h1></body></html>\n");
}

Response Response::never() {
    Response response;
    response.delivery = Delivery::Never;
    return response;
}

Response Response::file(const std::filesystem::path& path) {
    auto source = FileSource::open(path);
    if (!source) return error(404, "Not Found");
    // The status stays at its default of 200 and no Content-Type is set, so a caller that wants
    // one adds it, as HTTPConnection::fileResponse() does.
    Response response;
    response.source = std::move(source);
    return response;
}

Response& Response::withHeader(std::string name, std::string value) {
    // Appends without replacing: if the name is already there, header() goes on returning the
    // earlier value.
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

std::optional<std::string_view> Response::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (HttpText::equalsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

}  // namespace server
