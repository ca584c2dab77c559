#include "platform/core/PropertyList.h"

#include <plist/plist.h>

#include <cmath>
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

// --- checks made before libplist sees the bytes: it recurses without a bound and copies shared objects

bool startsWith(std::string_view s, std::size_t at, std::string_view prefix) {
    return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

// The nesting of <array> and <dict> elements, counted over the raw text; comments and character data
// sections are skipped. A well-formed file's count is its depth; anything else libplist refuses anyway.
bool xmlDepthWithinLimit(std::string_view s) {
    std::size_t depth = 0;
    for (std::size_t i = s.find('<'); i != std::string_view::npos; i = s.find('<', i + 1)) {
        if (startsWith(s, i, "<!--")) {
            i = s.find("-->", i);
            if (i == std::string_view::npos) return true;
        } else if (startsWith(s, i, "<![CDATA[")) {
            i = s.find("]]>", i);
            if (i == std::string_view::npos) return true;
        } else {
            bool closing = startsWith(s, i, "</");
            std::size_t name = i + (closing ? 2 : 1);
            std::size_t length = startsWith(s, name, "array") ? 5 : startsWith(s, name, "dict") ? 4 : 0;
            if (length == 0 || name + length >= s.size()) continue;
            char after = s[name + length];
            if (after != '>' && after != '/' && after != ' ' && after != '\t' && after != '\n' && after != '\r')
                continue;
            std::size_t end = s.find('>', name);
            bool empty = end != std::string_view::npos && s[end - 1] == '/';
            if (closing) {
                if (depth > 0) --depth;
            } else if (!empty && ++depth > PropertyList::maxDepth) {
                return false;
            }
        }
    }
    return true;
}

// Walks the object graph of a binary list (format "bplist00": objects, then a table of their offsets,
// then a 32-byte trailer) and checks depth, cycles and the size the list expands to.
class BinaryCheck {
public:
    explicit BinaryCheck(std::string_view bytes) : b_(bytes) {}

    bool run(std::string* error) {
        if (b_.size() < 8 + 32) return fail(error, "binary property list too short");
        std::size_t t = b_.size() - 32;
        offsetSize_ = unsigned(std::uint8_t(b_[t + 6]));
        refSize_ = unsigned(std::uint8_t(b_[t + 7]));
        count_ = be(t + 8, 8);
        std::uint64_t top = be(t + 16, 8);
        table_ = be(t + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count_ == 0 || top >= count_ ||
            table_ < 8 || table_ > t || count_ > (t - table_) / offsetSize_)
            return fail(error, "binary property list with a damaged trailer");

        // Per object: 0 not seen, inProgress while its children are walked, else 1 + the elements below.
        constexpr std::uint32_t inProgress = std::numeric_limits<std::uint32_t>::max();
        std::vector<std::uint32_t> expanded(count_, 0);
        struct Frame {
            std::uint64_t object;
            std::vector<std::uint64_t> children;
            std::size_t next = 0;
            std::uint64_t size = 1;
        };
        std::vector<Frame> stack;
        auto visit = [&](std::uint64_t object) -> bool {
            std::vector<std::uint64_t> children;
            bool container = false;
            if (!childrenOf(object, children, container)) return fail(error, "damaged binary property list");
            if (!container) {
                expanded[object] = 1;
                return true;
            }
            if (stack.size() >= PropertyList::maxDepth) return fail(error, tooDeep());
            expanded[object] = inProgress;
            stack.push_back({object, std::move(children)});
            return true;
        };
        if (!visit(top)) return false;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == f.children.size()) {
                expanded[f.object] = std::uint32_t(f.size);
                std::uint64_t size = f.size;
                stack.pop_back();
                if (!stack.empty() && !add(stack.back().size, size, error)) return false;
                continue;
            }
            std::uint64_t child = f.children[f.next++];
            if (expanded[child] == inProgress) return fail(error, "binary property list that contains itself");
            if (expanded[child] == 0 && !visit(child)) return false;
            if (expanded[child] != inProgress && !add(stack.back().size, expanded[child], error)) return false;
        }
        return true;
    }

private:
    static bool add(std::uint64_t& total, std::uint64_t more, std::string* error) {
        total += more;
        if (total > PropertyList::maxElements)
            return fail(error, "binary property list expands to more than " +
                                   std::to_string(PropertyList::maxElements) + " elements");
        return true;
    }

    // Big-endian unsigned of `width` bytes at `at`; callers check the bounds.
    std::uint64_t be(std::size_t at, unsigned width) const {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < width; ++i) v = (v << 8) | std::uint8_t(b_[at + i]);
        return v;
    }

    bool childrenOf(std::uint64_t object, std::vector<std::uint64_t>& children, bool& container) const {
        std::uint64_t offset = be(std::size_t(table_ + object * offsetSize_), offsetSize_);
        if (offset < 8 || offset >= table_) return false;
        std::size_t at = std::size_t(offset);
        unsigned marker = std::uint8_t(b_[at]);
        unsigned type = marker >> 4;
        container = type == 0xA || type == 0xC || type == 0xD;  // array, set, dictionary
        if (!container) return true;
        std::uint64_t n = marker & 0xF;
        ++at;
        if (n == 0xF) {
            if (at >= table_) return false;
            unsigned intMarker = std::uint8_t(b_[at]);
            unsigned width = 1u << (intMarker & 0xF);
            if ((intMarker >> 4) != 1 || width > 8 || at + 1 + width > table_) return false;
            n = be(at + 1, width);
            at += 1 + width;
        }
        if (type == 0xD) {
            if (n > table_) return false;
            n *= 2;  // keys, then values
        }
        if (n > (table_ - at) / refSize_) return false;
        children.reserve(std::size_t(n));
        for (std::uint64_t i = 0; i < n; ++i, at += refSize_) {
            std::uint64_t ref = be(at, refSize_);
            if (ref >= count_) return false;
            children.push_back(ref);
        }
        return true;
    }

    std::string_view b_;
    unsigned offsetSize_ = 0, refSize_ = 0;
    std::uint64_t count_ = 0, table_ = 0;
};

// --- libplist nodes to and from Values

bool toValue(plist_t node, Value& out, std::string* error) {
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
    case PLIST_ARRAY: {
        Array array;
        std::uint32_t n = plist_array_get_size(node);
        array.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            Value element;
            if (!toValue(plist_array_get_item(node, i), element, error)) return false;
            array.push_back(std::move(element));
        }
        out = Value(std::move(array));
        return true;
    }
    case PLIST_DICT: {
        Dictionary dictionary;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        while (ok) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!key) break;
            std::string k(key);
            std::free(key);
            Value v;
            ok = toValue(item, v, error);
            if (ok) dictionary.set(std::move(k), std::move(v));
        }
        std::free(it);
        if (!ok) return false;
        out = Value(std::move(dictionary));
        return true;
    }
    case PLIST_UID: return fail(error, "property list holds a keyed-archive reference");
    default: return fail(error, "property list holds an element of an unknown kind");
    }
}

bool checkEncodable(const Value& v, std::size_t depth, std::string* error) {
    switch (v.kind()) {
    case Value::Kind::Null: return fail(error, "a null cannot be stored in a property list");
    case Value::Kind::Text:
        if (v.text().find('\0') != std::string::npos)
            return fail(error, "a text holding a NUL character cannot be stored in a property list");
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
            if (!checkEncodable(e, depth + 1, error)) return false;
        return true;
    case Value::Kind::Dictionary:
        if (depth >= PropertyList::maxDepth) return fail(error, tooDeep());
        for (const auto& [key, value] : v.dictionary()) {
            if (key.find('\0') != std::string::npos)
                return fail(error, "a key holding a NUL character cannot be stored in a property list");
            if (!checkEncodable(value, depth + 1, error)) return false;
        }
        return true;
    default: return true;
    }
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
    bool binary = plist_is_binary(bytes.data(), std::uint32_t(bytes.size()));
    if (binary) {
        if (!BinaryCheck(bytes).run(error)) return std::nullopt;
    } else if (!xmlDepthWithinLimit(bytes)) {
        return noValue(error, tooDeep());
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), std::uint32_t(bytes.size()), &root);
    PlistPtr owner(root);
    if (!root) return noValue(error, binary ? "damaged binary property list" : "not a property list");
    Value value;
    if (!toValue(root, value, error)) return std::nullopt;
    if (format) *format = binary ? Format::Binary : Format::Xml;
    return value;
}

bool PropertyList::isEncodable(const Value& value, std::string* error) { return checkEncodable(value, 0, error); }

std::optional<std::string> PropertyList::encode(const Value& value, Format format, std::string* error) {
    if (!isEncodable(value, error)) return std::nullopt;
    PlistPtr root(toNode(value));
    char* out = nullptr;
    std::uint32_t length = 0;
    if (format == Format::Xml)
        plist_to_xml(root.get(), &out, &length);
    else
        plist_to_bin(root.get(), &out, &length);
    if (!out) return noValue(error, "libplist could not write the property list");
    std::string bytes(out, length);
    if (format == Format::Xml)
        plist_to_xml_free(out);
    else
        plist_to_bin_free(out);
    return bytes;
}

}  // namespace core
