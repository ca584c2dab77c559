#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace server {

// Publishes a service by DNS-SD in the domain "local." through the Avahi daemon, on a thread of its own:
// reaching the daemon can take long (a bus that never answers) and must never hold the caller. Without a
// daemon nothing is published and nothing fails. Withdrawn when the object goes; the thread ends on its own.
class ServiceAnnouncer {
public:
    // `type` such as "_http._tcp." (the final "." may be left off); an empty `name` publishes under the
    // machine's own host name.
    ServiceAnnouncer(std::string type, std::string name, std::uint16_t port);
    ~ServiceAnnouncer();
    ServiceAnnouncer(const ServiceAnnouncer&) = delete;
    ServiceAnnouncer& operator=(const ServiceAnnouncer&) = delete;

    // Whether the daemon has confirmed the publication. Any thread.
    bool isPublished() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace server
