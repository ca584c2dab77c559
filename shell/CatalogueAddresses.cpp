/*
 * Builds server addresses by appending to a base; category and search feeds extend the main feed's
 * query.
 */
#include "shell/CatalogueAddresses.h"

#include "platform/core/Url.h"
#include "shell/Settings.h"

CatalogueAddresses CatalogueAddresses::current() { return CatalogueAddresses(Settings::current().catalogueBaseURL); }

std::string CatalogueAddresses::categoryFeed(std::string_view vid) const {
    return mainFeed() + "&genre=" + std::string(vid);
}

std::string CatalogueAddresses::searchFeed(std::string_view text) const {
    // Encoding keeps the text one value: "a&b" becomes "a%26b" and starts no new parameter.
    return mainFeed() + "&search=" + core::Url::percentEncodeQueryValue(text);
}

std::string CatalogueAddresses::videoPage(std::string_view vid) const {
    return base_ + kVideoPagePath + core::Url::percentEncodeQueryValue(vid);
}
