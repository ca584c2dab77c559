#pragma once

#include <string>
#include <string_view>

// Every address of the catalogue server that the screens use: its base (scheme and host, from the
// settings) followed by the path and query of each. Feed addresses already carry a query, so the page
// fetcher appends its page parameters with "&".
class CatalogueAddresses {
public:
    static constexpr const char* kFeedPath = "/scripts/jsonNew.php?q=paged";
    static constexpr const char* kCategoryListPath = "/scripts/jsonNew.php?q=cats";
    static constexpr const char* kVideoPagePath = "/scripts/viewVid.php?q=";
    static constexpr const char* kHelpPath = "/Tovix.php";
    static constexpr const char* kTermsPath = "/termsm.php";

    explicit CatalogueAddresses(std::string base) : base_(std::move(base)) {}
    // Made from the process-wide settings at each call, so a test that changes them is followed.
    static CatalogueAddresses current();

    const std::string& base() const { return base_; }
    std::string mainFeed() const { return base_ + kFeedPath; }
    // `vid` is a category item's "VID", used as the server gave it.
    std::string categoryFeed(std::string_view vid) const;
    // `text` is percent-encoded as a query value.
    std::string searchFeed(std::string_view text) const;
    std::string categoryList() const { return base_ + kCategoryListPath; }
    // The identifier comes from the server: encoded, so that it stays one query value.
    std::string videoPage(std::string_view vid) const;
    std::string helpPage() const { return base_ + kHelpPath; }
    std::string termsPage() const { return base_ + kTermsPath; }

private:
    std::string base_;
};
