#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace core {

class Dictionary;
class Value;
using Array = std::vector<Value>;
using Bytes = std::vector<std::uint8_t>;

// A point in time as the platform counts it: seconds since 2001-01-01 00:00:00 UTC.
struct Date {
    static constexpr double unixOffset = 978307200.0;  // 2001-01-01 in Unix seconds

    double sinceReferenceDate = 0;

    static Date fromUnixTime(double seconds) { return {seconds - unixOffset}; }
    double unixTime() const { return sinceReferenceDate + unixOffset; }
    auto operator<=>(const Date&) const = default;
};

// A property-list value, plus the JSON null. Copies are independent; arrays and dictionaries are shared
// between copies until one of them is changed (copy on write), so copying an item out of a store is cheap.
class Value {
public:
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Real, Text, Date, Data, Array, Dictionary };

    Value() noexcept = default;  // null
    Value(std::nullptr_t) noexcept {}
    template <std::same_as<bool> B>  // a template, so that pointers don't turn into booleans
    Value(B b) noexcept : storage_(bool(b)) {}
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    Value(I i) noexcept : storage_(std::int64_t(i)) {}  // unsigned 64-bit above INT64_MAX wraps
    Value(double d) noexcept : storage_(d) {}
    Value(const char* text) : storage_(std::string(text ? text : "")) {}
    Value(std::string text) : storage_(std::move(text)) {}
    Value(std::string_view text) : storage_(std::string(text)) {}
    Value(Date date) noexcept : storage_(date) {}
    Value(Bytes data) : storage_(std::move(data)) {}
    Value(Array array);
    Value(Dictionary dictionary);
    // Out of line: inlined moves of the variant trip g++ 12's maybe-uninitialized warning at call sites.
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Kind kind() const { return Kind(storage_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isNumber() const { return isBoolean() || isInteger() || isReal(); }  // what the platform calls a number
    bool isText() const { return kind() == Kind::Text; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isData() const { return kind() == Kind::Data; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }

    // Typed getters: the stored value, or a neutral one (empty, zero, false) for another kind.
    const std::string& text() const;
    Date date() const;
    const Bytes& data() const;
    const Array& array() const;
    const Dictionary& dictionary() const;

    // Conversions as the platform's number and string classes make them.
    //   intValue:     real truncated toward zero and clamped to 32 bits (NaN gives 0); a 64-bit integer
    //                 keeps its low 32 bits, as the platform's cast does (2^32 + 5 gives 5); boolean 0/1;
    //                 text: leading white space, optional sign, decimal digits up to the first other
    //                 character, clamped to the 32-bit range ("  12x" gives 12, "abc" gives 0); else 0.
    //   integerValue: the same in 64 bits (a real clamped, a text clamped to the 64-bit range).
    //   doubleValue:  numbers by value; text: its leading decimal number ("2.5kg" gives 2.5); else 0.
    //   boolValue:    numbers: non-zero; text as the platform's string reads it: white space, an optional
    //                 sign and leading zeros skipped, then true on Y, y, T, t or a digit 1-9; else false.
    std::int32_t intValue() const;
    std::int64_t integerValue() const;
    double doubleValue() const;
    bool boolValue() const;

    // The "%@" text: a text as is, an integer in decimal, a real in its shortest round-trip form ("1.5",
    // "2"), a boolean "1" or "0", null "<null>", a date "2001-01-01 00:00:00 +0000", data "<0102abcd>",
    // arrays and dictionaries in the platform's old-style property-list form.
    std::string description() const;

    // True when no null is held anywhere inside: only such values can be stored as a property list.
    bool isPropertyListValue() const;
    // A copy without the nulls inside: dictionary entries and array elements that are null are left out
    // (a null itself gives a null). What a store does with a JSON item before saving it.
    Value withoutNulls() const;

    // Arrays and dictionaries: the number of elements; 0 for other kinds.
    std::size_t size() const;
    // Dictionary lookup and array index. A missing key, an index out of range or another kind gives a
    // shared null, so lookups chain: item["data"]["content"].
    const Value& operator[](std::string_view key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    template <std::integral I>
    const Value& operator[](I index) const {
        if constexpr (std::signed_integral<I>)
            if (index < 0) return null();
        return element(std::size_t(index));
    }

    // Mutable access for building values; a value of another kind becomes an empty container first.
    Array& editArray();
    Dictionary& editDictionary();

    // Same kind and equal contents (dictionaries regardless of order; integer 1 and real 1.0 differ).
    friend bool operator==(const Value& a, const Value& b);

    static const Value& null();

private:
    const Value& element(std::size_t index) const;

    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Date, Bytes,
                                 std::shared_ptr<Array>, std::shared_ptr<Dictionary>>;
    Storage storage_;
};

}  // namespace core

// Dictionary needs Value complete; including it here lets users of Value name dictionaries directly.
#include "platform/core/Dictionary.h"
