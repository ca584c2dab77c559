/*
 * Reads the system's interface list, keeps the IPv4 entries as dotted text and posts them; when
 * the list cannot be read, an empty table is posted instead.
 */
#include "downloads/localhostAddresses.h"

#include "platform/core/NotificationCenter.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <thread>

void localhostAddresses::list() {
    core::Dictionary addresses;
    ifaddrs* entries = nullptr;
    if (::getifaddrs(&entries) == 0) {
        addresses = table(entries);
        ::freeifaddrs(entries);
    }
    core::NotificationCenter::defaultCenter().post(std::string(kNotification), nullptr, core::Value(std::move(addresses)));
}

void localhostAddresses::listInBackground() { std::thread(list).detach(); }

core::Dictionary localhostAddresses::table(const ifaddrs* addresses) {
    core::Dictionary result;
    for (const ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that is tested before the family
        // is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name) continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        // s_addr is in network order, so its bytes in memory already read left to right.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&address->sin_addr.s_addr);
        char text[16];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
        result.set(entry->ifa_name, core::Value(std::string(text)));
    }
    return result;
}
