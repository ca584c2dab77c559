#include "catalogue/TileHeightCache.h"

#include <gtest/gtest.h>

TEST(TileHeightCache, KeepsEachHeightForItsWidthAndTheLastTwoWidths) {
    TileHeightCache cache;
    EXPECT_EQ(cache.find(0, 148), std::nullopt);
    cache.keep(0, 148, 180);
    cache.keep(2, 148, 200);  // out of order: index 1 is still unknown
    cache.keep(0, 68, 110);
    EXPECT_EQ(cache.find(0, 148), 180);
    EXPECT_EQ(cache.find(1, 148), std::nullopt);
    EXPECT_EQ(cache.find(2, 148), 200);
    EXPECT_EQ(cache.find(0, 68), 110);
    EXPECT_EQ(cache.find(2, 68), std::nullopt);

    // A third width drops the one used longest ago.
    cache.find(0, 148);  // looking does not count as use
    cache.keep(1, 148, 190);
    cache.keep(0, 182, 220);
    EXPECT_EQ(cache.find(0, 68), std::nullopt);
    EXPECT_EQ(cache.find(1, 148), 190);
    EXPECT_EQ(cache.find(0, 182), 220);

    cache.clear();
    EXPECT_EQ(cache.find(1, 148), std::nullopt);
    EXPECT_EQ(cache.find(0, 182), std::nullopt);
}
