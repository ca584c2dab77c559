#include "platform/server/detail/ConnectionSet.h"

#include "platform/server/detail/Connection.h"

#include <vector>

namespace server::detail {

void ConnectionSet::add(const std::shared_ptr<Connection>& connection) {
    connections_[connection.get()] = connection;
    size_ = connections_.size();
}

void ConnectionSet::remove(const Connection* connection) {
    connections_.erase(connection);
    size_ = connections_.size();
}

void ConnectionSet::closeAll() {
    // Closing may end a connection, which removes itself from the map: walk a copy.
    std::vector<std::shared_ptr<Connection>> open;
    for (const auto& [key, weak] : connections_)
        if (auto connection = weak.lock()) open.push_back(std::move(connection));
    for (const auto& connection : open) connection->close();
}

}  // namespace server::detail
