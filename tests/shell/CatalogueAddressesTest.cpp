/*
 * Pins the full address strings that CatalogueAddresses builds from a base with a port. Reserved
 * characters matter most: an unescaped "&" in a search text or video id would start another query
 * parameter.
 */
#include "shell/CatalogueAddresses.h"

#include <gtest/gtest.h>

TEST(CatalogueAddresses, EveryAddressIsTheBaseFollowedByItsPathAndQuery) {
    const CatalogueAddresses a("http://127.0.0.1:8088");
    const struct {
        std::string actual, expected;
    } rows[] = {
        {a.mainFeed(), "http://127.0.0.1:8088/scripts/jsonNew.php?q=paged"},
        {a.categoryFeed("12"), "http://127.0.0.1:8088/scripts/jsonNew.php?q=paged&genre=12"},
        {a.searchFeed("cats & dogs"), "http://127.0.0.1:8088/scripts/jsonNew.php?q=paged&search=cats%20%26%20dogs"},
        {a.categoryList(), "http://127.0.0.1:8088/scripts/jsonNew.php?q=cats"},
        {a.videoPage("tvx-1&x=2"), "http://127.0.0.1:8088/scripts/viewVid.php?q=tvx-1%26x%3D2"},
        {a.helpPage(), "http://127.0.0.1:8088/Tovix.php"},
        {a.termsPage(), "http://127.0.0.1:8088/termsm.php"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row.
    for (const auto& row : rows) EXPECT_EQ(row.actual, row.expected);
}
