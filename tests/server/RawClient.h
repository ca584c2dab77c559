#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace servertest {

inline constexpr std::chrono::seconds kBound{10};  // generous: the sanitizer build is slow

// Header names compare without regard to case.
struct Caseless {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct Reply {
    int status = 0;
    std::map<std::string, std::string, Caseless> headers;
    std::string body;

    bool has(const std::string& name) const { return headers.count(name) > 0; }
    std::string header(const std::string& name) const {
        auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// The status of an answer; 0 when none came.
inline int statusOf(const std::optional<Reply>& reply) { return reply ? reply->status : 0; }

// One HTTP connection to 127.0.0.1 on a plain blocking socket, with its own small answer reader, so
// that it shares nothing with the server under test and can send anything at all. Every wait is bounded.
class RawClient {
public:
    explicit RawClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }

    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }
    void shutdownWrite() { ::shutdown(fd_, SHUT_WR); }

    // The next answer's status line and header lines; nothing when none came whole within the bound.
    std::optional<Reply> receiveHead() {
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return std::nullopt;
        const std::string head = buffer_.substr(0, end + 2);
        buffer_.erase(0, end + 4);
        Reply reply;
        if (std::sscanf(head.c_str(), "HTTP/1.%*d %d", &reply.status) != 1) return std::nullopt;
        for (std::size_t line = head.find("\r\n") + 2; line < head.size();) {
            const std::size_t next = head.find("\r\n", line);
            const std::string text = head.substr(line, next - line);
            const std::size_t colon = text.find(':');
            if (colon != std::string::npos)
                reply.headers.emplace(text.substr(0, colon), text.substr(text.find_first_not_of(' ', colon + 1)));
            line = next + 2;
        }
        return reply;
    }

    // The next answer whole. `head`: it answers a HEAD request, so no body follows.
    std::optional<Reply> receive(bool head = false) {
        auto reply = receiveHead();
        if (!reply) return std::nullopt;
        if (head || reply->status < 200 || reply->status == 204 || reply->status == 304) return reply;
        if (reply->has("Content-Length")) {
            if (!take(std::strtoull(reply->header("Content-Length").c_str(), nullptr, 10), &reply->body))
                return std::nullopt;
        } else if (reply->header("Transfer-Encoding") == "chunked") {
            for (;;) {
                std::size_t end;
                while ((end = buffer_.find("\r\n")) == std::string::npos)
                    if (!fill()) return std::nullopt;
                const std::uint64_t size = std::strtoull(buffer_.c_str(), nullptr, 16);
                buffer_.erase(0, end + 2);
                if (!take(size, size ? &reply->body : nullptr) || !take(2, nullptr)) return std::nullopt;
                if (size == 0) break;
            }
        } else {
            while (fill()) {
            }
            if (!closed_) return std::nullopt;
            reply->body = std::move(buffer_);
            buffer_.clear();
        }
        return reply;
    }

    std::optional<Reply> request(const std::string& method, const std::string& target, const std::string& headers = "") {
        send(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
        return receive(method == "HEAD");
    }

    // Reads `count` bytes, keeping them in `into` unless it is null; false when they did not come.
    bool take(std::uint64_t count, std::string* into) {
        while (count > 0) {
            if (buffer_.empty() && !fill()) return false;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer_.size()));
            if (into) into->append(buffer_, 0, n);
            buffer_.erase(0, n);
            count -= n;
        }
        return true;
    }

    // True when the server closes the connection within the bound; what came before is kept in received().
    bool closedByServer() {
        while (fill()) {
        }
        return closed_;
    }
    // Bytes received and not yet read as an answer.
    const std::string& received() const { return buffer_; }
    // Whether bytes wait to be read, without waiting for any.
    bool hasPendingBytes() { return !buffer_.empty() || wait(std::chrono::milliseconds(0)); }

private:
    bool wait(std::chrono::milliseconds bound) {
        pollfd entry{fd_, POLLIN, 0};
        return ::poll(&entry, 1, static_cast<int>(bound.count())) == 1;
    }

    // Appends what arrives within the bound; false at the close, on an error or when nothing came.
    bool fill() {
        if (closed_ || !wait(kBound)) return false;
        char chunk[65536];
        ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) {
            closed_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    int fd_;
    bool connected_ = false;
    bool closed_ = false;
    std::string buffer_;
};

}  // namespace servertest
