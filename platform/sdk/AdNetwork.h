#pragma once

#include <optional>
#include <string>

namespace sdk {

// Stand-in for the advertising network SDK's start. The program starts it once with its advertising
// application identifier; ad views come with the screens that show them. Main thread only.
class AdNetwork {
public:
    // The first call starts the SDK with the identifier; later calls in the process are ignored.
    static void start(const std::string& applicationID);

    // Where ad views fetch their ads and ad pages: scheme and host, no trailing "/"; empty (the default)
    // means no ads are requested.
    static void setServerAddress(std::string address);
    static const std::string& serverAddress();

    // --- what it recorded, for tests and the verbose version read-out
    static bool isStarted();
    static std::optional<std::string> applicationID();  // the identifier of the first start
    // One line: "ads: not started" or "ads: started with ID".
    static std::string description();

    // Tests: forgets the start, so that the next one counts.
    static void resetForTesting();
};

}  // namespace sdk
