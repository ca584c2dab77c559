/*
 * Keeps a dictionary of settings in memory, loaded from a property list on first access and
 * written back by synchronize(). One mutex guards the values and their bookkeeping; methods ending
 * in Locked expect it to be held. Each real change raises generation_, and a save records in
 * written_ the generation it stored, so equal numbers mean there is nothing to write. A second
 * mutex lets one save run at a time and is taken before the first.
 */
#include "platform/core/UserDefaults.h"

#include "platform/core/PropertyList.h"
#include "platform/core/Sandbox.h"
#include "platform/core/detail/DefaultsFile.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace core {
namespace fs = std::filesystem;
using detail::DefaultsFile;

namespace {

constexpr const char* standardFileName = "tovix.plist";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first, since strncasecmp would stop at a NUL; the length bound is
    // needed because a view need not end in one.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    // Never destroyed, so code running at exit can still use it; an exit handler writes what changed.
    static UserDefaults* instance = [] {
        // The path is fixed here, so the sandbox's home must be settled before the first call. A
        // home set later takes effect only through reloadStandard().
        auto* defaults = new UserDefaults(Sandbox::preferences() / standardFileName);
        std::atexit([] { standard().synchronize(); });
        return defaults;
    }();
    return *instance;
}

void UserDefaults::reloadStandard() {
    UserDefaults& defaults = standard();
    std::lock_guard lock(defaults.mutex_);
    // Values not yet synchronized are dropped; the new file is read at the next access.
    defaults.resetLocked(Sandbox::preferences() / standardFileName);
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {}

UserDefaults::~UserDefaults() { synchronize(); }

fs::path UserDefaults::path() const {
    std::lock_guard lock(mutex_);
    return file_;
}

void UserDefaults::resetLocked(fs::path file) {
    file_ = std::move(file);
    loaded_ = false;
    writable_ = true;
    values_.clear();
    // Tells a save already under way that its snapshot belongs to the former state, so it must not
    // touch the counters reset below.
    ++epoch_;
    generation_ = written_ = 0;
}

void UserDefaults::loadLocked() const {
    if (loaded_) return;
    // Set before reading, so a load that fails is not tried again at each access.
    loaded_ = true;
    DefaultsFile::removeStaleTemporaries(file_);
    std::string bytes;
    DefaultsFile::Read read = DefaultsFile::read(file_, maxFileBytes, bytes);
    // No file yet is the normal first start: the values are empty and saving stays allowed.
    if (read == DefaultsFile::Read::Missing) return;
    if (read == DefaultsFile::Read::Ok) {
        std::optional<Value> root = PropertyList::decode(bytes);
        // What could not be written back would make every later save fail.
        if (root && root->isDictionary() && PropertyList::isEncodable(*root)) {
            values_ = root->dictionary();
            return;
        }
    }
    // Unreadable, not a dictionary, or not to be written back: keep the file for someone to rescue and
    // start empty. Should it stay in place, it must never be overwritten.
    writable_ = DefaultsFile::setAside(file_);
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    loadLocked();
    const Value* v = values_.find(key);
    // Hands out a copy, because another thread may change the dictionary once the lock is
    // released.
    return v ? std::optional<Value>(*v) : std::nullopt;
}

bool UserDefaults::boolForKey(std::string_view key) const {
    std::optional<Value> v = objectForKey(key);
    if (!v) return false;
    if (v->isNumber()) return v->boolValue();
    if (v->isText()) {
        const std::string& s = v->text();
        return equalsIgnoringCase(s, "YES") || equalsIgnoringCase(s, "true") || v->intValue() != 0;
    }
    return false;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    std::optional<Value> v = objectForKey(key);
    // Containers and other kinds give 0, the same as a missing key.
    return v && (v->isNumber() || v->isText()) ? v->integerValue() : 0;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    std::optional<Value> v = objectForKey(key);
    if (v && (v->isText() || v->isNumber())) return v->description();
    return std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(std::string_view key) const {
    std::optional<Value> v = objectForKey(key);
    if (v && v->isArray()) return v->array();
    return std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
    std::optional<Value> v = objectForKey(key);
    if (v && v->isDictionary()) return v->dictionary();
    return std::nullopt;
}

Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    loadLocked();
    return values_;
}

bool UserDefaults::setObject(std::string_view key, Value value, std::string* error) {
    // Checked together with its key and before anything changes, so a refused value leaves the
    // former one in place.
    if (!PropertyList::isEncodable(Value(Dictionary{{std::string(key), value}}), error)) return false;
    std::lock_guard lock(mutex_);
    loadLocked();
    // Storing an equal value is a success but no change, which spares the next synchronize() a
    // write.
    if (const Value* existing = values_.find(key); existing && *existing == value) return true;
    values_.set(std::string(key), std::move(value));
    ++generation_;
    return true;
}

void UserDefaults::setBool(std::string_view key, bool value) { setObject(key, Value(value)); }
void UserDefaults::setInteger(std::string_view key, std::int64_t value) { setObject(key, Value(value)); }
void UserDefaults::setString(std::string_view key, std::string value) { setObject(key, Value(std::move(value))); }

void UserDefaults::removeObject(std::string_view key) {
    std::lock_guard lock(mutex_);
    loadLocked();
    if (values_.erase(key)) ++generation_;
}

bool UserDefaults::synchronize() {
    // Held through the whole save: otherwise a slower save with an older snapshot could replace
    // the file after a newer one.
    std::lock_guard writing(writeMutex_);
    Value snapshot;
    fs::path file;
    std::uint64_t epoch, generation;
    {
        std::lock_guard lock(mutex_);
        loadLocked();
        if (generation_ == written_) return true;
        // Reached only with changes pending: they stay in memory, and the file that could not be
        // moved aside is left alone.
        if (!writable_) return false;
        snapshot = Value(values_);
        file = file_;
        epoch = epoch_;
        generation = generation_;
    }
    // Encoding and the disk write happen without the lock, so readers on other threads never wait on it.
    std::optional<std::string> bytes = PropertyList::encode(snapshot, PropertyList::Format::Xml);
    if (!bytes || !DefaultsFile::replace(file, *bytes)) return false;
    std::lock_guard lock(mutex_);
    // Records the snapshot's generation, not the current one. If the save took 5 and a setter made
    // it 6 meanwhile, written_ becomes 5 and the next call still sees work to do.
    if (epoch == epoch_) written_ = generation;
    return true;
}

Value UserDefaults::valueFromCommandLine(std::string_view text) {
    if (equalsIgnoringCase(text, "YES") || equalsIgnoringCase(text, "true")) return Value(true);
    if (equalsIgnoringCase(text, "NO") || equalsIgnoringCase(text, "false")) return Value(false);
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (!text.empty() && text.front() != '+') {
        std::int64_t i = 0;
        // The whole text must be consumed: "12.5" stops at the dot and goes on to the
        // floating-point try, as does an integer too large for 64 bits.
        if (auto r = std::from_chars(begin, end, i); r.ec == std::errc() && r.ptr == end) return Value(i);
        double d = 0;
        auto r = std::from_chars(begin, end, d, std::chars_format::fixed | std::chars_format::scientific);
        // "inf" and "nan" parse as numbers but are not finite, so they stay strings, as does
        // "1e400", which is out of range.
        if (r.ec == std::errc() && r.ptr == end && std::isfinite(d)) return Value(d);
    }
    return Value(std::string(text));
}

}  // namespace core
