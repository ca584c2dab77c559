#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace catalogue_server {

class Catalogue;

// The thumbnails "/thumbs/<name>.jpg": a video's (by its key) or a category's ("cat-<id>"),
// each a JPEG colour gradient made on first demand and kept.
class ThumbnailCache {
public:
    static constexpr int kVideoWidth = 160;
    static constexpr int kCategorySize = 88;

    explicit ThumbnailCache(const Catalogue& catalogue) : catalogue_(catalogue) {}

    // Null for a name the catalogue does not know.
    std::shared_ptr<const std::string> jpeg(std::string_view name);

    static std::string encode(int width, int height, std::uint32_t colour);

private:
    const Catalogue& catalogue_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> made_;
};

}  // namespace catalogue_server
