/*
 * Holds the failure settings behind one mutex and translates them to and from text. apply() checks
 * the names, edits copies of the current settings through applyConfig() and applyFeed(), and
 * stores them only when all have parsed. describe() goes the other way, using the same name
 * tables. The getters return copies, so a caller works on a snapshot that later changes do not
 * reach.
 */
#include "tools/catalogue-server/Switches.h"

#include "tools/catalogue-server/Limits.h"
#include "tools/catalogue-server/Text.h"

#include "platform/server/HttpText.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace catalogue_server {

namespace {

// Read in both directions: lookUp() parses a setting with it and nameOf() prints one. A new mode
// needs a row here, or it cannot be set by name and is described as "?".
constexpr std::array<std::pair<std::string_view, ConfigMode>, 9> kConfigModes{{
    {"normal", ConfigMode::Normal},
    {"html404", ConfigMode::Html404},
    {"binary", ConfigMode::Binary},
    {"missing", ConfigMode::MissingKey},
    {"myint-text", ConfigMode::MyIntText},
    {"myint", ConfigMode::MyIntNumber},
    {"empty", ConfigMode::Empty},
    {"array", ConfigMode::ArrayRoot},
    {"no-answer", ConfigMode::NoAnswer},
}};

constexpr std::array<std::pair<std::string_view, FeedFault>, 4> kFeedFaults{{
    {"normal", FeedFault::None},
    {"500", FeedFault::Status500},
    {"201", FeedFault::Status201},
    {"array", FeedFault::ArrayBody},
}};

constexpr std::array<std::string_view, 3> kConfigKeys{"OrvanAppsMobClixID", "KestruneId", "myInt"};

// A linear search that returns a copy of the value, nullopt for an unknown name; the match is
// exact, case included.
template <typename Table>
auto lookUp(const Table& table, std::string_view name) -> std::optional<decltype(table[0].second)> {
    for (const auto& [text, value] : table)
        if (text == name) return value;
    return std::nullopt;
}

template <typename Table, typename Value>
std::string_view nameOf(const Table& table, Value value) {
    for (const auto& [text, entry] : table)
        if (entry == value) return text;
    return "?";
}

// The first setting of that name wins, so later duplicates are ignored. The pointer leads into
// `settings` and is valid only while that list is unchanged; nullptr means not given, which
// differs from given with an empty value.
const std::string* find(const Switches::Settings& settings, std::string_view name) {
    for (const auto& [key, value] : settings)
        if (key == name) return &value;
    return nullptr;
}

std::optional<std::chrono::milliseconds> parseDelay(const std::string& text) {
    // The longest delay is passed as the parser's upper limit, so a larger number is refused
    // rather than shortened.
    auto ms = server::HttpText::parseUnsigned(text, static_cast<std::uint64_t>(limits::kLongestDelay.count()));
    if (!ms) return std::nullopt;
    return std::chrono::milliseconds(*ms);
}

// Reads "<prefix>" and "<prefix>_delay" (and "feed_total") into `target`; an error text on a bad value.
std::optional<std::string> applyFeed(const Switches::Settings& settings, std::string_view prefix, FeedSwitch& target,
                                     bool hasTotal) {
    std::string name(prefix);
    if (const std::string* fault = find(settings, name)) {
        auto parsed = lookUp(kFeedFaults, *fault);
        if (!parsed) return name + ": not one of normal, 500, 201, array: " + *fault;
        // Naming any fault, not just "normal", starts from a fresh switch and so drops an earlier
        // delay and total. The delay and total are read afterwards, so "feed_delay=200&feed=500"
        // keeps its 200 whatever the order of the settings.
        target = FeedSwitch{};
        target.fault = *parsed;
    }
    if (const std::string* delay = find(settings, name + "_delay")) {
        auto parsed = parseDelay(*delay);
        if (!parsed)
            return name + "_delay: milliseconds up to " + std::to_string(limits::kLongestDelay.count()) + ": " + *delay;
        target.delay = *parsed;
    }
    if (const std::string* total = hasTotal ? find(settings, name + "_total") : nullptr) {
        // Empty text is a value of its own here: it returns to the real total.
        if (total->empty()) {
            target.total.reset();
        } else if (auto parsed = Text::parseSigned(*total)) {
            target.total = *parsed;
        } else {
            return name + "_total: not a number: " + *total;
        }
    }
    return std::nullopt;
}

std::optional<std::string> applyConfig(const Switches::Settings& settings, ConfigSwitch& target) {
    if (const std::string* mode = find(settings, "config")) {
        auto parsed = lookUp(kConfigModes, *mode);
        if (!parsed) return "config: unknown mode: " + *mode;
        // As with the feeds, a new mode discards the earlier key and value before those of this
        // call are applied.
        target = ConfigSwitch{};
        target.mode = *parsed;
    }
    if (const std::string* key = find(settings, "config_key")) {
        if (std::ranges::find(kConfigKeys, *key) == kConfigKeys.end())
            return "config_key: not one of OrvanAppsMobClixID, KestruneId, myInt: " + *key;
        target.missingKey = *key;
    }
    if (const std::string* value = find(settings, "config_value")) {
        target.myIntText = *value;
        // Looks at the mode as just updated, so "config=myint&config_value=7" stores both the text
        // "7" and the number 7. In other modes the value is kept as text only and need not be a
        // number.
        if (target.mode == ConfigMode::MyIntNumber) {
            auto parsed = Text::parseSigned(*value);
            if (!parsed) return "config_value: not a number: " + *value;
            target.myInt = *parsed;
        }
    }
    return std::nullopt;
}

// The names apply() accepts. The absence of "cats_total" matches the `false` passed to applyFeed()
// for the categories.
constexpr std::array<std::string_view, 10> kSettingNames{"config",    "config_key", "config_value", "feed",
                                                          "feed_delay", "feed_total", "cats",         "cats_delay",
                                                          "media_version", "reset"};

}  // namespace

ConfigSwitch Switches::config() const { return read(config_); }
void Switches::setConfig(ConfigSwitch value) { write(config_, std::move(value)); }
FeedSwitch Switches::feed() const { return read(feed_); }
void Switches::setFeed(FeedSwitch value) { write(feed_, value); }
FeedSwitch Switches::categories() const { return read(categories_); }
void Switches::setCategories(FeedSwitch value) { write(categories_, value); }
std::int64_t Switches::mediaVersion() const { return read(mediaVersion_); }
void Switches::setMediaVersion(std::int64_t version) { write(mediaVersion_, version); }

// Changes all four under a single lock, so no reader sees one of them half reset.
void Switches::reset() {
    std::lock_guard lock(mutex_);
    config_ = {};
    feed_ = {};
    categories_ = {};
    mediaVersion_ = 1;
}

std::optional<std::string> Switches::apply(const Settings& settings) {
    // Names are checked before anything else, so a misspelt one is reported ahead of any bad
    // value.
    for (const auto& [name, value] : settings)
        if (std::ranges::find(kSettingNames, name) == kSettingNames.end()) return "unknown setting: " + name;
    // Held from the copying to the storing, so a setter on another thread cannot slip in between
    // and have its change overwritten by the older copy.
    std::lock_guard lock(mutex_);
    // "reset" only chooses the starting point; other settings in the same call still apply on top.
    // Its value is ignored.
    ConfigSwitch config = find(settings, "reset") ? ConfigSwitch{} : config_;
    FeedSwitch feed = find(settings, "reset") ? FeedSwitch{} : feed_;
    FeedSwitch categories = find(settings, "reset") ? FeedSwitch{} : categories_;
    if (auto error = applyConfig(settings, config)) return error;
    if (auto error = applyFeed(settings, "feed", feed, true)) return error;
    if (auto error = applyFeed(settings, "cats", categories, false)) return error;
    std::int64_t mediaVersion = find(settings, "reset") ? 1 : mediaVersion_;
    if (const std::string* value = find(settings, "media_version")) {
        auto parsed = Text::parseSigned(*value);
        if (!parsed) return "media_version: not a number: " + *value;
        mediaVersion = *parsed;
    }
    // Past the last check that can fail: the returns above leave the members as they were.
    mediaVersion_ = mediaVersion;
    config_ = std::move(config);
    feed_ = feed;
    categories_ = categories;
    return std::nullopt;
}

std::string Switches::describe() const {
    // The lines below read the fields directly, because the getters would lock this non-recursive
    // mutex a second time.
    std::lock_guard lock(mutex_);
    std::string text;
    auto line = [&text](std::string_view name, std::string_view value) {
        text.append(name).append("=").append(value).append("\n");
    };
    line("config", nameOf(kConfigModes, config_.mode));
    line("config_key", config_.missingKey);
    // Shows the number only in the mode that uses it, otherwise the text, mirroring how
    // applyConfig() reads "config_value".
    line("config_value", config_.mode == ConfigMode::MyIntNumber ? std::to_string(config_.myInt) : config_.myIntText);
    line("feed", nameOf(kFeedFaults, feed_.fault));
    line("feed_delay", std::to_string(feed_.delay.count()));
    line("feed_total", feed_.total ? std::to_string(*feed_.total) : "");
    line("cats", nameOf(kFeedFaults, categories_.fault));
    line("cats_delay", std::to_string(categories_.delay.count()));
    line("media_version", std::to_string(mediaVersion_));
    return text;
}

}  // namespace catalogue_server
