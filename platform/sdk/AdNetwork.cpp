/*
 * Keeps two process-wide strings behind static functions: the identifier of the first start and
 * the ad server's address. Each lives in a function-local static made on first use, so callers
 * depend on no initialisation order.
 */
#include "platform/sdk/AdNetwork.h"

namespace sdk {
namespace {

std::optional<std::string>& startedWith() {
    static std::optional<std::string> identifier;
    return identifier;
}

std::string& adServer() {
    static std::string address;
    return address;
}

}  // namespace

void AdNetwork::setServerAddress(std::string address) { adServer() = std::move(address); }

const std::string& AdNetwork::serverAddress() { return adServer(); }

void AdNetwork::start(const std::string& applicationID) {
    if (!startedWith()) startedWith() = applicationID;
}

bool AdNetwork::isStarted() {
    return startedWith().has_value();
}

std::optional<std::string> AdNetwork::applicationID() {
    return startedWith();
}

std::string AdNetwork::description() {
    return isStarted() ? "ads: started with " + *startedWith() : "ads: not started";
}

// The server address stays as set; only the start is forgotten.
void AdNetwork::resetForTesting() {
    startedWith().reset();
}

}  // namespace sdk
