#pragma once

#include "platform/server/Forward.h"

#include <cstdint>
#include <string>

namespace catalogue_server {

struct ConfigSwitch;
using Response = server::Response;

// The remote advertising configuration "/KestruneData.plist": two advertising identifiers
// (upper-case GUIDs made from the seed) and the percentage "myInt", in whatever shape the switch asks.
class AdvertisingConfig {
public:
    static constexpr std::int64_t kNormalPercentage = 50;

    explicit AdvertisingConfig(std::uint64_t seed);

    const std::string& mobClixId() const { return mobClixId_; }  // "OrvanAppsMobClixID"
    const std::string& kestruneId() const { return kestruneId_; }  // "KestruneId"

    Response respond(const ConfigSwitch& configSwitch) const;

private:
    std::string mobClixId_;
    std::string kestruneId_;
};

}  // namespace catalogue_server
