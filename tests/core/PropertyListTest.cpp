/*
 * Round-trips values through PropertyList::encode and decode in XML and binary, then feeds decode
 * lists made by other writers, damaged ones, and ones built to exhaust stack or memory. sample()
 * supplies the value for the round trips, the cuts and the byte damage, while binaryOf() and its
 * relatives assemble binary lists byte by byte, so that a marker, reference or count can be wrong
 * on purpose. A refusal is checked from two sides: decode or encode gives no value, and the error
 * text is filled in. The depth limit is probed both exactly at maxDepth and one level past it.
 */
#include "platform/core/PropertyList.h"
#include "platform/core/detail/LargeStackThread.h"
#include "tests/support/PeakMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using core::Array;
using core::Bytes;
using core::Date;
using core::Dictionary;
using core::PropertyList;
using core::Value;

namespace {

using Format = PropertyList::Format;

// Builds one value holding the kinds both formats can store, so that a test can encode it and
// compare the decoded result for equality. The format is a parameter because dates and control
// characters must be chosen to survive that format; the binary sample would not come back
// unchanged from XML.
Value sample(Format format) {
    // XML keeps dates to the second; binary to the microsecond.
    Date when = format == Format::Xml ? Date{400000000} : Date{400000000.25};
    // XML holds no control characters but these three; binary holds them all.
    const char* title = format == Format::Xml ? "Café <&> \"quoted\"\n\ttabbed\r\n]]>" : "Café\x01\x1b\r\n";
    // The keys are deliberately out of alphabetical order: "zeta" stands before "alpha", and "123"
    // before "-5". A writer or reader that sorted them would fail the key comparison in the
    // round-trip test. Empty containers, empty data and the two ends of the 64-bit range are here
    // as edge cases.
    return Dictionary{
        {"favorites",
         Dictionary{{"123", Dictionary{{"VID", "123"}, {"title", title},
                                       {"viewnumber", 1500}, {"duration", "3:20"}}},
                    {"-5", Dictionary{{"VID", -5}, {"rating", 4.25}}}}},
        {"negatives", Array{-1, -5, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                            std::int64_t(-1) << 40}},
        {"dates", Array{when, Date{-86400}, Date{0},
                        format == Format::Xml ? Date{-100} : Date{-99.25}}},  // before 2001, fractions count back
        {"data", Array{Bytes{0, 1, 2, 0xff, 0x80}, Bytes{}}},
        {"flags", Array{true, false}},
        {"reals", Array{0.1, -2.5, 1e300, 0.0}},
        {"empty", Dictionary{}},
        {"none", Array{}},
        {"zeta", ""},
        {"alpha", "last key, first letter"},
    };
}

// A binary property list made by hand: "bplist00", the objects, the offset table, the trailer. Each object
// is given as its bytes (marker, then contents), references being one byte long.
std::string binaryOf(const std::vector<std::string>& objects, std::uint8_t top = 0) {
    // The magic takes 8 bytes, so object 0 starts at offset 8. Offsets count from the start of the
    // file, not from the end of the magic.
    std::string out = "bplist00";
    std::vector<std::uint16_t> offsets;
    for (const std::string& object : objects) {
        // Offsets are kept in 16 bits, so each object must start below 65536; a later one would
        // wrap and point at the wrong bytes. The largest list built here puts its second object at
        // 8 + 604 = 612, and only that object's contents run on to about 60,000.
        offsets.push_back(std::uint16_t(out.size()));
        out += object;
    }
    // Taken before the table is appended, because the trailer must name the position where the
    // table begins.
    std::uint64_t table = out.size();
    // Numbers in a binary list are big-endian, so the high byte goes first: offset 612 (0x0264) is
    // written as 02 64.
    for (std::uint16_t o : offsets) out += char(o >> 8), out += char(o & 0xff);
    // The trailer is 32 bytes and must end the file: 6 zero bytes, the two sizes, then three
    // 8-byte numbers, which are the object count, the top object and the table's position.
    out += std::string(6, '\0');
    out += char(2);  // offset size
    out += char(1);  // reference size
    for (std::uint64_t field : {std::uint64_t(objects.size()), std::uint64_t(top), table})
        for (int shift = 56; shift >= 0; shift -= 8) out += char((field >> shift) & 0xff);
    return out;
}

// Objects that are arrays, given as lists of object numbers.
std::string binaryOfArrays(const std::vector<std::vector<std::uint8_t>>& arrays, std::uint8_t top = 0) {
    // Turns each list of object numbers into an array object. References are single bytes, and the
    // long form writes its count in one byte, so a list may hold at most 255 entries.
    std::vector<std::string> objects;
    for (const auto& refs : arrays) {
        std::string object;
        if (refs.size() < 15) {
            // Up to 14 elements fit in the low half of the marker: two references give 0xA2.
            object += char(0xA0 | refs.size());
        } else {
            // A low half of 15 means that the count follows as an integer object. Marker 0x10 is
            // an integer of one byte, so 20 references start AF 10 14.
            object += char(0xAF);
            object += char(0x10);
            object += char(refs.size());
        }
        for (std::uint8_t r : refs) object += char(r);
        objects.push_back(std::move(object));
    }
    return binaryOf(objects, top);
}

// Takes ints so that values from 0x80 up can be listed without narrowing errors, and appends them
// one at a time so that zero bytes stay in the text, where a plain C string literal would end at
// the first one.
std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out += char(b);
    return out;
}

// `depth` arrays, each holding the next one; the last is empty.
std::string deepBinary(std::size_t depth) {
    // Uses 4-byte references and offsets, unlike binaryOf(), because the tests ask for 100,000
    // levels and neither the object numbers nor the offsets would fit in 16 bits.
    std::string out = "bplist00";
    std::vector<std::uint32_t> offsets;
    // Object i is a one-element array that refers to object i + 1. Writing the test as i + 1 <
    // depth avoids an unsigned wrap at depth 0, which gives a single empty array just as depth 1
    // does.
    for (std::size_t i = 0; i + 1 < depth; ++i) {
        offsets.push_back(std::uint32_t(out.size()));
        out += char(0xA1);
        for (int shift = 24; shift >= 0; shift -= 8) out += char(((i + 1) >> shift) & 0xff);
    }
    // The innermost array is the last object and the only one without a reference. With it the
    // list has exactly `depth` objects, which the trailer takes from offsets.size().
    offsets.push_back(std::uint32_t(out.size()));
    out += char(0xA0);
    std::uint64_t table = out.size();
    for (std::uint32_t o : offsets)
        for (int shift = 24; shift >= 0; shift -= 8) out += char((o >> shift) & 0xff);
    out += std::string(6, '\0');
    out += char(4);
    out += char(4);
    for (std::uint64_t field : {std::uint64_t(offsets.size()), std::uint64_t(0), table})
        for (int shift = 56; shift >= 0; shift -= 8) out += char((field >> shift) & 0xff);
    return out;
}

// Reserves the full length first, since the hostile cases repeat a piece up to a million times.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Wraps from the inside out. The empty array counts as the first level, so deepValue(3) is [[[]]]
// and depth is counted as in deepBinary() and deepXml().
Value deepValue(std::size_t depth) {
    Value v = Array{};
    for (std::size_t i = 1; i < depth; ++i) v = Array{v};
    return v;
}

// A caller's stack far smaller than a thread's usual 8 MiB: a decode must not depend on it.
constexpr std::size_t kSmallStack = std::size_t(1) << 20;
// Limit on how far memory may grow during one hostile decode. It passes through
// PeakMemory::allowing() before the comparison.
constexpr std::size_t kMemoryBound = std::size_t(64) << 20;

// Opens all the arrays before closing them, so each is nested in the one before. The plist element
// itself is not counted in the depth.
std::string deepXml(std::size_t depth) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (std::size_t i = 0; i < depth; ++i) s += "<array>";
    for (std::size_t i = 0; i < depth; ++i) s += "</array>";
    return s + "</plist>";
}

// Encodes for tests that need the bytes of a value known to be storable. It uses EXPECT because
// gtest's ASSERT macros return from the function without a value and cannot be used in one that
// returns a string; on failure the test is marked as failed and the caller carries on.
std::string encoded(const Value& v, Format format) {
    std::string error;
    std::optional<std::string> bytes = PropertyList::encode(v, format, &error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or("");
}

}  // namespace

TEST(PropertyList, RoundTripsEveryKindInBothFormats) {
    for (Format format : {Format::Xml, Format::Binary}) {
        Value original = sample(format);
        std::string bytes = encoded(original, format);
        std::string error;
        // Starts as the wrong format, so the check below passes only if decode really wrote the
        // format it recognised.
        Format read = format == Format::Xml ? Format::Binary : Format::Xml;
        std::optional<Value> back = PropertyList::decode(bytes, &error, &read);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(read, format);
        EXPECT_EQ(*back, original) << back->description();
        // Compares the keys as lists, which makes their order count and not just their presence.
        EXPECT_EQ(back->dictionary().keys(), original.dictionary().keys());
        EXPECT_EQ((*back)["favorites"].dictionary().keys(), (std::vector<std::string>{"123", "-5"}));
        EXPECT_EQ((*back)["negatives"][1].integerValue(), -5);
    }
    // People read the XML file: negative numbers are written as such.
    EXPECT_NE(encoded(sample(Format::Xml), Format::Xml).find("<integer>-5</integer>"), std::string::npos);
}

// A list need not have a dictionary at its root: an array, a text, a number and an empty
// dictionary must each come back equal.
TEST(PropertyList, RootsOfAnyKindRoundTrip) {
    for (Format format : {Format::Xml, Format::Binary})
        for (const Value& root : {Value(Array{1, "a"}), Value("just text"), Value(-3), Value(Dictionary{})}) {
            std::optional<Value> back = PropertyList::decode(encoded(root, format));
            ASSERT_TRUE(back) << root.description();
            EXPECT_EQ(*back, root);
        }
}

TEST(PropertyList, ReadsAConfigurationWrittenElsewhere) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- a comment with <dict> inside -->
<dict>
	<key>OrvanAppsMobClixID</key>
	<string>A-ID</string>
	<key>KestruneId</key>
	<string><![CDATA[B-<ID>]]></string>
	<key>myInt</key>
	<string>42</string>
	<key>below</key>
	<integer>-3</integer>
	<key>when</key>
	<date>2013-09-04T15:06:40Z</date>
	<key>blob</key>
	<data>AAEC/w==</data>
</dict>
</plist>
)";
    std::string error;
    std::optional<Value> v = PropertyList::decode(xml, &error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ((*v)["KestruneId"], Value("B-<ID>"));
    // The file holds 42 as a string, so this checks that intValue() converts text to a number.
    EXPECT_EQ((*v)["myInt"].intValue(), 42);
    EXPECT_EQ((*v)["below"], Value(-3));
    // Dates count seconds from the start of 2001 in UTC. 400000000 s is 4629 days and 54400 s,
    // which lands on 4 September 2013 at 15:06:40.
    EXPECT_EQ((*v)["when"], Value(Date{400000000}));
    EXPECT_EQ((*v)["blob"], Value(Bytes{0, 1, 2, 0xff}));
}

// What other writers put in binary lists, which ours does not write.
TEST(PropertyList, ReadsBinaryObjectsOfOtherWriters) {
    // The two halves of a 16-byte integer, high half first. Zero followed by all ones must read as
    // -1, so the low 8 bytes decide the value as a signed number. The explicit lengths are needed
    // because the zero bytes would otherwise end the string.
    const std::string eight0 = std::string(8, '\0'), eightFF = std::string(8, '\xff');
    struct Case { const char* name; std::vector<std::string> objects; Value expected; };
    // A marker's high half is the kind and its low half a count, or for numbers a power of two:
    // 0x22 is a real of 2^2 = 4 bytes. 0x64 is UTF-16 text of four units; the pair D83D DE00 joins
    // to U+1F600, four bytes in UTF-8. In the repeated-key case 0xD3 lists keys 1, 2, 1 and then
    // values 3, 4, 5, so "a" is first 1 and then 3 while "b" is 2.
    const Case cases[] = {
        {"UTF-16 text with a surrogate pair", {bytes({0x64, 0, 'a', 0xD8, 0x3D, 0xDE, 0x00, 0, 0xE9})},
         Value("a\xF0\x9F\x98\x80\xC3\xA9")},
        {"single-precision real", {bytes({0x22, 0x3F, 0xC0, 0, 0})}, Value(1.5)},
        {"one-byte integers are unsigned", {bytes({0x10, 0xFF})}, Value(255)},
        {"16-byte integer", {"\x14" + eight0 + eightFF}, Value(-1)},
        {"date between -1 and 0", {bytes({0x33, 0xBF, 0xE0, 0, 0, 0, 0, 0, 0})}, Value(Date{-0.5})},
        {"set", {bytes({0xC2, 1, 2}), bytes({0x09}), bytes({0x08})}, Value(Array{true, false})},
        {"UTF-16 key", {bytes({0xD1, 1, 2}), bytes({0x61, 0, 0xE9}), bytes({0x10, 7})},
         Value(Dictionary{{"\xC3\xA9", 7}})},
        {"data with its count in an integer", {bytes({0x4F, 0x10, 16}) + std::string(16, '\xab')},
         Value(Bytes(16, 0xab))},
        {"a repeated key keeps its first place and takes the last value",
         {bytes({0xD3, 1, 2, 1, 3, 4, 5}), bytes({0x51, 'a'}), bytes({0x51, 'b'}), bytes({0x10, 1}), bytes({0x10, 2}),
          bytes({0x10, 3})},
         Value(Dictionary{{"a", 3}, {"b", 2}})},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<Value> v = PropertyList::decode(binaryOf(c.objects), &error);
        ASSERT_TRUE(v) << c.name << ": " << error;
        EXPECT_EQ(*v, c.expected) << c.name << ": " << v->description();
        // The case with a repeated key depends on this: the order a, b shows that the second "a"
        // did not move the key to the end.
        if (v->isDictionary()) {
            EXPECT_EQ(v->dictionary().keys(), c.expected.dictionary().keys()) << c.name;
        }
    }
}

// Each input must be refused with a message. The cases run from files that are no property list at
// all, through nesting and reference errors, to single objects whose marker, count or text is
// invalid.
TEST(PropertyList, BadInputGivesAnErrorAndNoValue) {
    std::string binary = encoded(sample(Format::Binary), Format::Binary);
    std::string damagedTrailer = binary;
    damagedTrailer[damagedTrailer.size() - 1] = char(0xff);  // the offset table lies past the end
    struct Case { const char* name; std::string bytes; };
    // The binary cases each break one rule. Arrays {1} and {0} refer to each other; reference 7
    // points past a list of one object; marker 0x55 promises five characters but two follow; 0x15
    // means an integer of 2^5 = 32 bytes; and in 5F 22 the count is a real where an integer is
    // required. The garbage text is given its length, 16, because it contains zero bytes.
    const Case cases[] = {
        {"empty", ""},
        {"magic only", "bplist00"},
        {"truncated binary", binary.substr(0, binary.size() / 2)},
        {"damaged trailer", damagedTrailer},
        {"HTML error page", "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"unclosed dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>b</string>"},
        {"JSON", R"({"a": 1})"},
        {"deep XML", deepXml(100000)},
        {"XML one level too deep", deepXml(PropertyList::maxDepth + 1)},
        {"deep binary", deepBinary(100000)},
        {"binary one level too deep", deepBinary(PropertyList::maxDepth + 1)},
        {"binary that contains itself", binaryOfArrays({{1}, {0}})},
        {"binary reference past the objects", binaryOfArrays({{7}})},
        {"UTF-16 first half alone", binaryOf({bytes({0x61, 0xD8, 0x3D})})},
        {"UTF-16 second half alone", binaryOf({bytes({0x61, 0xDC, 0x00})})},
        {"UTF-16 first half before a letter", binaryOf({bytes({0x62, 0xD8, 0x3D, 0, 'a'})})},
        {"key that is no text", binaryOf({bytes({0xD1, 1, 2}), bytes({0x10, 5}), bytes({0x09})})},
        {"dictionary that is its own key", binaryOf({bytes({0xD1, 0, 1}), bytes({0x09})})},
        {"dictionary inside itself", binaryOf({bytes({0xD1, 1, 0}), bytes({0x51, 'k'})})},
        {"text running into the offset table", binaryOf({bytes({0x55, 'a', 'b'})})},
        {"integer of 32 bytes", binaryOf({"\x15" + std::string(32, '\0')})},
        {"real of two bytes", binaryOf({bytes({0x21, 0, 0})})},
        {"count that is no integer", binaryOf({bytes({0x5F, 0x22, 0, 0, 0, 0, 'a'})})},
        {"count wider than 8 bytes", binaryOf({bytes({0x5F, 0x14}) + std::string(16, '\0')})},
        {"null", binaryOf({bytes({0x00})})},
        {"fill byte", binaryOf({bytes({0x0F})})},
        {"keyed-archive reference", binaryOf({bytes({0x80, 1})})},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(PropertyList::decode(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // The other side of the limit: exactly maxDepth levels must still decode, so the refusals
    // above are not caused by a bound set one too low.
    EXPECT_TRUE(PropertyList::decode(deepXml(PropertyList::maxDepth)));
    EXPECT_TRUE(PropertyList::decode(deepBinary(PropertyList::maxDepth)));
}

// Changes one byte at a time through the whole list. A damaged letter or number can still leave a
// valid list, so getting a value is allowed; what is required is that decode returns, and that a
// failure comes with a message.
TEST(PropertyList, EveryDamagedByteOfABinaryListFailsOrGivesAValue) {
    const std::string binary = encoded(sample(Format::Binary), Format::Binary);
    for (std::size_t at = 0; at < binary.size(); ++at)
        for (int change : {0x00, 0xff, binary[at] ^ 0x80, binary[at] + 1}) {
            std::string damaged = binary;
            damaged[at] = char(change);
            std::string error;
            if (!PropertyList::decode(damaged, &error)) {
                EXPECT_FALSE(error.empty()) << "byte " << at;
            }
        }
}

TEST(PropertyList, SharedObjectsThatWouldExpandWithoutBoundAreRefused) {
    // Array i refers twice to array i + 1: 40 objects that libplist would copy into 2^40 elements.
    std::vector<std::vector<std::uint8_t>> arrays;
    // Arrays 0 to 39 each refer to the next one twice, and the empty array 40 ends the chain. The
    // file stays tiny while the number of copies doubles at each level.
    for (std::uint8_t i = 0; i < 40; ++i) arrays.push_back({std::uint8_t(i + 1), std::uint8_t(i + 1)});
    arrays.push_back({});
    std::string error;
    EXPECT_FALSE(PropertyList::decode(binaryOfArrays(arrays), &error));
    EXPECT_NE(error.find("expands"), std::string::npos) << error;

    // Sharing within the bound is fine: ten levels give 2^11 - 1 arrays.
    arrays.erase(arrays.begin(), arrays.end() - 11);
    // The 11 arrays left still carry their old object numbers, 31 to 40, so the references are
    // renumbered from 1. Array 10 is the empty one and stays as it is. The levels then hold 1 + 2
    // + 4 + ... + 1024 = 2047 arrays.
    for (std::uint8_t i = 0; i < 10; ++i) arrays[i] = {std::uint8_t(i + 1), std::uint8_t(i + 1)};
    std::optional<Value> v = PropertyList::decode(binaryOfArrays(arrays), &error);
    ASSERT_TRUE(v) << error;
    // Three steps down is level 3, well above the empty arrays at level 10, so the array found
    // there must still hold two elements.
    EXPECT_EQ((*v)[1][0][1].size(), 2u);
}

// Decodes each proper prefix of a valid list. A file cut off while being written must not be read
// as a smaller value that looks complete.
TEST(PropertyList, EveryCutEitherFailsOrGivesTheWholeValue) {
    for (Format format : {Format::Xml, Format::Binary}) {
        Value original = sample(format);
        std::string bytes = encoded(original, format);
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            std::optional<Value> v = PropertyList::decode(std::string_view(bytes).substr(0, cut));
            // libplist accepts an XML file whose closing </plist> is missing: the value is still whole.
            if (v) {
                EXPECT_EQ(*v, original) << "cut at " << cut;
            }
        }
    }
}

TEST(PropertyList, RefusesWhatItCannotStore) {
    struct Case { const char* name; Value value; bool inXml; bool inBinary; };  // whether each format takes it
    // The invalid UTF-8 cases sit just outside the permitted ranges: C0 80 spells NUL in two
    // bytes, ED A0 80 is the surrogate U+D800, and F4 90 80 80 is U+110000, one past the last
    // character. The accepted F4 8F BF BF is that last character, U+10FFFF. Texts with a NUL
    // inside are given a length so that it is kept.
    const Case cases[] = {
        {"null", Value(), false, false},
        {"null deep inside", Dictionary{{"favorites", Dictionary{{"1", Dictionary{{"title", nullptr}}}}}}, false,
         false},
        {"NUL in a text", Array{std::string("a\0b", 3)}, false, false},
        {"NUL in a key", Dictionary{{std::string("k\0", 2), 1}}, false, false},
        {"date after 2069", Date{3e9}, false, false},
        {"date before 1933", Date{-3e9}, false, false},
        {"non-finite date", Date{std::numeric_limits<double>::quiet_NaN()}, false, false},
        {"control character", "bell \x07", false, true},
        {"escape in a key", Dictionary{{"\x1b[31m", 1}}, false, true},
        {"U+FFFF", "\xef\xbf\xbf", false, true},
        {"a byte that is no UTF-8", "caf\xe9", false, false},
        {"a cut sequence", "\xe2\x82", false, false},
        {"an overlong NUL", "\xc0\x80", false, false},
        {"a surrogate", "\xed\xa0\x80", false, false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false, false},
        {"a key that is no UTF-8", Dictionary{{"\xff", 1}}, false, false},
        {"too deep", deepValue(PropertyList::maxDepth + 1), false, false},
        // What XML holds: these three controls, DEL and C1 characters, the last characters of each range.
        {"tab, line feed, carriage return", "a\tb\nc\rd\r\n", true, true},
        {"DEL, NEL, U+FFFD, U+10FFFF", "\x7f \xc2\x85 \xef\xbf\xbd \xf4\x8f\xbf\xbf", true, true},
        {"deep enough", deepValue(PropertyList::maxDepth), true, true},
    };
    for (const Case& c : cases)
        for (Format format : {Format::Xml, Format::Binary}) {
            SCOPED_TRACE(std::string(c.name) + (format == Format::Xml ? " in XML" : " in binary"));
            const bool takes = format == Format::Xml ? c.inXml : c.inBinary;
            std::string error;
            // isEncodable() must give the same answer as encode() for the same format, so callers
            // can ask first and rely on the reply. It is given no place for an error here.
            EXPECT_EQ(PropertyList::isEncodable(c.value, nullptr, format), takes);
            std::optional<std::string> bytes = PropertyList::encode(c.value, format, &error);
            EXPECT_EQ(bytes.has_value(), takes) << error;
            if (bytes) {
                // Compares an optional with a value: if decode fails, the empty optional is
                // unequal and the check fails too. For the case with carriage returns this shows
                // that they come back as such, although XML parsers turn a bare one into a line
                // feed.
                EXPECT_EQ(PropertyList::decode(*bytes), c.value);
            } else {
                EXPECT_FALSE(error.empty());
            }
        }
    std::string error;
    // Only the message matters here, so the result is ignored. The text is checked in full because
    // it names both the character and the format that cannot hold it.
    PropertyList::encode(Value("bell \x07"), Format::Xml, &error);
    EXPECT_EQ(error, "a text holding the character U+0007 cannot be stored in an XML property list");
}

// The faults a hostile configuration server or a damaged defaults file showed: depth that a scan of the
// text missed, libplist's own recursion when it frees a deep tree (also the half-built one of a parse
// error), and trees too large to build. Each gives an error; the caller's stack is small on purpose.
TEST(PropertyList, HostileTextsGiveAnErrorWithBoundedStackAndMemory) {
    // Balanced nesting of 100,000 levels, placed behind prologues that could make a simple scan of
    // the text lose count of the depth.
    const std::string arrays5 = repeated("<array>", 100000) + repeated("</array>", 100000);
    struct Case { const char* name; std::string bytes; const char* error; };
    // The third field is a piece of text that the error must contain, which tells a depth refusal
    // from one about size. In the last case 0x0258 is 600 references and 0xEA60 a text of 60,000
    // bytes: a file of about 60 KB that would expand to 36,000,000 bytes, refused for its bytes
    // although it has few elements.
    const Case cases[] = {
        {"10^5 levels behind an unterminated comment in the declaration",
         "<?xml version=\"1.0\" <!-- ?><plist version=\"1.0\">" + arrays5 + "</plist>", "deeper"},
        {"10^5 levels behind an unterminated character-data section in the doctype",
         "<?xml version=\"1.0\"?><!DOCTYPE plist <![CDATA[ ><plist version=\"1.0\">" + arrays5 + "</plist>", ""},
        {"10^5 levels behind a comment that hides closing tags",
         "<plist>" + repeated("<array><!-- </array> -->", 100000) + repeated("</array>", 100000) + "</plist>",
         "deeper"},
        // Below the element bound, so libplist builds these trees: freeing them takes 12 MiB of stack.
        {"250,000 levels", "<plist>" + repeated("<array>", 250000) + repeated("</array>", 250000) + "</plist>",
         "deeper"},
        {"250,000 levels, never closed", "<plist>" + repeated("<array>", 250000), ""},
        {"10^6 levels", "<plist>" + repeated("<array>", 1000000) + repeated("</array>", 1000000) + "</plist>",
         "elements"},
        {"10^5 levels, then a broken tag", "<plist>" + repeated("<array>", 100000) + "<bogus>", ""},
        {"dictionaries 10^5 deep",
         "<plist>" + repeated("<dict><key>k</key>", 100000) + "<true/>" + repeated("</dict>", 100000) + "</plist>",
         "deeper"},
        {"one level too deep", deepXml(PropertyList::maxDepth + 1), "deeper"},
        {"more elements than maxElements",
         "<plist><array>" + repeated("<true/>", PropertyList::maxElements + 1) + "</array></plist>", "elements"},
        {"binary arrays 10^5 deep", deepBinary(100000), "deeper"},
        // One object referred to from 4 million places: a 4 MiB file that would expand to some 160 MiB of values.
        {"binary list of 4 million references to one text",
         [] {
             // Object 0 is the text "x". Object 1 is an array whose count is the 4-byte integer
             // 0x00400000, or 4,194,304. The zero bytes that follow are its references, one byte
             // each, so each of them names object 0.
             std::string s = "bplist00" + bytes({0x51, 'x', 0xAF, 0x12, 0x00, 0x40, 0x00, 0x00}) +
                             std::string(std::size_t(1) << 22, '\0');
             const std::size_t table = s.size();
             // Two-byte offsets: the text follows the magic at 8, and being two bytes long it puts
             // the array at 10.
             s += bytes({0, 8, 0, 10});  // the text, then the array
             s += std::string(6, '\0') + bytes({2, 1});
             // Two objects, with object 1, the array, on top. Naming object 0 would decode just
             // the text and expand nothing.
             for (std::uint64_t field : {std::uint64_t(2), std::uint64_t(1), std::uint64_t(table)})
                 for (int shift = 56; shift >= 0; shift -= 8) s += char((field >> shift) & 0xff);
             return s;
         }(),
         "expands"},
        {"binary list of a 60,000-byte text referred to 600 times",
         binaryOf({bytes({0xAF, 0x11, 0x02, 0x58}) + std::string(600, '\1'),
                   bytes({0x5F, 0x11, 0xEA, 0x60}) + std::string(60000, 'x')}),
         "bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Value> value;
        std::string error;
        // Made after the input has been built and just before the decode, so that the growth
        // measured belongs to decoding and not to the test's own large strings.
        PeakMemory memory;
        // Runs the decode on a thread with a 1 MiB stack. The lambda writes value and error
        // through references, which the checks below read once run() has returned.
        ASSERT_TRUE(
            core::detail::LargeStackThread::run(kSmallStack, [&] { value = PropertyList::decode(c.bytes, &error); }));
        EXPECT_FALSE(value);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_LT(memory.growth(), PeakMemory::allowing(kMemoryBound)) << memory.growth() / 1024 << " KiB";
    }
    // The deepest list that is allowed must also decode on the small stack, or the limit would
    // promise more than such a caller can use.
    const std::string deepest = deepXml(PropertyList::maxDepth);
    std::optional<Value> value;
    ASSERT_TRUE(core::detail::LargeStackThread::run(kSmallStack, [&] { value = PropertyList::decode(deepest); }));
    EXPECT_TRUE(value);
}
