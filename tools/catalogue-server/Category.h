#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace catalogue_server {

// One entry of the category list.
struct Category {
    std::string id;             // its "VID", the "genre" of its feed
    std::string title;
    nlohmann::json item;        // as sent, "img" made absolute like a video's
    std::uint32_t colour = 0;
};

}  // namespace catalogue_server
