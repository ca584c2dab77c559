#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The user defaults: a dictionary of property-list values kept in one XML property list.
//
// The file is read on first use. A missing file gives empty defaults. A file that is unusable is set
// aside under a new name beside it (never overwriting anything) and the defaults start empty: one that
// is not a regular file or is larger than maxFileBytes (it is not read), cannot be read, is no property
// list with a dictionary at its root, or holds what could not be written back (see setObject). Changes
// take effect in memory at once and reach the file on synchronize() and when the process ends normally
// (returning from main or exit()). Every write goes to a temporary file in the same folder that is
// flushed to disk and then renamed over the old one, so the file is always either the old or the new
// version; temporary files that a killed process left are removed on first use. All members are
// thread-safe.
class UserDefaults {
public:
    static constexpr std::size_t maxFileBytes = std::size_t(16) << 20;

    // Sandbox::preferences() / "tovix.plist". Created on first use and never destroyed; flushed at exit.
    static UserDefaults& standard();
    // Tests: makes standard() forget its contents, unsaved changes included, and read the file of the
    // current Sandbox home on next use.
    static void reloadStandard();

    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();  // writes unsaved changes
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    std::filesystem::path path() const;

    // --- reading, as the platform reads each kind
    std::optional<Value> objectForKey(std::string_view key) const;
    // Absent reads NO; a number is true when non-zero; a text is true for "YES" or "true" in any case,
    // or when its intValue is non-zero ("1", "42abc"); other kinds are false.
    bool boolForKey(std::string_view key) const;
    // A number or a text by its integerValue; anything else 0.
    std::int64_t integerForKey(std::string_view key) const;
    // A text as is, a number by its description ("42", "1"); anything else none.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // Only when the stored value is of that kind.
    std::optional<Array> arrayForKey(std::string_view key) const;
    std::optional<Dictionary> dictionaryForKey(std::string_view key) const;
    // Everything stored, in the order of the file.
    Dictionary dictionaryRepresentation() const;

    // --- writing
    // Refuses (returns false, changes nothing, and says why in `error` when given) a key or value the
    // file cannot hold: one holding a null, or anything else PropertyList::isEncodable turns down for
    // XML, such as a control character or a text that is not UTF-8.
    bool setObject(std::string_view key, Value value, std::string* error = nullptr);
    void setBool(std::string_view key, bool value);
    void setInteger(std::string_view key, std::int64_t value);
    void setString(std::string_view key, std::string value);
    void removeObject(std::string_view key);

    // Writes the file when something changed since the last write; true when the file holds what memory
    // holds. False when the write failed, or when an unusable file could not be set aside (it is then
    // never overwritten, so its contents stay for someone to rescue).
    bool synchronize();

    // The value that `tovix defaults write KEY TEXT` stores: "YES"/"true" and "NO"/"false" (any case) as
    // booleans, a decimal integer as an integer, a decimal real as a real, anything else as the text.
    static Value valueFromCommandLine(std::string_view text);

private:
    void loadLocked() const;
    void resetLocked(std::filesystem::path file);

    mutable std::mutex mutex_;      // guards everything below
    std::mutex writeMutex_;         // one write of the file at a time, without holding mutex_
    std::filesystem::path file_;
    mutable bool loaded_ = false;
    mutable bool writable_ = true;  // false while an unusable file sits where ours would go
    mutable Dictionary values_;
    std::uint64_t epoch_ = 0;       // counts reloads, so a write begun before one is not taken as current
    std::uint64_t generation_ = 0;  // counts changes; the file holds generation written_
    std::uint64_t written_ = 0;
};

}  // namespace core
