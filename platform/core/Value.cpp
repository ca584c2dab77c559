/*
 * Gives Value its behaviour at run time: lenient typed reads, number and text conversions,
 * readable descriptions, null removal and copy-on-write editing. The variant's index decides what
 * a call does; a getter asked for another kind hands back a shared empty object or a zero date, so
 * conversions and lookups need no failure path. description() sends containers to the recursive
 * describe(), which calls description() again for nested values other than texts and containers.
 * Arrays and dictionaries sit behind shared pointers, so changes must go through editArray() or
 * editDictionary(), which first detach a container that other copies hold.
 */
#include "platform/core/Value.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace core {

namespace {

// Never destroyed, so the exit handler that writes the user defaults can still read them.
const std::string& emptyText() {
    static const auto* empty = new std::string;
    return *empty;
}
const Bytes& emptyData() {
    static const auto* empty = new Bytes;
    return *empty;
}
const Array& emptyArray() {
    static const auto* empty = new Array;
    return *empty;
}
const Dictionary& emptyDictionary() {
    static const auto* empty = new Dictionary;
    return *empty;
}

// Fixed ASCII tests: unlike std::isspace they ignore the locale and accept a negative char, which
// bytes of UTF-8 text may be.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The platform's string-to-integer reading: leading white space, an optional sign, then decimal
// digits up to the first other character; a number beyond the range clamps to its end.
template <typename Int>
Int leadingInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Accumulate toward the sign's end of the range so that the minimum itself is reachable.
    Int result = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        Int digit = Int(s[i] - '0');
        if (negative) {
            // Tested before multiplying, since signed overflow is undefined. In 32 bits with
            // result -214748364, digit 8 gives the limit -214748364, so the minimum -2147483648 is
            // still built; digit 9 gives -214748363 and clamps.
            if (result < (std::numeric_limits<Int>::min() + digit) / 10) return std::numeric_limits<Int>::min();
            result = result * 10 - digit;
        } else {
            if (result > (std::numeric_limits<Int>::max() - digit) / 10) return std::numeric_limits<Int>::max();
            result = result * 10 + digit;
        }
    }
    return result;
}

// The leading decimal number of a text (white space skipped; "2.5kg" gives 2.5, "abc" 0).
double leadingReal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // The sign stays outside the range given to from_chars, which takes no leading plus; it is
    // applied at the end.
    std::size_t digitsStart = i, digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent counts only when a digit follows, so j looks ahead and i moves on success
        // alone: "3em" reads 3 and "3e2m" reads 300.
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) ++j;
            i = j;
        } else {
            negativeExponent = false;
        }
    }
    double result = 0;
    auto [end, ec] = std::from_chars(s.data() + digitsStart, s.data() + i, result, std::chars_format::general);
    (void)end;
    // from_chars leaves result untouched when out of range, so the exponent's sign picks the end:
    // "1e999" gives infinity, "1e-999" gives 0.
    if (ec == std::errc::result_out_of_range) result = negativeExponent ? 0.0 : HUGE_VAL;
    return negative ? -result : result;
}

template <typename Int>
Int clampReal(double d) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d)) return 0;
    // The limits as doubles: max() rounds up to 2^31 or 2^63, so compare with >=.
    if (d >= double(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    if (d <= double(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    return Int(d);
}

// to_chars without a precision writes the shortest text that reads back as the same double, which
// fits the buffer easily. NaN is handled first, so its sign never shows.
std::string realDescription(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    (void)ec;
    return std::string(buffer, end);
}

std::string dateDescription(Date date) {
    using namespace std::chrono;
    double unix = date.unixTime();
    // Years 0 to 9999 are what the text form can show; beyond that the number is all that means anything.
    if (!std::isfinite(unix) || unix < -62167219200.0 || unix > 253402300799.0) return realDescription(unix);
    // Rounding down, not toward zero, keeps times before 1970 in the right second: -0.5 becomes
    // -1, shown as 1969-12-31 23:59:59. The range test above also keeps the cast to 64 bits
    // defined.
    sys_seconds t{seconds(std::int64_t(std::floor(unix)))};
    sys_days day = floor<days>(t);
    year_month_day ymd{day};
    hh_mm_ss<seconds> hms{t - day};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d +0000", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()));
    return buffer;
}

std::string dataDescription(const Bytes& data) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "<";
    for (std::size_t i = 0; i < data.size(); ++i) {
        // A space parts groups of four bytes: 01 02 03 04 05 gives <01020304 05>.
        if (i > 0 && i % 4 == 0) out += ' ';
        out += hex[data[i] >> 4];
        out += hex[data[i] & 15];
    }
    out += '>';
    return out;
}

// Texts inside arrays and dictionaries are quoted unless they are plain words, as the platform does.
std::string quotedIfNeeded(const std::string& s) {
    bool plain = !s.empty();
    for (char c : s) {
        // Bytes from 0x80 up count as word characters, so accented UTF-8 words stay unquoted; a
        // single space or other character forces the quotes.
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '.' ||
                    c == '$' || c == '/' || c == ':' || c == '-' || (static_cast<unsigned char>(c) >= 0x80);
        if (!word) plain = false;
    }
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

// Appends v at the current position: the caller has already written the padding of the first line,
// and indent sets only that of the lines after it. Array elements are separated by commas, while
// each dictionary entry ends in a semicolon.
void describe(const Value& v, int indent, std::string& out) {
    const std::string pad(std::size_t(indent) * 4, ' ');
    const std::string innerPad = pad + "    ";
    switch (v.kind()) {
    case Value::Kind::Text: out += quotedIfNeeded(v.text()); return;
    case Value::Kind::Array: {
        out += "(\n";
        const Array& a = v.array();
        for (std::size_t i = 0; i < a.size(); ++i) {
            out += innerPad;
            describe(a[i], indent + 1, out);
            out += i + 1 < a.size() ? ",\n" : "\n";
        }
        out += pad + ")";
        return;
    }
    case Value::Kind::Dictionary:
        out += "{\n";
        for (const auto& [key, value] : v.dictionary()) {
            out += innerPad + quotedIfNeeded(key) + " = ";
            describe(value, indent + 1, out);
            out += ";\n";
        }
        out += pad + "}";
        return;
    // No endless recursion: description() comes back to describe() only for arrays and
    // dictionaries, which are handled above.
    default: out += v.description(); return;
    }
}

}  // namespace

Value::Value(Array array) : storage_(std::make_shared<Array>(std::move(array))) {}
Value::Value(Dictionary dictionary) : storage_(std::make_shared<Dictionary>(std::move(dictionary))) {}
Value::Value(const Value& other) = default;
// A moved-from array or dictionary still reports its kind but holds an empty pointer, so assign to
// it before reading it again.
Value::Value(Value&& other) noexcept = default;
Value& Value::operator=(const Value& other) = default;
Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;

const Value& Value::null() {
    static const auto* null = new Value;
    return *null;
}

const std::string& Value::text() const {
    const auto* p = std::get_if<std::string>(&storage_);
    return p ? *p : emptyText();
}

Date Value::date() const {
    const auto* p = std::get_if<Date>(&storage_);
    return p ? *p : Date{};
}

const Bytes& Value::data() const {
    const auto* p = std::get_if<Bytes>(&storage_);
    return p ? *p : emptyData();
}

const Array& Value::array() const {
    const auto* p = std::get_if<std::shared_ptr<Array>>(&storage_);
    return p ? **p : emptyArray();
}

const Dictionary& Value::dictionary() const {
    const auto* p = std::get_if<std::shared_ptr<Dictionary>>(&storage_);
    return p ? **p : emptyDictionary();
}

std::int32_t Value::intValue() const {
    switch (kind()) {
    case Kind::Boolean: return std::get<bool>(storage_) ? 1 : 0;
    // Through the unsigned type the high half is cut off without clamping: 3000000000 gives
    // -1294967296.
    case Kind::Integer: return std::int32_t(std::uint32_t(std::get<std::int64_t>(storage_)));
    case Kind::Real: return clampReal<std::int32_t>(std::get<double>(storage_));
    case Kind::Text: return leadingInteger<std::int32_t>(text());
    default: return 0;
    }
}

std::int64_t Value::integerValue() const {
    switch (kind()) {
    case Kind::Boolean: return std::get<bool>(storage_) ? 1 : 0;
    case Kind::Integer: return std::get<std::int64_t>(storage_);
    case Kind::Real: return clampReal<std::int64_t>(std::get<double>(storage_));
    case Kind::Text: return leadingInteger<std::int64_t>(text());
    default: return 0;
    }
}

double Value::doubleValue() const {
    switch (kind()) {
    case Kind::Boolean: return std::get<bool>(storage_) ? 1 : 0;
    case Kind::Integer: return double(std::get<std::int64_t>(storage_));
    case Kind::Real: return std::get<double>(storage_);
    case Kind::Text: return leadingReal(text());
    default: return 0;
    }
}

bool Value::boolValue() const {
    switch (kind()) {
    case Kind::Boolean: return std::get<bool>(storage_);
    case Kind::Integer: return std::get<std::int64_t>(storage_) != 0;
    case Kind::Real: return std::get<double>(storage_) != 0;
    case Kind::Text: {
        // Only the first character after the skipped part decides: "-07" and "Tuesday" are true,
        // "no" and "0.5" false, since the point ends the run of zeros.
        std::string_view s = text();
        std::size_t i = 0;
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        while (i < s.size() && s[i] == '0') ++i;
        if (i == s.size()) return false;
        char c = s[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default: return false;
    }
}

// A text is returned bare here but quoted where needed inside a container, where describe() writes
// it.
std::string Value::description() const {
    switch (kind()) {
    case Kind::Null: return "<null>";
    case Kind::Boolean: return std::get<bool>(storage_) ? "1" : "0";
    case Kind::Integer: return std::to_string(std::get<std::int64_t>(storage_));
    case Kind::Real: return realDescription(std::get<double>(storage_));
    case Kind::Text: return text();
    case Kind::Date: return dateDescription(date());
    case Kind::Data: return dataDescription(data());
    case Kind::Array:
    case Kind::Dictionary: {
        std::string out;
        describe(*this, 0, out);
        return out;
    }
    }
    return {};
}

bool Value::isPropertyListValue() const {
    switch (kind()) {
    case Kind::Null: return false;
    case Kind::Array:
        for (const Value& v : array())
            if (!v.isPropertyListValue()) return false;
        return true;
    case Kind::Dictionary:
        for (const auto& entry : dictionary())
            if (!entry.second.isPropertyListValue()) return false;
        return true;
    default: return true;
    }
}

// Rebuilds only the branches that hold a null and shares the rest, since each nested call makes
// the same test. [1, null, [null], 2] gives [1, [], 2]: later elements move down, and a container
// that becomes empty stays.
Value Value::withoutNulls() const {
    if (isPropertyListValue()) return *this;  // shares the containers
    if (isArray()) {
        Array result;
        for (const Value& v : array())
            if (!v.isNull()) result.push_back(v.withoutNulls());
        return result;
    }
    if (isDictionary()) {
        Dictionary result;
        for (const auto& [key, value] : dictionary())
            if (!value.isNull()) result.set(key, value.withoutNulls());
        return result;
    }
    // Reached only by a null, the one kind other than a container that fails the first test.
    return *this;
}

// Texts and data give 0 too, not their length.
std::size_t Value::size() const {
    if (isArray()) return array().size();
    if (isDictionary()) return dictionary().size();
    return 0;
}

// The result may refer into this value's container, so copy it before changing the value.
const Value& Value::operator[](std::string_view key) const { return dictionary()[key]; }

const Value& Value::element(std::size_t index) const {
    const Array& a = array();
    return index < a.size() ? a[index] : null();
}

// Detaches before handing out write access: with b copied from a, b.editArray() clones the array
// and a keeps the old one. The clone copies one level; nested containers stay shared until edited
// through their own Value. Don't keep the reference across a copy of this value, since a write
// through it would then show in both.
Array& Value::editArray() {
    auto* p = std::get_if<std::shared_ptr<Array>>(&storage_);
    if (!p) return *storage_.emplace<std::shared_ptr<Array>>(std::make_shared<Array>());
    if (p->use_count() > 1) *p = std::make_shared<Array>(**p);
    return **p;
}

Dictionary& Value::editDictionary() {
    auto* p = std::get_if<std::shared_ptr<Dictionary>>(&storage_);
    // emplace destroys the old content, so a text or number stored here is lost.
    if (!p) return *storage_.emplace<std::shared_ptr<Dictionary>>(std::make_shared<Dictionary>());
    if (p->use_count() > 1) *p = std::make_shared<Dictionary>(**p);
    return **p;
}

// Containers are compared by content, as the variant's own comparison would compare the shared
// pointers and call two equal arrays in separate blocks different. A real NaN equals nothing,
// itself included.
bool operator==(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case Value::Kind::Array: return a.array() == b.array();
    case Value::Kind::Dictionary: return a.dictionary() == b.dictionary();
    default: return a.storage_ == b.storage_;
    }
}

}  // namespace core
