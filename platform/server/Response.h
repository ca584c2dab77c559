#pragma once

#include "platform/server/Forward.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// What a handler answers: status, header lines and a body, either in memory or read as it is sent
// (a file, with byte ranges). Besides the message it can ask the connection to hold the answer
// back, or to play a broken or slow peer, which is how the tests' servers misbehave.
//
// The framing lines (Content-Length, Transfer-Encoding, Connection) and Date are the server's own:
// the same names among `headers` are dropped, as is any header holding a line break.
struct Response {
    enum class Delivery {
        Now,
        AfterDelay,  // after `delay`, at most limits::kLongestDelay
        Never,       // no answer: the connection stays open and silent until the client leaves or the server stops
        HangUp,      // the connection is closed without an answer
    };
    enum class AfterCut { Close, StaySilent };
    struct Drip {
        std::size_t pieceBytes = 1;
        std::chrono::milliseconds pause{0};  // before each piece
    };
    struct Cut {
        std::uint64_t afterBytes = 0;  // of the body
        AfterCut then = AfterCut::Close;
    };

    unsigned status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::shared_ptr<BodySource> source;  // when set, the body is read from here and `body` is unused
    Delivery delivery = Delivery::Now;
    std::chrono::milliseconds delay{0};  // with AfterDelay
    std::shared_ptr<Gate> gate;          // when set, nothing of the above happens before it is open

    // Playing a broken or slow peer.
    std::optional<Drip> drip;        // the body in pieces, with pauses
    std::optional<Cut> cut;          // the body stops short of its announced length
    std::string extraHeaderLines;    // sent as they stand after the other header lines, each ending in "\r\n"
    std::optional<std::string> raw;  // sent as it stands in place of an answer; then the connection closes

    static Response make(unsigned status, std::string_view contentType, std::string body);
    static Response html(unsigned status, std::string body);
    static Response text(unsigned status, std::string body);
    static Response json(unsigned status, std::string body);
    static Response error(unsigned status, std::string_view message);  // a small HTML page
    static Response never();
    // The file's content (200, or 206 and 416 for a "Range" header); a 404 page when no regular file
    // can be read there. The type is the caller's to add.
    static Response file(const std::filesystem::path& path);

    Response& withHeader(std::string name, std::string value);
    std::optional<std::string_view> header(std::string_view name) const;
};

}  // namespace server
