/*
 * Parses tables of quoted pairs and answers look-ups from a cache shared by the process.
 * localizedString loads a table on its first use through readTable, which hands the text to parse.
 * Parsing is all or nothing: one syntax error discards the whole table, and look-ups then take the
 * fallback.
 */
#include "platform/ui/StringTable.h"

#include "platform/core/Sandbox.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace ui {

namespace {

using Entries = std::map<std::string, std::string, std::less<>>;

// A cursor over text it does not own. A failed read does not rewind `at`, so the caller must give
// up, as parse does.
struct Reader {
    std::string_view text;
    std::size_t at = 0;

    bool atEnd() const { return at >= text.size(); }

    // Spaces and comments; false on a comment that never ends.
    bool skipBlanks() {
        while (!atEnd()) {
            const char c = text[at];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++at;
            } else if (text.substr(at, 2) == "//") {
                const auto end = text.find('\n', at);
                at = end == std::string_view::npos ? text.size() : end + 1;
            } else if (text.substr(at, 2) == "/*") {
                const auto end = text.find("*/", at + 2);
                if (end == std::string_view::npos) return false;
                at = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // Skips blanks first, so blanks and comments may stand between any two tokens.
    bool expect(char c) {
        if (!skipBlanks() || atEnd() || text[at] != c) return false;
        ++at;
        return true;
    }

    std::optional<std::string> quoted() {
        if (!expect('"')) return std::nullopt;
        std::string out;
        while (!atEnd()) {
            char c = text[at++];
            if (c == '"') return out;
            if (c == '\\') {
                if (atEnd()) return std::nullopt;
                c = text[at++];
                // Any escape other than these four makes the table malformed.
                if (c == 'n') c = '\n';
                else if (c == 't') c = '\t';
                else if (c != '"' && c != '\\') return std::nullopt;
            }
            out += c;
        }
        return std::nullopt;
    }
};

std::optional<Entries> readTable(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[8192];
    // The last, short read fails yet still delivers bytes: a file of 10000 comes as 8192 and then
    // 1808, kept by the gcount test.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, std::size_t(in.gcount()));
        if (text.size() > StringTable::kMaxFileBytes) return std::nullopt;
    }
    return StringTable::parse(text);
}

}  // namespace

std::optional<Entries> StringTable::parse(std::string_view text) {
    Reader reader{text};
    Entries entries;
    while (true) {
        if (!reader.skipBlanks()) return std::nullopt;
        if (reader.atEnd()) return entries;
        auto key = reader.quoted();
        if (!key || !reader.expect('=')) return std::nullopt;
        auto value = reader.quoted();
        if (!value || !reader.expect(';')) return std::nullopt;
        // A repeated key takes its last value.
        entries.insert_or_assign(std::move(*key), std::move(*value));
    }
}

std::string StringTable::localizedString(std::string_view key, std::string_view value, std::string_view table) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, Entries> tables;
    const auto path = core::Sandbox::resource(std::string(table) + ".strings");
    // Held while the file is read too, so each table is loaded once and other threads wait for it.
    std::lock_guard lock(mutex);
    auto it = tables.find(path);
    // A missing, oversized or malformed file is stored as an empty table and not tried again.
    if (it == tables.end()) it = tables.emplace(path, readTable(path).value_or(Entries{})).first;
    // An entry whose text is empty counts as found and is returned empty.
    if (auto found = it->second.find(key); found != it->second.end()) return found->second;
    return std::string(value.empty() ? key : value);
}

}  // namespace ui
