/*
 * Gathers the program's addresses and keys: built-in defaults first, then the environment over
 * them, then trailing slashes removed. The process-wide instance is filled this way on first use;
 * the parsing and checking helpers keep no state.
 */
#include "shell/Settings.h"

#include "platform/core/Url.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// A variable that is set but empty counts as unset, so the default stays.
void override(std::string& value, const char* variable) {
    if (const char* v = std::getenv(variable); v && *v) value = v;
}

}  // namespace

Settings Settings::fromEnvironment() {
    Settings s{
        demoServer,
        demoServer,
        "localhost",
        "TOVIX0DEMO0ANALYTICS",
        {"6F1C2A3B-0D4E-4F5A-8B6C-7D8E9FA0B1C2", "A1B2C3D4-E5F6-4071-8293-A4B5C6D7E8F9"},
    };
    override(s.catalogueBaseURL, "TOVIX_CATALOGUE_URL");
    override(s.configBaseURL, "TOVIX_CONFIG_URL");
    override(s.fileHostName, "TOVIX_FILE_HOST");
    override(s.analyticsKey, "TOVIX_ANALYTICS_KEY");
    // A malformed pair leaves both default identifiers in place, because the parser writes to its
    // output only on success.
    if (const char* ids = std::getenv("TOVIX_FALLBACK_AD_IDS")) parseAdAppIDs(ids, s.fallbackAdAppIDs);
    // Trimming comes after the overrides so that addresses taken from the environment are covered
    // too.
    s.catalogueBaseURL = baseAddress(s.catalogueBaseURL);
    s.configBaseURL = baseAddress(s.configBaseURL);
    return s;
}

bool Settings::parseAdAppIDs(const std::string& text, std::array<std::string, 2>& ids) {
    auto comma = text.find(',');
    // Exactly one comma with text on both sides passes: "A,B" does, while "A", ",B", "A," and
    // "A,B,C" do not.
    if (comma == std::string::npos || comma == 0 || comma + 1 == text.size() ||
        text.find(',', comma + 1) != std::string::npos)
        return false;
    ids = {text.substr(0, comma), text.substr(comma + 1)};
    return true;
}

std::string Settings::baseAddress(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

bool Settings::isServerAddress(std::string_view url) {
    const auto parsed = core::Url::parse(url);
    if (!parsed || !parsed->hasAuthority() || parsed->host().empty() || parsed->query() || parsed->fragment())
        return false;
    std::string scheme = parsed->scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

Settings& Settings::current() {
    // The environment is read once, at the first call; callers share this one mutable object, so a
    // change made through the reference is seen by later callers.
    static Settings settings = fromEnvironment();
    return settings;
}
