/*
 * Builds a tree of Values from the bytes of a binary property list, with a loop over an explicit
 * stack of frames. read() first takes the sizes and the table's position from the trailer, on
 * which the later bounds checks rest, then visits the top object. For each object locate() finds
 * its contents and checks that they fit; scalar() then makes a finished value, or a new frame is
 * pushed for a container. A finished value goes into the frame on top of the stack, or becomes the
 * root when none is left. The element and byte counters are not reset by read(), so they carry
 * over to a second call.
 */
#include "platform/core/detail/BinaryPlistReader.h"

#include "platform/core/PropertyList.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace core::detail {

namespace {

// Object kinds, the high half of an object's marker byte.
enum Type : unsigned {
    simpleType = 0x0,  // false 0x08, true 0x09; null and fill bytes hold no value
    integerType = 0x1,
    realType = 0x2,
    dateType = 0x3,
    dataType = 0x4,
    asciiTextType = 0x5,
    utf16TextType = 0x6,
    uidType = 0x8,
    arrayType = 0xA,
    setType = 0xC,
    dictionaryType = 0xD,
};

// Returns false in every case, so that a caller can report the reason and give up in one return
// statement; a null `error` drops the reason.
bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

bool damaged(std::string* error) { return fail(error, "damaged binary property list"); }

// Expects a code point that is no surrogate and at most 0x10FFFF, which text() sees to. For
// example 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

// A container being filled: its references lie at `refs`, a dictionary's keys first, then its values.
struct BinaryPlistReader::Frame {
    std::uint64_t object;
    // Owned here while it is being filled; read() moves it out once `next` reaches `count`.
    Value container;
    Array* array = nullptr;            // the container's elements, when it is an array or a set
    Dictionary* dictionary = nullptr;  // or its entries
    // Byte position in the list of the first reference, not an object index.
    std::size_t refs = 0;
    std::uint64_t count = 0;  // elements, or a dictionary's entries
    std::uint64_t next = 0;
    std::string key{};  // the key of the dictionary entry being made
};

bool BinaryPlistReader::readTrailer(std::string* error) {
    if (b_.size() < 8 + 32) return fail(error, "binary property list too short");
    // The trailer starts here, and the offset table must end at or before this point.
    std::size_t t = b_.size() - 32;
    offsetSize_ = unsigned(std::uint8_t(b_[t + 6]));
    refSize_ = unsigned(std::uint8_t(b_[t + 7]));
    count_ = be(t + 8, 8);
    top_ = be(t + 16, 8);
    table_ = be(t + 24, 8);
    // Dividing the room left for the table, instead of multiplying the count, keeps a huge count
    // from overflowing. With 10 bytes of room and 2-byte offsets, 5 objects pass and 6 are
    // refused. It also bounds count_ by the size of the input, on which the allocation in read()
    // depends.
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count_ == 0 || top_ >= count_ ||
        table_ < 8 || table_ > t || count_ > (t - table_) / offsetSize_)
        return fail(error, "binary property list with a damaged trailer");
    return true;
}

std::optional<Value> BinaryPlistReader::read(std::string* error) {
    if (!readTrailer(error)) return std::nullopt;
    std::vector<bool> opened(count_, false);  // containers being filled, to find one inside itself
    std::vector<Frame> stack;
    std::optional<Value> root;
    // Hands a finished value to the innermost open container. For a dictionary the key was stored
    // in the frame before its value was visited, so it is still there even when that value was a
    // whole container.
    auto place = [&](Value&& v) {
        if (stack.empty()) {
            root = std::move(v);
            return;
        }
        Frame& f = stack.back();
        if (f.array)
            f.array->push_back(std::move(v));
        else
            f.dictionary->set(std::move(f.key), std::move(v));
    };
    // Places a scalar object's value, or opens a frame for a container.
    auto visit = [&](std::uint64_t index) {
        Object object;
        if (!counted(error)) return false;
        if (!locate(index, object)) return damaged(error);
        if (object.type != arrayType && object.type != setType && object.type != dictionaryType) {
            Value v;
            // The contents are counted before they are built, so a text or data object over the
            // limit is refused without being copied.
            if (!countedContents(object, error) || !scalar(object, v, error)) return false;
            place(std::move(v));
            return true;
        }
        // Only containers still open count as a cycle. The same array referred to twice by one
        // parent is fine, as its flag is cleared when its first copy is finished.
        if (opened[index]) return fail(error, "binary property list that contains itself");
        if (stack.size() >= PropertyList::maxDepth)
            return fail(error, "property list nested deeper than " + std::to_string(PropertyList::maxDepth) +
                                   " levels");
        // Every element is counted against maxElements, so no more room than that is ever needed.
        const auto room = std::size_t(std::min<std::uint64_t>(object.count, PropertyList::maxElements));
        Frame& f = stack.emplace_back(
            Frame{index, object.type == dictionaryType ? Value(Dictionary()) : Value(Array())});
        if (object.type == dictionaryType) {
            f.dictionary = &f.container.editDictionary();
            f.dictionary->reserve(room);
        } else {
            f.array = &f.container.editArray();
            f.array->reserve(room);
        }
        f.refs = object.at;
        f.count = object.count;
        opened[index] = true;
        return true;
    };
    if (!visit(top_)) return std::nullopt;
    while (!stack.empty()) {
        Frame& f = stack.back();
        // An empty container arrives here at once, with both numbers 0. The frame must be popped
        // before the value is placed, or the container would be put into itself instead of its
        // parent.
        if (f.next == f.count) {
            Value done = std::move(f.container);
            opened[f.object] = false;
            stack.pop_back();
            place(std::move(done));
            continue;
        }
        std::uint64_t child = reference(f.refs + std::size_t(f.next) * refSize_);
        if (f.dictionary) {
            if (!readKey(child, f.key, error)) return std::nullopt;
            // Values follow all the keys. With 3 entries, 1-byte references and refs at 50, entry
            // 1 has its key reference at 51 and its value reference at 50 + 3 + 1 = 54.
            child = reference(f.refs + std::size_t(f.count + f.next) * refSize_);
        }
        // Advanced before the visit, because the visit may push a frame and move this one; on
        // return to this frame the next entry is then due.
        ++f.next;
        if (!visit(child)) return std::nullopt;  // may grow `stack`: `f` is not used past this
    }
    return root;
}

// The key counts as an element of its own, so a dictionary entry with a scalar value uses up two.
// An object that is no text makes the whole list damaged.
bool BinaryPlistReader::readKey(std::uint64_t index, std::string& key, std::string* error) {
    Object object;
    if (!counted(error)) return false;
    if (!locate(index, object)) return damaged(error);
    if (!countedContents(object, error)) return false;
    return text(object, key) || damaged(error);
}

// On success the contents, `count` units from `at`, end at or before the offset table, so the
// callers read them without further checks. An index from a reference may be anything and is
// checked here first.
bool BinaryPlistReader::locate(std::uint64_t index, Object& found) const {
    if (index >= count_) return false;
    std::uint64_t offset = be(std::size_t(table_ + index * offsetSize_), offsetSize_);
    // Objects lie between the 8-byte header and the offset table.
    if (offset < 8 || offset >= table_) return false;
    std::size_t at = std::size_t(offset);
    const unsigned marker = std::uint8_t(b_[at++]);
    found.type = marker >> 4;
    found.info = marker & 0xF;
    std::uint64_t unit = 0;  // bytes per counted unit of the contents
    switch (found.type) {
    case simpleType: found.count = 0; break;
    case integerType:
        // The low half is a power of two: 0x13 is an integer of 1 << 3 = 8 bytes, and 4 gives the
        // longest accepted, 16 bytes.
        if (found.info > 4) return false;
        found.count = 1u << found.info;
        break;
    case realType:
        if (found.info != 2 && found.info != 3) return false;
        found.count = 1u << found.info;
        break;
    case dateType:
        if (found.info != 3) return false;
        found.count = 8;
        break;
    case uidType: found.count = found.info + 1; break;
    case dataType:
    case asciiTextType: unit = 1; break;
    case utf16TextType: unit = 2; break;
    case arrayType:
    case setType: unit = refSize_; break;
    case dictionaryType: unit = 2 * std::uint64_t(refSize_); break;
    default: found.count = 0; break;  // no value; scalar() says so
    }
    if (unit != 0) {
        found.count = found.info;
        // A low half below 15 is the count itself. The bytes 5F 10 14 mean a text whose count is
        // in a 1-byte integer, 0x14, so 20 characters starting three bytes after the marker's
        // position.
        if (found.info == 0xF) {  // the count follows as an integer object
            if (at >= table_) return false;
            const unsigned intMarker = std::uint8_t(b_[at]);
            const unsigned width = 1u << (intMarker & 0xF);
            if ((intMarker >> 4) != integerType || width > 8 || at + 1 + width > table_) return false;
            found.count = be(at + 1, width);
            at += 1 + width;
        }
        // Divided, not multiplied, as a count read from 8 bytes could overflow. `at` is at most
        // table_ here, so the subtraction cannot wrap.
        if (found.count > (table_ - at) / unit) return false;
    } else if (found.count > table_ - at) {
        return false;
    }
    found.at = at;
    return true;
}

bool BinaryPlistReader::scalar(const Object& object, Value& out, std::string* error) const {
    switch (object.type) {
    case simpleType:
        // Other low halves, null among them, leave the switch and are refused as an unknown kind.
        if (object.info != 0x8 && object.info != 0x9) break;
        out = Value(object.info == 0x9);
        return true;
    case integerType: {
        // Writers use 16 bytes for 64-bit values past INT64_MAX (some also for negative ones): the low 8
        // bytes hold the value, which wraps to a negative integer as Value's own constructor does.
        const std::size_t width = std::min<std::size_t>(object.count, 8);
        // Shorter integers are extended with zeros: one byte FF gives 255, while eight bytes FF
        // give -1.
        out = Value(std::int64_t(be(object.at + object.count - width, unsigned(width))));
        return true;
    }
    case realType:
        if (object.count == 4) {
            out = Value(double(std::bit_cast<float>(std::uint32_t(be(object.at, 4)))));
        } else {
            out = Value(std::bit_cast<double>(be(object.at, 8)));
        }
        return true;
    case dateType: out = Value(Date{std::bit_cast<double>(be(object.at, 8))}); return true;
    case dataType: {
        const auto* p = reinterpret_cast<const std::uint8_t*>(b_.data()) + object.at;
        out = Value(Bytes(p, p + object.count));
        return true;
    }
    case asciiTextType:
    case utf16TextType: {
        std::string s;
        if (!text(object, s)) return damaged(error);
        out = Value(std::move(s));
        return true;
    }
    case uidType: return fail(error, "property list holds a keyed-archive reference");
    default: break;
    }
    return fail(error, "property list holds an element of an unknown kind");
}

// False for an object that is no text or for unpaired surrogates; `out` may then hold the part
// converted so far.
bool BinaryPlistReader::text(const Object& object, std::string& out) const {
    if (object.type == asciiTextType) {
        out.assign(b_.data() + object.at, std::size_t(object.count));
        return true;
    }
    if (object.type != utf16TextType) return false;
    out.clear();
    // A lower bound: a single unit gives at least one byte, and a pair of units gives four.
    out.reserve(std::size_t(object.count));
    for (std::uint64_t i = 0; i < object.count; ++i) {
        char32_t c = char32_t(be(object.at + std::size_t(i) * 2, 2));
        if (c >= 0xDC00 && c <= 0xDFFF) return false;  // a second half alone
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (++i == object.count) return false;
            const auto low = char32_t(be(object.at + std::size_t(i) * 2, 2));
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, c);
    }
    return true;
}

// A width above 8 would push the leading bytes out of the result.
std::uint64_t BinaryPlistReader::be(std::size_t at, unsigned width) const {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) v = (v << 8) | std::uint8_t(b_[at + i]);
    return v;
}

// Called before an object is located, so each reference followed costs one element, and an object
// shared by many parents is counted anew for each copy.
bool BinaryPlistReader::counted(std::string* error) {
    if (++elements_ <= PropertyList::maxElements) return true;
    return fail(error, "binary property list expands to more than " + std::to_string(PropertyList::maxElements) +
                           " elements");
}

bool BinaryPlistReader::countedContents(const Object& object, std::string* error) {
    // A UTF-16 unit takes up to three bytes in UTF-8.
    const std::uint64_t bytes = object.type == dataType || object.type == asciiTextType ? object.count
                                : object.type == utf16TextType                       ? object.count * 3
                                                                                     : 0;
    // UTF-16 is charged at its upper bound, so 100 units count as 300 bytes even when they are
    // plain ASCII. The product cannot overflow, since locate() has held the count to the bytes
    // present.
    contentBytes_ += bytes;
    if (contentBytes_ <= PropertyList::maxExpandedBytes) return true;
    return fail(error, "binary property list expands to more than " +
                           std::to_string(PropertyList::maxExpandedBytes) + " bytes of texts and data");
}

}  // namespace core::detail
