/*
 * Converts JSON text to Value trees and back, leaving tokenizing, number formatting and string
 * escaping to nlohmann::json. For decoding, the parser sends events to a Builder, which keeps the
 * open containers on its own stack and attaches each one to its parent when it closes; a false
 * result from an event stops the parse. Encoding walks the Value recursively and appends to one
 * shared string, going through the library only for keys and scalars.
 */
#include "platform/core/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace core {

namespace {

// Builds Values straight from the parser's events: no intermediate tree, and the depth is checked as
// containers open (the parser itself is not recursive).
class Builder {
public:
    using json = nlohmann::json;

    explicit Builder(std::size_t maxValues) : maxValues_(maxValues) {}

    // Stays empty until the outermost value is complete: a container gets here only when it
    // closes.
    std::optional<Value> root;
    std::string error;

    bool null() { return counted() && add(Value()); }
    bool boolean(bool b) { return counted() && add(Value(b)); }
    bool number_integer(json::number_integer_t i) { return counted() && add(Value(std::int64_t(i))); }
    // The parser reports non-negative integers here. 9223372036854775807 still fits and stays an
    // integer; 9223372036854775808 becomes a real, since the cast would otherwise turn it
    // negative.
    bool number_unsigned(json::number_unsigned_t u) {
        if (!counted()) return false;
        if (u > json::number_unsigned_t(std::numeric_limits<std::int64_t>::max())) return add(Value(double(u)));
        return add(Value(std::int64_t(u)));
    }
    // Integers too large for 64 bits also arrive here, because the parser falls back to floating
    // point for them.
    bool number_float(json::number_float_t d, const json::string_t&) { return counted() && add(Value(double(d))); }
    bool string(json::string_t& s) { return counted() && add(Value(std::move(s))); }
    bool binary(json::binary_t&) { return fail("binary values are no JSON"); }
    // The key waits in the object's frame until add() takes it with the value that follows.
    bool key(json::string_t& k) {
        if (!counted()) return false;
        stack_.back().key = std::move(k);
        return true;
    }
    bool start_object(std::size_t) { return counted() && open(Value(Dictionary())); }
    bool start_array(std::size_t) { return counted() && open(Value(Array())); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        if (error.empty()) error = "not valid JSON at byte " + std::to_string(position) + ": " + e.what();
        return false;
    }

private:
    // One open container; `key` is used only while the container is a dictionary.
    struct Frame {
        Value container;
        std::string key;
    };

    bool fail(std::string reason) {
        error = std::move(reason);
        return false;
    }
    // Counts before anything is stored. {"a":1} counts three (object, key, number), so with a
    // bound of 2 it fails at the number.
    bool counted() {
        if (++values_ <= maxValues_) return true;
        return fail("JSON of more than " + std::to_string(maxValues_) + " values");
    }
    bool open(Value container) {
        if (stack_.size() >= Json::maxDepth)
            return fail("JSON nested deeper than " + std::to_string(Json::maxDepth) + " levels");
        stack_.push_back({std::move(container), {}});
        return true;
    }
    // The frame must be popped before add() runs, so that the finished container goes into its
    // parent, or becomes the root when none is left.
    bool close() {
        Value done = std::move(stack_.back().container);
        stack_.pop_back();
        return add(std::move(done));
    }
    bool add(Value v) {
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        if (top.container.isArray())
            top.container.editArray().push_back(std::move(v));
        else
            top.container.editDictionary().set(std::move(top.key), std::move(v));
        return true;
    }

    std::vector<Frame> stack_;
    std::size_t maxValues_;
    std::size_t values_ = 0;
};

// Each three bytes form a 24-bit number written as four 6-bit digits; a short last group is padded
// with '='. The single byte 0x4D gives digits 19 and 16, hence "TQ==".
std::string base64(const Bytes& data) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        std::uint32_t n = std::uint32_t(data[i]) << 16;
        if (i + 1 < data.size()) n |= std::uint32_t(data[i + 1]) << 8;
        if (i + 2 < data.size()) n |= data[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < data.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < data.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// "2001-01-01 00:00:00 +0000" becomes "2001-01-01T00:00:00Z".
std::string isoDate(Date date) {
    std::string text = Value(date).description();
    // The length and suffix checks keep the fixed offsets valid; a description of any other shape
    // is returned unchanged.
    if (text.size() == 25 && text.compare(19, 6, " +0000") == 0) {
        text[10] = 'T';
        text.replace(19, 6, "Z");
    }
    return text;
}

nlohmann::json scalarJson(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Boolean: return v.boolValue();
    case Value::Kind::Integer: return v.integerValue();
    case Value::Kind::Real: {
        double d = v.doubleValue();
        return std::isfinite(d) ? nlohmann::json(d) : nlohmann::json(nullptr);
    }
    case Value::Kind::Text: return v.text();
    case Value::Kind::Date: return isoDate(v.date());
    case Value::Kind::Data: return base64(v.data());
    case Value::Kind::Array:
    case Value::Kind::Dictionary: break;  // written by encodeInto, which keeps the dictionary's order
    }
    return nullptr;
}

// `indent` is the nesting level of `v` itself: elements go one level deeper and the closing
// bracket returns to it. Pretty style puts two spaces per level.
void encodeInto(const Value& v, Json::Style style, int indent, std::string& out) {
    auto newline = [&](int level) {
        if (style == Json::Style::Pretty) {
            out += '\n';
            out.append(std::size_t(level) * 2, ' ');
        }
    };
    if (v.isArray()) {
        if (v.array().empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const Value& e : v.array()) {
            if (!first) out += ',';
            first = false;
            newline(indent + 1);
            encodeInto(e, style, indent + 1, out);
        }
        newline(indent);
        out += ']';
    } else if (v.isDictionary()) {
        if (v.dictionary().empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, value] : v.dictionary()) {
            if (!first) out += ',';
            first = false;
            newline(indent + 1);
            // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would
            // throw.
            out += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            out += style == Json::Style::Pretty ? ": " : ":";
            encodeInto(value, style, indent + 1, out);
        }
        newline(indent);
        out += '}';
    } else {
        out += scalarJson(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace

std::optional<Value> Json::decode(std::string_view bytes, std::string* error, std::size_t maxValues) {
    Builder builder(maxValues);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &builder);
    } catch (const std::exception& e) {
        builder.error = e.what();
    }
    // A root alone does not prove success: for "1 x" it is set before the parser reaches the
    // trailing text and fails, so `ok` must hold too.
    if (!ok || !builder.root) {
        if (error) *error = builder.error.empty() ? "not valid JSON" : builder.error;
        return std::nullopt;
    }
    return std::move(builder.root);
}

std::string Json::encode(const Value& value, Style style) {
    std::string out;
    encodeInto(value, style, 0, out);
    return out;
}

}  // namespace core
