/*
 * Keeps images in a list ordered by use, with a hash index of iterators into it, so a lookup can
 * promote its entry without a search. Storing and removing share one erase helper that keeps list,
 * index and byte total in step. One non-recursive mutex guards all three.
 */
#include "platform/kit/ImageCache.h"

#include "platform/ui/Image.h"

namespace kit {

ImageCache::ImageCache(std::size_t limitBytes) : limitBytes_(limitBytes) {}

std::size_t ImageCache::costOf(const ui::Image& image) {
    return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}

std::shared_ptr<const ui::Image> ImageCache::imageForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    // Splicing relinks the node in place, so the iterator held in the index stays valid.
    order_.splice(order_.begin(), order_, found->second);
    return found->second->image;
}

void ImageCache::storeImage(std::string_view key, std::shared_ptr<const ui::Image> image) {
    if (!image) {
        removeImage(key);
        return;
    }
    const std::size_t cost = costOf(*image);
    std::lock_guard lock(mutex_);
    if (auto found = index_.find(key); found != index_.end()) eraseLocked(found->second);
    // The old entry is already gone here. Past this check the eviction loop must end, since an
    // emptied list leaves a total of 0.
    if (cost > limitBytes_) return;
    while (totalBytes_ + cost > limitBytes_) eraseLocked(std::prev(order_.end()));
    order_.push_front({std::string(key), std::move(image), cost});
    index_.emplace(order_.front().key, order_.begin());
    totalBytes_ += cost;
}

void ImageCache::removeImage(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (auto found = index_.find(key); found != index_.end()) eraseLocked(found->second);
}

void ImageCache::clear() {
    std::lock_guard lock(mutex_);
    index_.clear();
    order_.clear();
    totalBytes_ = 0;
}

std::size_t ImageCache::totalBytes() const {
    std::lock_guard lock(mutex_);
    return totalBytes_;
}

std::size_t ImageCache::count() const {
    std::lock_guard lock(mutex_);
    return index_.size();
}

// The caller holds the mutex. The index entry goes first because its key is read from the list
// node.
void ImageCache::eraseLocked(Order::iterator entry) {
    totalBytes_ -= entry->cost;
    index_.erase(entry->key);
    order_.erase(entry);
}

}  // namespace kit
