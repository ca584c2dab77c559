#pragma once

#include "platform/core/Clock.h"
#include "platform/net/Forward.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Settings;

// The remote advertising configuration: the request for "/KestruneData.plist" on the configuration server
// and, on its outcome, the draw of the advertising application identifier and the start of the advertising
// SDK. The application delegate sends the request as its delegate and hands each callback on here.
class AdConfiguration {
public:
    // 32 uniformly random bits per call.
    using RandomSource = std::function<std::uint32_t()>;
    using AppIDs = std::array<std::string, 2>;

    static constexpr const char* kPath = "/KestruneData.plist";
    // For the silence and for the whole answer alike; after them the failure callback runs.
    static constexpr core::TimeInterval kTimeOutSeconds = 15;
    static constexpr std::uint32_t kDrawRange = 101;  // draws 0 to 100

    // Takes the configuration server and the fallback identifiers from the settings.
    explicit AdConfiguration(const Settings& settings, RandomSource random = systemRandom(),
                             core::TimeInterval timeOutSeconds = kTimeOutSeconds);

    // Starts the request; the delegate is told the outcome on the main thread. Nothing waits for it.
    std::shared_ptr<net::HttpRequest> sendRequest(std::weak_ptr<net::HttpRequestDelegate> delegate) const;

    // The completion callback: draws from the answer's body (its HTTP status does not matter), starts the
    // advertising SDK with the identifier, sets adsStarted. Returns the identifier.
    std::string configurationArrived(const std::vector<std::uint8_t>& body);
    // The failure callback: the same with a draw by the fallback rule.
    std::string configurationFailed();

    // The draw alone, with r = random % 101 taken as unsigned. A usable configuration is a property-list
    // dictionary with texts under "OrvanAppsMobClixID" (A) and "KestruneId" (B) and a number or a text
    // under "myInt" (p, its intValue): A when r <= p, else B. Anything else falls back with the same r.
    static std::string identifierFor(const std::vector<std::uint8_t>& body, std::uint32_t random,
                                     const AppIDs& fallback);
    // The first fallback identifier when r <= 50, the second otherwise.
    static std::string fallbackIdentifierFor(std::uint32_t random, const AppIDs& fallback);

    // Random bits from a generator seeded once from the system's entropy source.
    static RandomSource systemRandom();

private:
    std::string start(std::string identifier);

    std::string url_;
    AppIDs fallback_;
    RandomSource random_;
    core::TimeInterval timeOutSeconds_;
};
