/*
 * Exercises Json in both directions: decoding text into a Value, and encoding a Value back to
 * text. Decoding is checked for number kinds, key order and two limits, nesting depth and number
 * of values; bad input has to give no value together with a filled error text. Encoding is checked
 * by exact text and by decoding the result again.
 */
#include "platform/core/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using core::Array;
using core::Bytes;
using core::Date;
using core::Dictionary;
using core::Json;
using core::Value;

namespace {

// Gives valid JSON at any depth above zero, for example "[[]]" for 2, so only the depth limit can
// make decoding fail.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(Json, DecodesAFeedAnswer) {
    const char* body = R"({"data": {"total": "70", "content": [
        {"VID": "123", "title": "Caf\u00e9 \ud83d\ude00", "viewnumber": 1500, "duration": "3:20",
         "rating": 4.5, "hd": true, "extra": null, "VID": "124"}]}, "ok": false})";
    std::string error;
    std::optional<Value> v = Json::decode(body, &error);
    ASSERT_TRUE(v) << error;
    const Value& item = (*v)["data"]["content"][0];
    EXPECT_EQ(item["title"], Value("Café 😀"));
    EXPECT_EQ(item["viewnumber"], Value(1500));
    EXPECT_TRUE(item["viewnumber"].isInteger());
    EXPECT_TRUE(item["rating"].isReal());
    EXPECT_EQ(item["hd"], Value(true));
    EXPECT_TRUE(item["extra"].isNull());
    // contains tells a key stored with null from a key that is absent.
    EXPECT_TRUE(item.dictionary().contains("extra"));
    // A repeated key keeps its first place and takes the last value.
    EXPECT_EQ(item.dictionary().keys(),
              (std::vector<std::string>{"VID", "title", "viewnumber", "duration", "rating", "hd", "extra"}));
    EXPECT_EQ(item["VID"], Value("124"));
    // "total" is the text "70" in the input; intValue converts it.
    EXPECT_EQ((*v)["data"]["total"].intValue(), 70);
    EXPECT_EQ((*v)["ok"], Value(false));
}

TEST(Json, DecodesRootsOfEveryKindAndNumbersByTheirForm) {
    struct Case { const char* text; Value expected; };
    // A fraction or an exponent makes a number real even when its value is whole, as in 2.0 and
    // 1e2. The smallest 64-bit integer still fits, while one past the largest turns real.
    const Case cases[] = {
        {"[1, 2.0, \"x\"]", Array{1, 2.0, "x"}},
        {"42", 42},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", 9223372036854775808.0},  // beyond 64 bits: a real
        {"1e2", 100.0},
        {"\"text\"", "text"},
        {"null", Value()},
        {"\xEF\xBB\xBF{}", Dictionary{}},  // byte-order mark
        {" \n true \n", true},
    };
    for (const Case& c : cases) {
        std::optional<Value> v = Json::decode(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(*v, c.expected) << c.text;
    }
}

TEST(Json, BadInputGivesAnErrorAndNoValue) {
    // The text is a std::string because one case holds a zero byte. Its explicit length of 4
    // covers "[", "1", the zero and "]"; without it the text would end at the zero.
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        {"empty", ""},
        {"white space only", "  \n"},
        {"truncated object", R"({"data": {"content": [{"VID": "1")"},
        {"truncated string", R"(["abc)"},
        {"HTML error page", "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>"},
        {"invalid UTF-8 lead byte", "[\"\xff\xfe\"]"},
        {"truncated UTF-8 sequence", "[\"caf\xc3\"]"},
        {"UTF-8 encoded surrogate", "[\"\xed\xa0\x80\"]"},
        {"lone surrogate escape", R"(["\ud800"])"},
        {"deep nesting", nested(100000)},
        {"one level too deep", nested(Json::maxDepth + 1)},
        {"trailing garbage", "{} x"},
        {"trailing comma", "[1,]"},
        {"single quotes", "{'a': 1}"},
        {"NaN", "[NaN]"},
        {"control character in a string", "[\"a\x01\"]"},
        {"binary zero", std::string("[1\0]", 4)},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message left from an earlier case cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(Json::decode(c.text, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // The depth limit is inclusive: exactly maxDepth levels decode, one more is refused above.
    EXPECT_TRUE(Json::decode(nested(Json::maxDepth)));
}

TEST(Json, DecodingStopsPastTheValueBound) {
    struct Case { const char* text; std::size_t maxValues; bool decodes; };  // every value counts, keys too
    // "[1,2,3]" counts as 4, the array and its three numbers. {"a":1,"b":[]} counts as 5: the
    // object, two keys and two values. A count equal to the bound still decodes.
    const Case cases[] = {
        {"[1,2,3]", 4, true},
        {"[1,2,3]", 3, false},
        {R"({"a":1,"b":[]})", 5, true},
        {R"({"a":1,"b":[]})", 4, false},
        {"[[],[],[],[]]", 4, false},
        {"7", 1, true},
        {"7", 0, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Json::decode(c.text, &error, c.maxValues).has_value(), c.decodes) << c.text << " " << c.maxValues;
        if (!c.decodes) {
            EXPECT_EQ(error, "JSON of more than " + std::to_string(c.maxValues) + " values");
        }
    }
}

TEST(Json, EncodesInOrderAndDecodesBack) {
    // The keys are deliberately out of alphabetical order, so a dictionary that sorted them would
    // fail the order check below.
    Value v = Dictionary{{"z", 1}, {"a", Array{true, nullptr, -2.5, "q\"\\\n\x01é"}}, {"m", Dictionary{}},
                         {"e", Array{}}};
    for (Json::Style style : {Json::Style::Compact, Json::Style::Pretty}) {
        std::string text = Json::encode(v, style);
        std::optional<Value> back = Json::decode(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, v) << text;
        EXPECT_EQ(back->dictionary().keys(), (std::vector<std::string>{"z", "a", "m", "e"}));
    }
    // Quote, backslash, newline and the control character are escaped, while é stays as plain
    // UTF-8.
    EXPECT_EQ(Json::encode(v), R"({"z":1,"a":[true,null,-2.5,"q\"\\\n\u0001é"],"m":{},"e":[]})");
    // Pretty style indents by two spaces a level and ends without a newline.
    EXPECT_EQ(Json::encode(Value(Dictionary{{"k", Array{1}}}), Json::Style::Pretty), "{\n  \"k\": [\n    1\n  ]\n}");
}

TEST(Json, EncodesWhatJsonLacksAsTexts) {
    // Dates count from the start of 2001, so 0 gives that instant in UTC. Bytes become Base64: 0,
    // 1, 2 give "AAEC" and the single 3 left over gives "Aw==". NaN and infinity have no JSON form
    // and become null.
    EXPECT_EQ(Json::encode(Value(Array{Date{0}, Bytes{0, 1, 2, 3}, Bytes{}, std::nan(""), HUGE_VAL})),
              R"(["2001-01-01T00:00:00Z","AAECAw==","",null,null])");
}
