#pragma once

#include <optional>
#include <string>

namespace sdk {

// Stand-in for the usage-analytics SDK. The program only starts it; from then on it follows the
// application's lifecycle notifications on the default centre by itself and counts sessions: the first
// begins with the start, entering the background or terminating ends the current one, and becoming active
// again after that begins the next. Nothing leaves the process. Main thread only.
class Analytics {
public:
    // The first call starts the tracking with the service's API key; later calls in the process are ignored.
    static void startSession(const std::string& apiKey);

    // --- what it recorded, for tests and the verbose version read-out
    static std::optional<std::string> apiKey();  // none before the start
    static int sessionCount();
    static bool isInSession();
    // One line: "analytics: not started" or "analytics: key KEY, N session(s), in session|between sessions".
    static std::string description();

    // Tests: stops observing and forgets everything, so that the next start counts.
    static void resetForTesting();
};

}  // namespace sdk
