/*
 * Exercises an image cache bounded by bytes, not by number of entries. Most of the work is a table
 * of store, get and remove steps run against a 64-byte cache, whose bytes, count and surviving
 * keys are then compared. The other tests cover the cost formula, the default limit, clearing and
 * use from several threads at once.
 */
#include "platform/kit/ImageCache.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using kit::ImageCache;

namespace {

// Rows are packed without padding, four bytes a pixel, so a square of side n costs n x n x 4: 16
// for side 2, 36 for side 3, 64 for side 4 and 100 for side 5.
std::shared_ptr<const ui::Image> pixels(int width, int height) {
    const std::vector<std::uint32_t> argb(static_cast<std::size_t>(width * height), 0xff336699u);
    return ui::Image::fromPixels(argb.data(), width, height, static_cast<std::size_t>(width) * 4);
}

// The candidates present, in the order given.
std::string keys(ImageCache& cache, const std::vector<std::string>& candidates) {
    // Each hit also makes its entry the newest, so calling this between steps would change what is
    // evicted next. The table test calls it only after the last step.
    std::string present;
    for (const std::string& key : candidates)
        if (cache.imageForKey(key)) present += key;
    return present;
}

}  // namespace

TEST(ImageCache, CountsFourBytesAPixelWhateverTheScale) {
    EXPECT_EQ(ImageCache::costOf(*pixels(3, 5)), 60u);
    // The scale changes the size in points but not the number of pixels, so 3 x 5 x 4 = 60 still
    // holds.
    EXPECT_EQ(ImageCache::costOf(*pixels(3, 5)->withScale(2)), 60u);
}

TEST(ImageCache, LetsTheLeastRecentlyUsedGoUntilTheBytesFit) {
    // Limit 64 bytes: four 2x2 images (16 bytes each), or one 4x4.
    struct Step {
        char op;  // 's' store, 'g' get, 'r' remove
        std::string key;
        // Only a store reads this. Left at 0 in a store, it stands for a null image.
        int side = 0;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // Doubles as the expected count, which works because every key is a single letter.
        std::string present;  // of "abcdef", in that order
        std::size_t bytes;
    };
    // Eviction goes on until the new total fits. Storing d with side 3 after a, b and c gives 48 +
    // 36 = 84; dropping a leaves 68, still too much, and dropping b leaves 52. When a itself grows
    // to 36, the total is 68 and b goes, because storing a again has made it newer than b and c.
    const Case cases[] = {
        {"fills to the limit exactly", {{'s', "a", 2}, {'s', "b", 2}, {'s', "c", 2}, {'s', "d", 2}}, "abcd", 64},
        {"one over evicts the oldest",
         {{'s', "a", 2}, {'s', "b", 2}, {'s', "c", 2}, {'s', "d", 2}, {'s', "e", 2}},
         "bcde",
         64},
        {"a hit makes an entry the newest",
         {{'s', "a", 2}, {'s', "b", 2}, {'s', "c", 2}, {'s', "d", 2}, {'g', "a"}, {'s', "e", 2}},
         "acde",
         64},
        {"a large image evicts as many as it needs",
         {{'s', "a", 2}, {'s', "b", 2}, {'s', "c", 2}, {'s', "d", 3}},
         "cd",
         52},
        {"an image of the whole limit evicts every other", {{'s', "a", 2}, {'s', "b", 2}, {'s', "c", 4}}, "c", 64},
        {"an image over the limit is not kept and evicts nothing",
         {{'s', "a", 2}, {'s', "b", 2}, {'s', "c", 5}},
         "ab",
         32},
        {"storing a key again replaces its image and cost",
         {{'s', "a", 2}, {'s', "b", 2}, {'s', "a", 3}},
         "ab",
         52},
        {"replacing with a larger image evicts others, not itself",
         {{'s', "a", 2}, {'s', "b", 2}, {'s', "c", 2}, {'s', "a", 3}},
         "ac",
         52},
        {"replacing refreshes the entry",
         {{'s', "a", 2}, {'s', "b", 2}, {'s', "c", 2}, {'s', "d", 2}, {'s', "a", 2}, {'s', "e", 2}},
         "acde",
         64},
        {"remove frees its bytes", {{'s', "a", 2}, {'s', "b", 2}, {'r', "a"}, {'r', "x"}}, "b", 16},
        {"a null image removes the key", {{'s', "a", 2}, {'s', "a", 0}}, "", 0},
    };
    for (const Case& c : cases) {
        ImageCache cache(64);
        for (const Step& step : c.steps) {
            if (step.op == 's') cache.storeImage(step.key, step.side ? pixels(step.side, step.side) : nullptr);
            if (step.op == 'g') {
                // The get has to hit, or the step would not refresh the entry and the case would
                // prove nothing about recency.
                EXPECT_NE(cache.imageForKey(step.key), nullptr) << c.what;
            }
            if (step.op == 'r') cache.removeImage(step.key);
        }
        EXPECT_EQ(cache.totalBytes(), c.bytes) << c.what;
        EXPECT_EQ(cache.count(), c.present.size()) << c.what;
        EXPECT_EQ(keys(cache, {"a", "b", "c", "d", "e", "f"}), c.present) << c.what;
    }
}

TEST(ImageCache, HandsBackTheStoredImageAndClears) {
    ImageCache cache;
    // The default limit of 32 MiB, in force when no limit is passed.
    EXPECT_EQ(cache.limitBytes(), 32u * 1024 * 1024);
    auto image = pixels(2, 2);
    cache.storeImage("http://h/a.png", image);
    EXPECT_EQ(cache.imageForKey("http://h/a.png"), image);
    EXPECT_EQ(cache.imageForKey("http://h/b.png"), nullptr);
    cache.clear();
    EXPECT_EQ(cache.imageForKey("http://h/a.png"), nullptr);
    EXPECT_EQ(cache.totalBytes(), 0u);
    EXPECT_EQ(cache.count(), 0u);
}

TEST(ImageCache, StaysWithinItsLimitUnderThreads) {
    // Room for 40 of the 16-byte images while the threads use 100 keys, so entries are evicted
    // throughout the run.
    ImageCache cache(40 * 16);
    const auto image = pixels(2, 2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // 7 and 100 share no factor, so every 100 rounds take a thread through all 100
                // keys. The offset t only shifts the start, so the threads keep meeting on the
                // same keys.
                const std::string key = std::to_string((i * 7 + t) % 100);
                // Two rounds in three store and the third looks up, which also alters the order of
                // use. Reads therefore compete with writes for the same state.
                if (i % 3)
                    cache.storeImage(key, image);
                else
                    cache.imageForKey(key);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_LE(cache.totalBytes(), cache.limitBytes());
    // All entries cost 16 bytes, so bytes and count must agree exactly; an update lost between
    // threads would show as a difference. The check waits for the joins, when nothing is changing
    // the cache any more.
    EXPECT_EQ(cache.totalBytes(), cache.count() * 16);
}
