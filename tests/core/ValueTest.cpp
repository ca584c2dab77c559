/*
 * Pins down how core::Value converts, prints, looks up, copies and compares. The conversion tests
 * are tables: each row builds a Value from a literal, and one loop runs the conversion on every
 * row. The dictionary tests follow insertion order through sets, replacements and erases and
 * compare it with a list of expected keys. The others nest dictionaries and arrays to check that
 * reads of absent things give null or empty results, that edits to a copy leave the original
 * alone, and that nulls decide what counts as a property list.
 */
#include "platform/core/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using core::Array;
using core::Bytes;
using core::Date;
using core::Dictionary;
using core::Value;

namespace {

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
// A plain literal would not do here: the minus sign is applied after the digits
// 9223372036854775808 are read, and these are already one past the signed 64-bit maximum.
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

}  // namespace

// Text is read as optional white space, one optional sign, then digits up to the first other
// character, so "  12x" gives 12. Out-of-range text and reals clamp, but a wide integer is cut to
// its low 32 bits: 2^32 + 5 gives 5, and 0xFFFFFFFF, with all 32 bits set, gives -1. Null, dates
// and arrays read as 0.
TEST(Value, IntValueReadsLikeThePlatform) {
    struct Case { Value value; std::int32_t expected; };
    const Case cases[] = {
        {"0042", 42},
        {"abc", 0},
        {"-5", -5},
        {"  12x", 12},
        {"\t\n 3", 3},
        {"+7", 7},
        {"- 5", 0},               // the sign must touch the digits
        {"", 0},
        {"12abc", 12},
        {"2147483647", int32Max},
        {"2147483648", int32Max},  // overflow clamps
        {"99999999999", int32Max},
        {"-2147483648", int32Min},
        {"-99999999999", int32Min},
        {3.9, 3},                  // reals truncate toward zero
        {-3.9, -3},
        {1e20, int32Max},
        {-1e20, int32Min},
        {std::nan(""), 0},
        {true, 1},
        {false, 0},
        {std::int64_t(1) << 40, 0},            // a wide integer keeps its low 32 bits
        {(std::int64_t(1) << 32) + 5, 5},
        {std::int64_t(0xFFFFFFFF), -1},
        {-1, -1},
        {Value(), 0},
        {Date{100}, 0},
        {Array{1}, 0},
    };
    // All rows share this one check, so the description is what tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(c.value.intValue(), c.expected) << c.value.description();
}

// The two conversions parse text separately, which is why each row has two results: " -1e3" is -1
// as an integer but -1000 as a real. "9223372036854775808" is one past the integer maximum, so it
// clamps there while the real holds 2^63 exactly.
TEST(Value, WiderConversionsClampAtTheirOwnRange) {
    struct Case { Value value; std::int64_t integer; double real; };
    const Case cases[] = {
        {"99999999999", 99999999999, 99999999999.0},
        {"9223372036854775808", int64Max, 9223372036854775808.0},
        {"-9223372036854775808", int64Min, -9223372036854775808.0},
        {std::int64_t(1) << 40, std::int64_t(1) << 40, 1099511627776.0},
        {1e30, int64Max, 1e30},
        {-1e30, int64Min, -1e30},
        {"2.5kg", 2, 2.5},
        {" -1e3", -1, -1000.0},  // integerValue stops at the first non-digit
        {".5", 0, 0.5},
        {"5.", 5, 5.0},
        {"1e", 1, 1.0},          // an exponent without digits is no exponent
        {"abc", 0, 0.0},
        {true, 1, 1.0},
        {"1e999", 1, HUGE_VAL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.integerValue(), c.integer) << c.value.description();
        // Exact comparison works because each expected literal is the double nearest to the text.
        // "1e999" is beyond the range of a double and has to come back as HUGE_VAL.
        EXPECT_EQ(c.value.doubleValue(), c.real) << c.value.description();
    }
}

// Leading zeros do not settle the answer for text: "01" is true and "00" is false. Letters count
// by how the text begins, so "t" is enough and "abc" is false. A real is compared with zero
// without truncating it first, so 0.5 is true. A dictionary is false even when it has entries.
TEST(Value, BoolValueReadsLikeThePlatform) {
    struct Case { Value value; bool expected; };
    const Case cases[] = {
        {"YES", true}, {"yes", true}, {"true", true}, {"Y", true}, {"t", true}, {"1", true}, {"01", true},
        {" -1", true}, {"9x", true}, {"NO", false}, {"no", false}, {"false", false}, {"0", false}, {"00", false},
        {"+0", false}, {"", false}, {"abc", false},
        {2, true}, {0, false}, {0.5, true}, {0.0, false}, {true, true}, {false, false},
        {Value(), false}, {Dictionary{{"a", 1}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.boolValue(), c.expected) << c.value.description();
}

// Strings are quoted only inside a container, and only when they need it: "as is" stays bare at
// the top, "a b" gains quotes in the array and "plain" does not. Each nesting level indents by
// four spaces, and bytes are printed in groups of four. Dates round down to the whole second, so
// half a second before the reference date falls on 23:59:59 of the day before.
TEST(Value, DescriptionIsTheFormatText) {
    struct Case { Value value; const char* expected; };
    const Case cases[] = {
        {"as is", "as is"},
        {42, "42"},
        {-7, "-7"},
        {int64Min, "-9223372036854775808"},
        {1.5, "1.5"},
        {2.0, "2"},
        {0.1, "0.1"},
        {-0.25, "-0.25"},
        {1e20, "1e+20"},
        {true, "1"},
        {false, "0"},
        {Value(), "<null>"},
        {Date{0}, "2001-01-01 00:00:00 +0000"},
        {Date::fromUnixTime(0), "1970-01-01 00:00:00 +0000"},
        {Date{-0.5}, "2000-12-31 23:59:59 +0000"},
        {Date{400000000}, "2013-09-04 15:06:40 +0000"},
        {Bytes{1, 2, 0xab, 0xcd, 0}, "<0102abcd 00>"},
        {Bytes{}, "<>"},
        {Array{1, "a b", "plain"}, "(\n    1,\n    \"a b\",\n    plain\n)"},
        {Array{}, "(\n)"},
        {Dictionary{{"VID", "123"}, {"title", "Say \"hi\""}, {"n", Array{Value()}}},
         "{\n    VID = 123;\n    title = \"Say \\\"hi\\\"\";\n    n = (\n        <null>\n    );\n}"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.description(), c.expected);
}

TEST(Value, DictionaryKeepsOrderAndPlaces) {
    Dictionary d{{"b", 1}, {"a", 2}, {"c", 3}};
    d.set("a", "replaced");  // keeps its place
    d.set("d", 4);           // goes to the end
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "a", "c", "d"}));
    EXPECT_EQ(d["a"], Value("replaced"));

    // The result tells whether the key was there, so the second erase of the same key reports
    // false.
    EXPECT_TRUE(d.erase("b"));
    EXPECT_FALSE(d.erase("b"));
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "c", "d"}));
    // Lookups after an erase still find every later entry.
    EXPECT_EQ(d["c"], Value(3));
    // Erasing "b" moved this entry from place 3 to place 2, so a position remembered from before
    // the erase would miss it.
    EXPECT_EQ(d["d"], Value(4));
    // Replacing after the shift must hit the moved entry; a stale position would overwrite a
    // neighbour or add the key a second time.
    d.set("c", 30);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(d["c"], Value(30));

    EXPECT_TRUE(d["missing"].isNull());
    // Comparing addresses shows that a miss hands out the shared null and not a new entry.
    EXPECT_EQ(&d["missing"], &Value::null());

    // A repeated key in the initializer acts like a later set: "k" keeps its first place and takes
    // the last value, 3.
    Dictionary duplicates{{"k", 1}, {"j", 2}, {"k", 3}};
    EXPECT_EQ(duplicates.keys(), (std::vector<std::string>{"k", "j"}));
    EXPECT_EQ(duplicates["k"], Value(3));
}

TEST(Value, LargeDictionariesKeepOrderThroughErasesAndReplacements) {
    Dictionary d;
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) d.set("k" + std::to_string(i), i);
    // Erases and replacements alternate while the order is still being walked. Multiples of 3 go,
    // and of those that stay, multiples of 5 are negated: 5 becomes -5, while 15 is erased. 66 of
    // the 100 keys remain.
    for (int i = 0; i < 100; ++i) {
        if (i % 3 == 0) {
            EXPECT_TRUE(d.erase("k" + std::to_string(i)));
        } else {
            expected.push_back("k" + std::to_string(i));
            if (i % 5 == 0) d.set("k" + std::to_string(i), -i);
        }
    }
    EXPECT_EQ(d.keys(), expected);
    for (int i = 0; i < 100; ++i) {
        const Value* v = d.find("k" + std::to_string(i));
        if (i % 3 == 0) {
            EXPECT_EQ(v, nullptr) << i;
        } else {
            // A fatal check, because the next line dereferences the pointer.
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(*v, Value(i % 5 == 0 ? -i : i));
        }
    }
    // Shrinking to nothing and growing again still finds everything.
    for (const std::string& key : expected) d.erase(key);
    EXPECT_TRUE(d.empty());
    for (int i = 0; i < 30; ++i) d.set("n" + std::to_string(i), i);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(d["n" + std::to_string(i)], Value(i));
}

// No step of a chain needs a check of its own: a missing key, an index past the end, a negative
// index or a lookup in a number or text gives null, and looking further into null gives null
// again.
TEST(Value, LookupsChainThroughMissingAndForeignKinds) {
    Value answer = Dictionary{{"data", Dictionary{{"content", Array{Dictionary{{"VID", "7"}}}}, {"total", 70}}}};
    EXPECT_EQ(answer["data"]["content"][0]["VID"], Value("7"));
    EXPECT_EQ(answer["data"]["total"].intValue(), 70);
    EXPECT_TRUE(answer["data"]["content"][1]["VID"].isNull());
    EXPECT_TRUE(answer["data"]["content"][-1].isNull());
    EXPECT_TRUE(answer["data"]["total"]["x"].isNull());
    EXPECT_TRUE(Value("text")[0].isNull());
    EXPECT_EQ(answer["data"]["content"].size(), 1u);
    EXPECT_EQ(Value(5).size(), 0u);
    // The accessor does not convert: a number has no text here, although its description would be
    // "5".
    EXPECT_EQ(Value(5).text(), "");
    EXPECT_TRUE(Value("x").dictionary().empty());
}

// The edits reach into a nested dictionary and a nested array, so a copy that shared its inner
// containers with the original would fail here.
TEST(Value, CopiesAreIndependent) {
    Value original = Dictionary{{"item", Dictionary{{"title", "a"}}}, {"list", Array{1, 2}}};
    Value copy = original;
    Dictionary& d = copy.editDictionary();
    d.find("item")->editDictionary().set("title", "b");
    d.find("list")->editArray().push_back(3);
    d.set("new", true);

    EXPECT_EQ(original["item"]["title"], Value("a"));
    EXPECT_EQ(original["list"].size(), 2u);
    EXPECT_FALSE(original.dictionary().contains("new"));
    EXPECT_EQ(copy["item"]["title"], Value("b"));
    EXPECT_EQ(copy["list"].size(), 3u);

    Value scalar = 5;
    scalar.editArray().push_back("x");  // another kind becomes an empty container first
    // The 5 is dropped and does not become the first element.
    EXPECT_EQ(scalar, Value(Array{"x"}));
}

// Dictionaries compare without regard to order, arrays with it. Values of different kinds are
// unequal even when they convert alike, as 1, 1.0, true and "1" do.
TEST(Value, EqualityAndPropertyListValues) {
    EXPECT_EQ(Value(Dictionary{{"a", 1}, {"b", 2}}), Value(Dictionary{{"b", 2}, {"a", 1}}));
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value(Array{1, 2}), Value(Array{2, 1}));
    EXPECT_NE(Value("1"), Value(1));

    EXPECT_TRUE(Value(Dictionary{{"a", Array{1, "x", Date{3}, Bytes{1}, 2.5, false}}}).isPropertyListValue());
    EXPECT_FALSE(Value().isPropertyListValue());
    // One null at any depth is enough to disqualify the whole value.
    EXPECT_FALSE(Value(Dictionary{{"a", Array{1, Dictionary{{"deep", nullptr}}}}}).isPropertyListValue());

    Value item = Dictionary{{"VID", "1"}, {"extra", nullptr}, {"tags", Array{nullptr, "a", Dictionary{{"x", nullptr}}}}};
    Value cleaned = item.withoutNulls();
    // Nulls go from dictionaries and arrays at every level, but the dictionary emptied this way
    // stays as an element of "tags".
    EXPECT_EQ(cleaned, Value(Dictionary{{"VID", "1"}, {"tags", Array{"a", Dictionary{}}}}));
    EXPECT_TRUE(cleaned.isPropertyListValue());
    // Both halves are needed, since isNull alone would also hold if the key had been removed.
    EXPECT_TRUE(item["extra"].isNull() && item.dictionary().contains("extra"));  // the original is untouched
}
