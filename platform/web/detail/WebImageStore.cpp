/*
 * Tracks the images a page asked for, those that arrived and the bytes reserved for pixels. Each
 * method holds the one mutex throughout, so a check and the change after it are a single step to
 * other threads.
 */
#include "platform/web/detail/WebImageStore.h"

#include "platform/ui/Image.h"

#include <algorithm>

namespace web::detail {

bool WebImageStore::request(const std::string& url) {
    std::lock_guard lock(mutex_);
    // A repeated address succeeds even at the limit, as it takes no new place.
    if (requested_.contains(url)) return true;
    if (requested_.size() >= kMaxImages) return false;
    requested_.emplace(url, false);
    return true;
}

bool WebImageStore::reserve(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // Subtracting cannot wrap, as the reserved bytes never pass the limit, whereas adding a huge
    // `bytes` could.
    if (bytes > kMaxImageBytes - reservedBytes_) return false;
    reservedBytes_ += bytes;
    return true;
}

void WebImageStore::release(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // Capped, so the unsigned count stops at 0.
    reservedBytes_ -= std::min(bytes, reservedBytes_);
}

std::size_t WebImageStore::reservedBytes() const {
    std::lock_guard lock(mutex_);
    return reservedBytes_;
}

std::vector<std::string> WebImageStore::takeRequests(std::size_t most) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> urls;
    for (auto& [url, taken] : requested_) {
        if (taken) continue;
        if (urls.size() == most) break;
        taken = true;
        urls.push_back(url);
    }
    return urls;
}

void WebImageStore::put(const std::string& url, std::shared_ptr<const ui::Image> image) {
    std::lock_guard lock(mutex_);
    // Marked as taken even if it never was, so takeRequests() does not hand it out afterwards.
    requested_[url] = true;
    images_[url] = std::move(image);
}

std::shared_ptr<const ui::Image> WebImageStore::find(const std::string& url) const {
    std::lock_guard lock(mutex_);
    auto it = images_.find(url);
    return it == images_.end() ? nullptr : it->second;
}

std::size_t WebImageStore::imageCount() const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (auto& [url, image] : images_) count += image != nullptr;
    return count;
}

}  // namespace web::detail
