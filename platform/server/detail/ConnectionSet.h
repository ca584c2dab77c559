#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <unordered_map>

namespace server::detail {

class Connection;

// The open connections of one server, so that stopping can close them all. Used on the server's
// thread only, except size().
class ConnectionSet {
public:
    void add(const std::shared_ptr<Connection>& connection);
    void remove(const Connection* connection);
    void closeAll();
    std::size_t size() const { return size_.load(); }

private:
    std::unordered_map<const Connection*, std::weak_ptr<Connection>> connections_;
    std::atomic<std::size_t> size_{0};
};

}  // namespace server::detail
