#pragma once

#include "platform/core/Value.h"

#include <string_view>

struct ifaddrs;

// The device's IPv4 addresses by interface name ("en0" -> "192.168.1.20"), found on a thread of its own
// and posted as the notification "LocalhostAdressesResolved", whose user info is the table (a
// core::Value holding a dictionary, in the order the system lists the interfaces).
class localhostAddresses {
public:
    static constexpr std::string_view kNotification = "LocalhostAdressesResolved";

    // Builds the table and posts it, on the calling thread.
    static void list();
    // list() on a new thread of its own.
    static void listInBackground();
    // The table of a list of interface addresses; a later entry of a name replaces the earlier value.
    static core::Dictionary table(const ifaddrs* addresses);
};
