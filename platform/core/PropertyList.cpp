#include "platform/core/PropertyList.h"

#include "platform/core/detail/BinaryPlistReader.h"
#include "platform/core/detail/LargeStackThread.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace core {

namespace {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

std::nullopt_t noValue(std::string* error, std::string reason) {
    fail(error, std::move(reason));
    return std::nullopt;
}

std::string tooDeep() { return "property list nested deeper than " + std::to_string(PropertyList::maxDepth) + " levels"; }

// --- bounds kept before and while libplist reads: it frees every tree it builds, also the half-built
// one after a parse error, by recursion, one frame of about 50 bytes per level

// What an XML text can hold at most, whatever comments, declarations or sections it contains: every
// element libplist makes starts at a '<' followed by no '/', and every array and dictionary at "<array"
// or "<dict" (names are matched case for case).
struct XmlMarkup {
    std::size_t elements = 0;
    std::size_t containers = 0;
};

XmlMarkup countMarkup(std::string_view s) {
    XmlMarkup count;
    for (std::size_t i = s.find('<'); i != std::string_view::npos; i = s.find('<', i + 1)) {
        std::string_view rest = s.substr(i + 1);
        if (rest.starts_with('/')) continue;
        ++count.elements;
        if (rest.starts_with("array") || rest.starts_with("dict")) ++count.containers;
    }
    return count;
}

// Up to this many levels libplist's recursion fits on any thread's stack; beyond, the parse gets a
// stack of its own sized for the levels the text can hold.
constexpr std::size_t levelsOnAnyStack = 1024;
constexpr std::size_t stackPerLevel = 256;  // five times what libplist uses
constexpr std::size_t stackBase = std::size_t(1) << 20;

// The nesting of arrays and dictionaries in a parsed tree, counted without recursion; stops counting
// once past maxDepth.
std::size_t depthOf(plist_t root) {
    struct Pending {
        plist_t node;
        std::size_t depthAbove;
    };
    std::vector<Pending> pending{{root, 0}};
    std::size_t deepest = 0;
    while (!pending.empty()) {
        Pending p = pending.back();
        pending.pop_back();
        plist_type type = plist_get_node_type(p.node);
        if (type != PLIST_ARRAY && type != PLIST_DICT) continue;
        std::size_t depth = p.depthAbove + 1;
        if (depth > PropertyList::maxDepth) return depth;
        deepest = std::max(deepest, depth);
        if (type == PLIST_ARRAY) {
            std::uint32_t n = plist_array_get_size(p.node);
            for (std::uint32_t i = 0; i < n; ++i) pending.push_back({plist_array_get_item(p.node, i), depth});
            continue;
        }
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(p.node, &it);
        for (;;) {
            plist_t item = nullptr;
            plist_dict_next_item(p.node, it, nullptr, &item);
            if (!item) break;
            pending.push_back({item, depth});
        }
        std::free(it);
    }
    return deepest;
}

// libplist's tree of an XML text, or none and the reason. A tree nested deeper than maxDepth is refused
// (and freed) on the stack it was built on, so nothing here ever recurses on it.
PlistPtr parseXml(std::string_view bytes, std::size_t levels, std::string* error) {
    plist_t root = nullptr;
    bool deep = false;
    auto read = [&] {
        plist_from_memory(bytes.data(), std::uint32_t(bytes.size()), &root);
        if (root && depthOf(root) > PropertyList::maxDepth) {
            plist_free(root);
            root = nullptr;
            deep = true;
        }
    };
    if (levels <= levelsOnAnyStack) {
        read();
    } else if (!detail::LargeStackThread::run(stackBase + levels * stackPerLevel, read)) {
        fail(error, "no memory to read a property list this large");
        return nullptr;
    }
    if (!root) fail(error, deep ? tooDeep() : "not a property list");
    return PlistPtr(root);
}

// --- libplist nodes to and from Values

// The value of a node that is no array or dictionary; toValue makes those.
bool scalarValue(plist_t node, Value& out, std::string* error) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = Value(b != 0);
        return true;
    }
    case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        out = Value(std::int64_t(u));  // negative integers come back as two's complement
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        out = Value(d);
        return true;
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        out = Value(std::string(s ? s : "", s ? std::size_t(length) : 0));
        return true;
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // libplist splits its stored seconds into the whole part toward zero and the size of the rest,
        // so before 2001 the fraction counts backward. (Between -1 and 0 the sign is lost altogether.)
        double fraction = std::abs(double(microseconds)) / 1e6;
        out = Value(Date{seconds < 0 ? double(seconds) - fraction : double(seconds) + fraction});
        return true;
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
        out = Value(p ? Bytes(bytes, bytes + length) : Bytes());
        return true;
    }
    case PLIST_UID: return fail(error, "property list holds a keyed-archive reference");
    default: return fail(error, "property list holds an element of an unknown kind");
    }
}


// libplist's tree as Values, built without recursion (a frame for each open container), so that no
// caller's stack bounds the depth it takes. Containers are sized from their node counts up front, and
// elements are moved into them, never copied.
bool toValue(plist_t root, Value& out, std::string* error) {
    struct Frame {
        plist_t node;
        Value container;
        Array* array = nullptr;            // the container's elements, when it is an array
        Dictionary* dictionary = nullptr;  // or its entries
        std::uint32_t next = 0;            // an array's next element
        std::uint32_t size = 0;            // an array's element count
        plist_dict_iter it = nullptr;      // a dictionary's iterator
        std::string key{};                 // the key of the dictionary entry being made
    };
    std::vector<Frame> open;
    auto place = [&](Value&& v) {
        if (open.empty()) {
            out = std::move(v);
            return;
        }
        Frame& f = open.back();
        if (f.array)
            f.array->push_back(std::move(v));
        else
            f.dictionary->set(std::move(f.key), std::move(v));
    };
    auto begin = [&](plist_t node) {
        switch (plist_get_node_type(node)) {
        case PLIST_ARRAY: {
            Frame& f = open.emplace_back(Frame{node, Value(Array())});
            f.array = &f.container.editArray();
            f.size = plist_array_get_size(node);
            f.array->reserve(f.size);
            return true;
        }
        case PLIST_DICT: {
            Frame& f = open.emplace_back(Frame{node, Value(Dictionary())});
            f.dictionary = &f.container.editDictionary();
            f.dictionary->reserve(plist_dict_get_size(node));
            plist_dict_new_iter(node, &f.it);
            return true;
        }
        default: {
            Value v;
            if (!scalarValue(node, v, error)) return false;
            place(std::move(v));
            return true;
        }
        }
    };
    bool ok = begin(root);
    while (ok && !open.empty()) {
        Frame& f = open.back();
        plist_t child = nullptr;
        if (f.array) {
            if (f.next < f.size) child = plist_array_get_item(f.node, f.next++);
        } else {
            char* key = nullptr;
            plist_dict_next_item(f.node, f.it, &key, &child);
            if (key) {
                f.key.assign(key);
                std::free(key);
            } else {
                child = nullptr;
            }
        }
        if (child) {
            ok = begin(child);  // may grow `open`: `f` is not used past this
            continue;
        }
        Value done = std::move(f.container);
        std::free(f.it);
        open.pop_back();
        place(std::move(done));
    }
    for (Frame& f : open) std::free(f.it);
    return ok;
}

// The code point of the UTF-8 sequence at `at`, moving `at` past it; none for a sequence that is not
// UTF-8 (cut off, overlong, a surrogate, past U+10FFFF).
std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& at) {
    const auto lead = std::uint8_t(s[at]);
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || s.size() - at < length) return std::nullopt;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = std::uint8_t(s[at + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    at += length;
    return c;
}

// Why a text or key cannot be stored, or nothing. libplist writes neither NUL nor bytes that are no
// UTF-8 correctly; XML 1.0 holds no control character but tab, line feed and carriage return, not even as
// a reference, nor U+FFFE or U+FFFF, so other readers refuse such a file (binary lists hold them).
std::optional<std::string> unstorable(std::string_view text, const char* what, PropertyList::Format format) {
    const std::string subject = std::string("a ") + what;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = nextCodePoint(text, at);
        if (!c) return subject + " that is not valid UTF-8 cannot be stored in a property list";
        if (*c == 0) return subject + " holding a NUL character cannot be stored in a property list";
        if (format == PropertyList::Format::Xml &&
            ((*c < 0x20 && *c != '\t' && *c != '\n' && *c != '\r') || *c == 0xFFFE || *c == 0xFFFF)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(*c));
            return subject + " holding the character " + code + " cannot be stored in an XML property list";
        }
    }
    return std::nullopt;
}

bool checkEncodable(const Value& v, PropertyList::Format format, std::size_t depth, std::string* error) {
    switch (v.kind()) {
    case Value::Kind::Null: return fail(error, "a null cannot be stored in a property list");
    case Value::Kind::Text:
        if (auto reason = unstorable(v.text(), "text", format)) return fail(error, std::move(*reason));
        return true;
    case Value::Kind::Date: {
        double s = v.date().sinceReferenceDate;
        if (!(s >= double(std::numeric_limits<std::int32_t>::min()) &&
              s < double(std::numeric_limits<std::int32_t>::max())))
            return fail(error, "a date outside the years 1933 to 2069 cannot be stored in a property list");
        return true;
    }
    case Value::Kind::Array:
        if (depth >= PropertyList::maxDepth) return fail(error, tooDeep());
        for (const Value& e : v.array())
            if (!checkEncodable(e, format, depth + 1, error)) return false;
        return true;
    case Value::Kind::Dictionary:
        if (depth >= PropertyList::maxDepth) return fail(error, tooDeep());
        for (const auto& [key, value] : v.dictionary()) {
            if (auto reason = unstorable(key, "key", format)) return fail(error, std::move(*reason));
            if (!checkEncodable(value, format, depth + 1, error)) return false;
        }
        return true;
    default: return true;
    }
}

// libplist writes a carriage return as it is, which XML readers take for a line end (and drop before a
// line feed); as a reference it stays itself. Raw ones appear only inside texts and keys.
std::string withCarriageReturnsEscaped(std::string xml) {
    for (std::size_t at = xml.find('\r'); at != std::string::npos; at = xml.find('\r', at + 5))
        xml.replace(at, 1, "&#13;");
    return xml;
}

// Only for values that passed checkEncodable.
plist_t toNode(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Boolean: return plist_new_bool(v.boolValue() ? 1 : 0);
    case Value::Kind::Integer: return plist_new_uint(std::uint64_t(v.integerValue()));
    case Value::Kind::Real: return plist_new_real(v.doubleValue());
    case Value::Kind::Text: return plist_new_string(v.text().c_str());
    case Value::Kind::Date: {
        double s = v.date().sinceReferenceDate;
        double whole = std::floor(s);
        auto microseconds = std::int32_t(std::lround((s - whole) * 1e6));
        if (microseconds == 1000000) whole += 1, microseconds = 0;
        return plist_new_date(std::int32_t(whole), microseconds);
    }
    case Value::Kind::Data: {
        const Bytes& d = v.data();
        return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case Value::Kind::Array: {
        plist_t array = plist_new_array();
        for (const Value& e : v.array()) plist_array_append_item(array, toNode(e));
        return array;
    }
    case Value::Kind::Dictionary: {
        plist_t dict = plist_new_dict();
        for (const auto& [key, value] : v.dictionary()) plist_dict_set_item(dict, key.c_str(), toNode(value));
        return dict;
    }
    case Value::Kind::Null: break;
    }
    return nullptr;
}

}  // namespace

std::optional<Value> PropertyList::decode(std::string_view bytes, std::string* error, Format* format) {
    if (bytes.empty()) return noValue(error, "empty property list");
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return noValue(error, "property list too large");
    // Binary lists are read here: building Values from libplist's tree of one costs twice its parse.
    if (plist_is_binary(bytes.data(), std::uint32_t(bytes.size()))) {
        std::optional<Value> value = detail::BinaryPlistReader(bytes).read(error);
        if (value && format) *format = Format::Binary;
        return value;
    }
    XmlMarkup markup = countMarkup(bytes);
    if (markup.elements > maxElements)
        return noValue(error, "property list of more than " + std::to_string(maxElements) + " elements");
    PlistPtr root = parseXml(bytes, markup.containers, error);
    if (!root) return std::nullopt;
    Value value;
    if (!toValue(root.get(), value, error)) return std::nullopt;
    if (format) *format = Format::Xml;
    return value;
}

bool PropertyList::isEncodable(const Value& value, std::string* error, Format format) {
    return checkEncodable(value, format, 0, error);
}

std::optional<std::string> PropertyList::encode(const Value& value, Format format, std::string* error) {
    if (!isEncodable(value, error, format)) return std::nullopt;
    PlistPtr root(toNode(value));
    char* out = nullptr;
    std::uint32_t length = 0;
    if (format == Format::Xml)
        plist_to_xml(root.get(), &out, &length);
    else
        plist_to_bin(root.get(), &out, &length);
    if (!out) return noValue(error, "libplist could not write the property list");
    std::string bytes(out, length);
    if (format == Format::Xml) {
        plist_to_xml_free(out);
        return withCarriageReturnsEscaped(std::move(bytes));
    }
    plist_to_bin_free(out);
    return bytes;
}

}  // namespace core
