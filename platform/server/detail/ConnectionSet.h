#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <unordered_map>

namespace server::detail {

class Connection;

// The open connections of one server, so that stopping can close them all, and so that a full server
// can make room: idle and slow clients must not lock out a new one. Used on the server's thread only,
// except size().
class ConnectionSet {
public:
    // What a connection waits for: a request that has not begun (Idle), the rest of a request's header
    // (Header), or anything else: its handler's work, a body, a client taking an answer (Busy).
    enum class Wait { Idle, Header, Busy };

    void add(const std::shared_ptr<Connection>& connection);
    void remove(const Connection* connection);
    void setWait(const Connection* connection, Wait wait);
    // Closes the connection that has waited longest for a request, else the one that has taken longest
    // over its header; false when every connection is busy.
    bool closeOneWaiting();
    void closeAll();
    std::size_t size() const { return size_.load(); }

private:
    struct Entry {
        std::weak_ptr<Connection> connection;
        Wait wait = Wait::Busy;
        std::chrono::steady_clock::time_point since;
    };
    std::unordered_map<const Connection*, Entry> connections_;
    std::atomic<std::size_t> size_{0};
};

}  // namespace server::detail
