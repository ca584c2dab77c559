/*
 * Chooses one of two advertising identifiers by a weighted random draw and starts the advertising
 * SDK with it. The request's outcome leads to configurationArrived, which weighs the draw by the
 * downloaded property list, or to configurationFailed, which uses the fixed fallback weighting;
 * both end in start. The draw functions are static and take the random number as an argument, so
 * the same input gives the same identifier.
 */
#include "app/AdConfiguration.h"

#include "shell/Flags.h"
#include "shell/Settings.h"
#include "platform/core/PropertyList.h"
#include "platform/net/HttpRequest.h"
#include "platform/sdk/AdNetwork.h"

#include <cstdint>
#include <mutex>
#include <random>

namespace {

constexpr std::uint32_t kLastFirstFallbackDraw = 50;  // 51 of the 101 draws take the first identifier

std::uint32_t draw(std::uint32_t random) {
    return random % AdConfiguration::kDrawRange;
}

}  // namespace

AdConfiguration::AdConfiguration(const Settings& settings, RandomSource random, core::TimeInterval timeOutSeconds)
    : url_(settings.configBaseURL + kPath),
      fallback_(settings.fallbackAdAppIDs),
      random_(std::move(random)),
      timeOutSeconds_(timeOutSeconds) {}

std::shared_ptr<net::HttpRequest> AdConfiguration::sendRequest(std::weak_ptr<net::HttpRequestDelegate> delegate) const {
    auto request = net::HttpRequest::create(url_);
    request->setTimeOutSeconds(timeOutSeconds_);
    request->setDelegate(std::move(delegate));
    request->startAsynchronous();
    return request;
}

std::string AdConfiguration::configurationArrived(const std::vector<std::uint8_t>& body) {
    return start(identifierFor(body, random_(), fallback_));
}

std::string AdConfiguration::configurationFailed() {
    return start(fallbackIdentifierFor(random_(), fallback_));
}

std::string AdConfiguration::start(std::string identifier) {
    sdk::AdNetwork::start(identifier);
    adsStarted = 1;
    return identifier;
}

std::string AdConfiguration::identifierFor(const std::vector<std::uint8_t>& body, std::uint32_t random,
                                           const AppIDs& fallback) {
    const auto config = core::PropertyList::decode(body);
    // The null test comes first, because a failed decode leaves nothing to ask for its type.
    if (!config || !config->isDictionary()) return fallbackIdentifierFor(random, fallback);
    const core::Value& a = (*config)["OrvanAppsMobClixID"];
    const core::Value& b = (*config)["KestruneId"];
    const core::Value& percent = (*config)["myInt"];
    if (!a.isText() || !b.isText() || !(percent.isNumber() || percent.isText()))
        return fallbackIdentifierFor(random, fallback);
    // Signed comparison: a negative threshold always gives B.
    const std::int64_t r = draw(random);
    // With r from 0 to 100, a threshold of 30 gives A for 31 of the 101 draws, 0 still gives A for
    // one of them, and 100 or more gives A for all.
    return r <= percent.intValue() ? a.text() : b.text();
}

std::string AdConfiguration::fallbackIdentifierFor(std::uint32_t random, const AppIDs& fallback) {
    return draw(random) <= kLastFirstFallbackDraw ? fallback[0] : fallback[1];
}

AdConfiguration::RandomSource AdConfiguration::systemRandom() {
    return [] {
        static std::mutex mutex;
        static std::mt19937 generator{std::random_device{}()};
        // Every copy of this lambda shares the one static generator, and each call changes its
        // state, so calls from different threads must take turns.
        std::lock_guard lock(mutex);
        return std::uint32_t(generator());
    };
}
