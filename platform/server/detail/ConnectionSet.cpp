#include "platform/server/detail/ConnectionSet.h"

#include "platform/server/detail/Connection.h"

#include <vector>

namespace server::detail {

void ConnectionSet::add(const std::shared_ptr<Connection>& connection) {
    connections_[connection.get()] = Entry{connection, Wait::Busy, std::chrono::steady_clock::now()};
    size_ = connections_.size();
}

void ConnectionSet::remove(const Connection* connection) {
    connections_.erase(connection);
    size_ = connections_.size();
}

void ConnectionSet::setWait(const Connection* connection, Wait wait) {
    auto found = connections_.find(connection);
    if (found == connections_.end() || found->second.wait == wait) return;
    found->second.wait = wait;
    found->second.since = std::chrono::steady_clock::now();
}

bool ConnectionSet::closeOneWaiting() {
    const Entry* oldest = nullptr;
    for (const auto& [key, entry] : connections_) {
        if (entry.wait == Wait::Busy || entry.connection.expired()) continue;
        // Idle before Header: a client that has said nothing loses its place first.
        if (!oldest || entry.wait < oldest->wait || (entry.wait == oldest->wait && entry.since < oldest->since))
            oldest = &entry;
    }
    if (!oldest) return false;
    auto connection = oldest->connection.lock();
    // It leaves the set when its last operation ends; until then it no longer counts as waiting.
    setWait(connection.get(), Wait::Busy);
    connection->close();
    return true;
}

void ConnectionSet::closeAll() {
    // Closing may end a connection, which removes itself from the map: walk a copy.
    std::vector<std::shared_ptr<Connection>> open;
    for (const auto& [key, entry] : connections_)
        if (auto connection = entry.connection.lock()) open.push_back(std::move(connection));
    for (const auto& connection : open) connection->close();
}

}  // namespace server::detail
