/*
 * Turns what a handler returned into an answer ready to be written to a socket. A missing
 * response, or an empty one where the rules say so, first becomes a 404; a byte range is then
 * applied to the source; last, the head is written to match the body that remains. That order
 * matters, since the range step may change the status, the headers and the body together.
 * Responses that need no head leave early, with only the keep-alive decision made.
 */
#include "platform/server/detail/Answer.h"

#include "platform/server/BodySource.h"
#include "platform/server/ByteRange.h"
#include "platform/server/HttpText.h"
#include "platform/server/detail/StringSource.h"

#include <boost/beast/http/status.hpp>

#include <array>

namespace server::detail {

namespace {

// Raw bytes count here too: they bring whatever head they need, so none is built for them.
bool isSilent(const Response& response) {
    return response.raw || response.delivery == Response::Delivery::Never ||
           response.delivery == Response::Delivery::HangUp;
}

// A source of unknown length is not taken as empty: its missing length never equals 0.
bool isEmpty(const Response& response) {
    if (response.source) return response.source->length() == std::uint64_t{0};
    return response.body.empty();
}

// The server writes these itself, so a handler's own copy is dropped and cannot contradict the
// real framing.
bool isServersOwn(std::string_view name) {
    constexpr std::array<std::string_view, 5> kOwn{"Content-Length", "Transfer-Encoding", "Connection", "Date",
                                                   "Keep-Alive"};
    for (std::string_view own : kOwn)
        if (HttpText::equalsIgnoringCase(name, own)) return true;
    return false;
}

// A CR or LF inside a header would end its line early and let the rest pass for another header.
bool isOneLine(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

bool allowsBody(unsigned status) { return status >= 200 && status != 204 && status != 304; }

// A file answers a "Range" header: 206 with the part, or 416 when no byte of it exists.
void applyRange(Response& response, const Request& request) {
    if (response.status != 200 || !response.source || !response.source->servesRanges()) return;
    if (request.method != "GET" && request.method != "HEAD") return;
    const std::uint64_t length = response.source->length().value_or(0);
    response.headers.emplace_back("Accept-Ranges", "bytes");
    // An unknown length counts as 0 here.
    const ByteRange range = ByteRange::parse(request.header("Range"), length);
    if (range.kind == ByteRange::Kind::Whole) return;
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        // The refusal is copied over field by field, so the response keeps its delivery settings.
        // Dropping the source makes the short error text the body.
        Response refusal = Response::error(416, "Range Not Satisfiable");
        refusal.headers.emplace_back("Content-Range", range.contentRange(length));
        response.status = refusal.status;
        response.headers = std::move(refusal.headers);
        response.body = std::move(refusal.body);
        response.source.reset();
        return;
    }
    response.source->select(range.first, range.last);
    response.status = 206;
    response.headers.emplace_back("Content-Range", range.contentRange(length));
}

// 404 gives "HTTP/1.1 404 Not Found"; a code Beast does not know, such as 299, gives "HTTP/1.1 299
// Unknown".
std::string statusLine(unsigned status) {
    const auto beastReason = boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
    std::string_view reason(beastReason.data(), beastReason.size());
    if (reason.starts_with('<')) reason = "Unknown";  // Beast's "<unknown-status>"
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
}

}  // namespace

Answer Answer::make(std::optional<Response> given, const Request& request, bool keepAlive, const Rules& rules) {
    Answer answer;
    if (!given || (rules.emptyAnswers == Handler::EmptyAnswers::NotFound && !isSilent(*given) && isEmpty(*given)))
        given = Response::error(404, "Not Found");
    answer.response = std::move(*given);
    Response& response = answer.response;
    // After raw bytes or a cut body the client cannot tell where a next answer would start, so the
    // connection is not reused.
    answer.keepAlive = keepAlive && !response.raw && !response.cut;
    if (isSilent(response)) return answer;

    applyRange(response, request);
    std::shared_ptr<BodySource> body = response.source;
    if (!body) body = std::make_shared<StringSource>(std::move(response.body));
    const bool withBody = allowsBody(response.status);
    answer.length = body->length();

    std::string& head = answer.head;
    head = statusLine(response.status);
    head += "Date: " + std::string(rules.date) + "\r\n";
    if (!rules.serverName.empty()) head += "Server: " + std::string(rules.serverName) + "\r\n";
    for (const auto& [name, value] : response.headers)
        if (!isServersOwn(name) && isOneLine(name) && isOneLine(value)) head += name + ": " + value + "\r\n";
    // A known length is announced even for HEAD, which gets the same head as GET; 204 and 304 get
    // no framing line.
    if (withBody && answer.length) {
        head += "Content-Length: " + std::to_string(*answer.length) + "\r\n";
    } else if (withBody && request.version >= 11) {
        head += "Transfer-Encoding: chunked\r\n";
        answer.chunked = true;
    } else if (withBody) {
        answer.keepAlive = false;  // an HTTP/1.0 client reads an unknown length up to the close
    }
    if (!answer.keepAlive)
        head += "Connection: close\r\n";
    else if (request.version < 11)
        head += "Connection: keep-alive\r\n";
    head += response.extraHeaderLines;
    head += "\r\n";

    if (withBody && request.method != "HEAD") answer.body = std::move(body);
    return answer;
}

}  // namespace server::detail
