#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace catalogue_server {

// One video of the generated catalogue: the item as the feeds send it, and what the server itself
// needs to answer for it.
struct Video {
    std::string key;            // "VID" as text; the address part of its page, thumbnail and media
    nlohmann::json item;        // as sent, except that an "img" starting with "/" gets the server's base
    std::string title;          // the caption shown on its page; empty when the item has no "title"
    std::string categoryId;     // the "VID" of its category
    int thumbnailHeight = 90;   // the thumbnail is 160 wide
    std::uint32_t colour = 0;   // 0xRRGGBB of its thumbnail
};

}  // namespace catalogue_server
