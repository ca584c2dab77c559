#pragma once

#include <array>
#include <string>
#include <string_view>

// Where the program finds its outside parties. Defaults point at the demo catalogue server on this machine;
// each can be overridden by an environment variable and, above that, by a command-line flag.
struct Settings {
    std::string catalogueBaseURL;             // --catalogue URL      TOVIX_CATALOGUE_URL
    std::string configBaseURL;                // --config URL         TOVIX_CONFIG_URL
    std::string fileHostName;                 // --file-host NAME     TOVIX_FILE_HOST
    std::string analyticsKey;                 // --analytics-key KEY  TOVIX_ANALYTICS_KEY
    std::array<std::string, 2> fallbackAdAppIDs;  // --fallback-ad-ids A,B  TOVIX_FALLBACK_AD_IDS

    static constexpr const char* demoServer = "http://127.0.0.1:8088";

    // "A,B" into the two identifiers; nothing when the text is not two non-empty parts.
    static bool parseAdAppIDs(const std::string& text, std::array<std::string, 2>& ids);
    // Base addresses are followed directly by paths ("/scripts/..."), so a trailing "/" is dropped.
    static std::string baseAddress(std::string url);
    // Whether the text can be a base address: an absolute http or https address with a host, and with no
    // query or fragment, which the paths put after it would break.
    static bool isServerAddress(std::string_view url);

    // The defaults with the environment applied.
    static Settings fromEnvironment();
    // The process-wide settings the program runs with.
    static Settings& current();
};
