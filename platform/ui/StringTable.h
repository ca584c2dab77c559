#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// The application's texts by key, from the resource "TABLE.strings": lines of `"key" = "value";` with
// `\"`, `\\` and `\n` escapes, and `/* */` or `//` comments.
class StringTable {
public:
    static constexpr const char* kDefaultTable = "Localizable";
    // A bigger file is not read: every look-up then falls back.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    // The text for `key`; when the table has none, `value`, or the key itself when `value` is empty.
    // Tables are read once per resources folder and kept. Any thread.
    static std::string localizedString(std::string_view key, std::string_view value = {},
                                       std::string_view table = kDefaultTable);

    // The entries of a table's text; nothing when it is malformed.
    static std::optional<std::map<std::string, std::string, std::less<>>> parse(std::string_view text);
};

}  // namespace ui
