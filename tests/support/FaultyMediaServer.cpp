/*
 * Serves a generated file whose bytes follow from version and offset alone, so a test can work out
 * any byte it should receive. The test sets atomic faults on the owner; the handler reads them for
 * each request and turns them into a body, headers and a cut. PatternBody makes the bytes as the
 * server asks for them, and byteAt() is shared with content(), so both sides agree. The last
 * request's range headers go back to the test through State, under its mutex.
 */
#include "tests/support/FaultyMediaServer.h"

#include "platform/server/BodySource.h"
#include "platform/server/Handler.h"

#include <algorithm>
#include <memory>
#include <mutex>

// Strings cannot be atomic like the faults and the request count, so the handler and the test
// share these under a lock.
struct FaultyMediaServer::State {
    std::mutex mutex;
    std::string lastRange;
    std::string lastIfRange;
};

namespace {

using server::Response;

std::string etagOf(int version) { return "\"v" + std::to_string(version) + "\""; }
// Version 1 has a date of its own and all others share the second, so going from 2 to 3 changes
// only the ETag.
std::string lastModifiedOf(int version) {
    return version == 1 ? "Sat, 01 Aug 2026 10:00:00 GMT" : "Sun, 02 Aug 2026 10:00:00 GMT";
}

// Hands out the bytes from next_ up to, not including, end_; until select() is called that is the
// whole file.
class PatternBody final : public server::BodySource {
public:
    PatternBody(int version, bool sized, bool ranges) : version_(version), sized_(sized), ranges_(ranges) {}
    std::optional<std::uint64_t> length() const override {
        return sized_ ? std::optional<std::uint64_t>(end_ - first_) : std::nullopt;
    }
    bool servesRanges() const override { return ranges_; }
    void select(std::uint64_t first, std::uint64_t last) override {
        first_ = next_ = first;
        // `last` is inclusive while end_ is not: select(100, 199) sets end_ to 200, and length()
        // gives 100.
        end_ = last + 1;
    }
    std::optional<std::size_t> read(std::span<char> into) override {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), end_ - next_));
        for (std::size_t i = 0; i < count; ++i) into[i] = FaultyMediaServer::byteAt(version_, next_ + i);
        next_ += count;
        return count;
    }

private:
    int version_;
    bool sized_;
    bool ranges_;
    std::uint64_t first_ = 0;
    std::uint64_t next_ = 0;
    std::uint64_t end_ = FaultyMediaServer::kLength;
};

class Handler final : public server::Handler {
public:
    Handler(FaultyMediaServer& owner, FaultyMediaServer::State& state, std::atomic<int>& requests)
        : owner_(owner), state_(state), requests_(requests) {}

    std::optional<Response> respond(const server::Request& request) override {
        // Counted before the path is looked at, so requests answered with 404 count too.
        ++requests_;
        // Read once, so that the bytes, the ETag and the date of one answer belong together even
        // if the test changes the version meanwhile.
        const int version = owner_.version;
        const std::string range(request.header("Range").value_or(""));
        const std::string ifRange(request.header("If-Range").value_or(""));
        {
            std::lock_guard lock(state_.mutex);
            state_.lastRange = range;
            state_.lastIfRange = ifRange;
        }
        if (request.target != "/file.bin") return Response::error(404, "No such file");
        // A validator that no longer matches gets the whole file, as If-Range asks.
        const bool unsized = owner_.unsized || owner_.announcedLength >= 0;
        // A range without If-Range stands by itself; with one, either validator of the current
        // version will do. After a change to version 2, an If-Range of "v1" in quotes gets the
        // whole file.
        const bool rangeHonoured = !owner_.ignoreRanges && !unsized &&
                                   (ifRange.empty() || ifRange == etagOf(version) || ifRange == lastModifiedOf(version));
        Response response;
        response.source = std::make_shared<PatternBody>(version, !unsized, rangeHonoured);
        if (const std::int64_t announced = owner_.announcedLength; announced >= 0)
            response.extraHeaderLines = "Content-Length: " + std::to_string(announced) + "\r\n";
        response.headers.emplace_back("Content-Type", "application/octet-stream");
        response.headers.emplace_back("ETag", etagOf(version));
        response.headers.emplace_back("Last-Modified", lastModifiedOf(version));
        std::uint64_t first = 0;
        // stoull stops at the dash, so "bytes=1000-1999" gives 1000. Without an honoured range the
        // body starts at 0.
        if (rangeHonoured && range.starts_with("bytes=")) first = std::stoull(range.substr(6));
        // The faults are offsets in the file, but a cut counts from the start of the body: cutAt
        // 5000 with a range from 2000 cuts after 3000 bytes. A fault before the range's start does
        // not apply, so a download resumed past it can finish. The stall is considered only when
        // no cut applies.
        const std::int64_t cut = owner_.cutAt, stall = owner_.stallAt;
        if (cut >= 0 && std::uint64_t(cut) >= first)
            response.cut = Response::Cut{std::uint64_t(cut) - first, Response::AfterCut::Close};
        else if (stall >= 0 && std::uint64_t(stall) >= first)
            response.cut = Response::Cut{std::uint64_t(stall) - first, Response::AfterCut::StaySilent};
        return response;
    }

private:
    FaultyMediaServer& owner_;
    FaultyMediaServer::State& state_;
    std::atomic<int>& requests_;
};

}  // namespace

// The handlers use state_ and requests_, which are declared before server_ and so exist before it
// does.
FaultyMediaServer::FaultyMediaServer()
    : state_(new State), server_([this] { return std::make_shared<Handler>(*this, *state_, requests_); }) {
    server_.start();
}

FaultyMediaServer::~FaultyMediaServer() {
    // The server stops first, because its handlers still lock and write the state that is deleted
    // next.
    server_.stop();
    delete state_;
}

std::string FaultyMediaServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + std::string(path);
}

char FaultyMediaServer::byteAt(int version, std::uint64_t offset) {
    // Differs from byte to byte and from version to version, so that a misplaced or stale byte shows.
    const std::uint64_t x = (offset + 1) * 2654435761u + std::uint64_t(version) * 40503u;
    return static_cast<char>((x >> 13) ^ (x >> 5));
}

std::string FaultyMediaServer::content() const {
    std::string bytes(kLength, '\0');
    for (std::uint64_t i = 0; i < kLength; ++i) bytes[i] = byteAt(version, i);
    return bytes;
}

std::string FaultyMediaServer::lastRange() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastRange;
}

std::string FaultyMediaServer::lastIfRange() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastIfRange;
}
