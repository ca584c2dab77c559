#pragma once

#include "platform/ui/Forward.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kit {

// Decoded images by address, bounded by their pixel memory; the least recently used go first. Any thread.
class ImageCache {
public:
    static constexpr std::size_t kDefaultLimitBytes = 32 * 1024 * 1024;

    explicit ImageCache(std::size_t limitBytes = kDefaultLimitBytes);
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // What an image counts against the limit: four bytes a pixel.
    static std::size_t costOf(const ui::Image& image);

    // Null when absent; a hit makes the entry the most recently used.
    std::shared_ptr<const ui::Image> imageForKey(std::string_view key);
    // Replaces what the key held, then lets the least recently used go until the total fits. An image
    // larger than the whole limit is not kept (and evicts nothing); a null image removes the key.
    void storeImage(std::string_view key, std::shared_ptr<const ui::Image> image);
    void removeImage(std::string_view key);
    void clear();

    std::size_t limitBytes() const { return limitBytes_; }
    std::size_t totalBytes() const;
    std::size_t count() const;

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const ui::Image> image;
        std::size_t cost;
    };
    using Order = std::list<Entry>;  // most recently used first

    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    void eraseLocked(Order::iterator entry);

    const std::size_t limitBytes_;
    mutable std::mutex mutex_;
    Order order_;
    std::unordered_map<std::string, Order::iterator, KeyHash, std::equal_to<>> index_;
    std::size_t totalBytes_ = 0;
};

}  // namespace kit
