#include "platform/ui/LineBreakMode.h"
#include "platform/ui/detail/MeasureCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ui::detail::MeasureCache;

namespace {

MeasureCache::Key key(const std::string& text) { return {nullptr, text, 140, 1e9f, ui::LineBreakMode::WordWrap, 0}; }

}  // namespace

// A full cache lets its least recently used entry go, not all of them: a grid longer than the cache keeps the
// titles it measures most often.
TEST(MeasureCache, DropsTheLeastRecentlyUsedWhenFull) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;  // "+x" inserts x, "?x" looks x up
        std::vector<std::string> kept, dropped;
    };
    const Case cases[] = {
        {"the oldest goes", {"+a", "+b", "+c", "+d"}, {"b", "c", "d"}, {"a"}},
        {"a hit makes an entry the newest", {"+a", "+b", "+c", "?a", "+d"}, {"a", "c", "d"}, {"b"}},
        {"storing a key again makes it the newest", {"+a", "+b", "+c", "+a", "+d"}, {"a", "c", "d"}, {"b"}},
        {"a miss changes nothing", {"+a", "+b", "+c", "?x", "+d"}, {"b", "c", "d"}, {"a", "x"}},
        {"many more than fit", {"+a", "+b", "+c", "+d", "+e", "+f", "?d", "+g"}, {"d", "f", "g"}, {"a", "b", "c", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeasureCache cache(3);
        float width = 0;
        for (const std::string& step : c.steps) {
            if (step[0] == '+') cache.insert(key(step.substr(1)), {++width, 1});
            else cache.find(key(step.substr(1)));
        }
        EXPECT_EQ(cache.size(), 3u);
        for (const std::string& text : c.kept) EXPECT_NE(cache.find(key(text)), nullptr) << text;
        for (const std::string& text : c.dropped) EXPECT_EQ(cache.find(key(text)), nullptr) << text;
    }
}

TEST(MeasureCache, KeepsTheLatestSizeOfAKey) {
    MeasureCache cache(8);
    cache.insert(key("a"), {10, 12});
    cache.insert(key("a"), {11, 12});
    ASSERT_NE(cache.find(key("a")), nullptr);
    EXPECT_EQ(*cache.find(key("a")), (ui::Size{11, 12}));
    EXPECT_EQ(cache.size(), 1u);
    // Zero and minus zero are one width.
    MeasureCache::Key negative = key("a");
    negative.width = -0.0f;
    MeasureCache::Key zero = key("a");
    zero.width = 0.0f;
    cache.insert(zero, {1, 1});
    EXPECT_NE(cache.find(negative), nullptr);
}
