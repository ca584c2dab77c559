#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace catalogue_server {

// How "/KestruneData.plist" answers.
enum class ConfigMode {
    Normal,       // XML dictionary with all three entries, "myInt" 50
    Html404,      // status 404 with an HTML page
    Binary,       // the normal dictionary as a binary property list
    MissingKey,   // the normal dictionary less `missingKey`
    MyIntText,    // "myInt" as the text `myIntText`
    MyIntNumber,  // "myInt" the number `myInt`
    Empty,        // status 200, empty body
    ArrayRoot,    // a property list whose root is an array
    NoAnswer,     // the connection stays open and silent until the client leaves or the server stops
};

// How the paged feeds (or the category list) answer.
enum class FeedFault { None, Status500, Status201, ArrayBody };

struct ConfigSwitch {
    ConfigMode mode = ConfigMode::Normal;
    std::string missingKey = "KestruneId";
    std::string myIntText = "57";
    std::int64_t myInt = 50;
};

struct FeedSwitch {
    FeedFault fault = FeedFault::None;
    std::chrono::milliseconds delay{0};  // before the answer, without holding up other connections
    std::optional<std::int64_t> total;   // stated in place of the real total (paged feeds only)
};

// The failure switches, shared by the handler, the control address and the in-process server.
// Settings by name, as the control address "/__control?NAME=VALUE&..." and the command line
// ("--NAME VALUE", with "-" for "_") take them:
//   config       normal | html404 | binary | missing | myint-text | myint | empty | array | no-answer
//   config_key   the entry that "missing" leaves out: KestruneId (default), OrvanAppsMobClixID or myInt
//   config_value the text of "myint-text" (default "57"), the number of "myint" (default 50)
//   feed, cats   normal | 500 | 201 | array   for the paged feeds, for the category list;
//                "normal" also clears the delay and the total
//   feed_delay, cats_delay   milliseconds before answering (0 = at once)
//   feed_total   the "total" the paged feeds state; empty for the real one
//   media_version  which version of every media file is served (default 1): another number gives other bytes
//                and other validators, as a file changed on the server between two requests
//   reset        (no value) everything back to normal
class Switches {
public:
    using Settings = std::vector<std::pair<std::string, std::string>>;

    ConfigSwitch config() const;
    void setConfig(ConfigSwitch value);
    FeedSwitch feed() const;
    void setFeed(FeedSwitch value);
    FeedSwitch categories() const;
    void setCategories(FeedSwitch value);
    std::int64_t mediaVersion() const;
    void setMediaVersion(std::int64_t version);
    void reset();

    // All or nothing: on a bad name or value nothing changes and the answer says what was wrong.
    std::optional<std::string> apply(const Settings& settings);
    // The current settings, one "name=value" a line.
    std::string describe() const;

private:
    template <typename Value>
    Value read(const Value& field) const {
        std::lock_guard lock(mutex_);
        return field;
    }
    template <typename Value>
    void write(Value& field, Value value) {
        std::lock_guard lock(mutex_);
        field = std::move(value);
    }

    mutable std::mutex mutex_;
    ConfigSwitch config_;
    FeedSwitch feed_;
    FeedSwitch categories_;
    std::int64_t mediaVersion_ = 1;
};

}  // namespace catalogue_server
