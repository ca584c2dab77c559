#pragma once

#include "platform/core/Forward.h"
#include "platform/kit/ImageCache.h"
#include "platform/ui/Forward.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace kit {

// Fills image views from image addresses through a memory cache. A view asks for one address at a time: a
// new ask cancels its earlier one. An image in the cache shows at once; otherwise the view shows the
// placeholder (or nothing) until the image has been downloaded by the shared HTTP client and decoded on the
// background pool (core::Background), a few at a time, and gets it only if it is still alive and still asks
// for that address. Views asking for the same address share one download. A failed load (no connection, a status other than
// 2xx, data that does not decode or would cost too much to, an empty or invalid address) leaves the
// placeholder and is not remembered: the next ask tries again. Views are not kept alive. Main thread only, but
// for cache(), which is thread-safe.
class ImageLoader {
public:
    // An image decodes at the size its views draw it: their bounds at the screen's scale (the screen's longer
    // side both ways while a view has no size yet, and its own size for a view that does not scale it), and is
    // kept in the cache at that size. A decode that would take more memory than this (judged from the header)
    // is a failed load.
    static constexpr std::size_t kMaxDecodeBytes = 64u << 20;
    // Decodes under way at once, however many images arrive.
    static constexpr unsigned kDecodesAtOnce = 2;

    // The process's loader, made on first use.
    static ImageLoader& shared();

    explicit ImageLoader(std::size_t cacheLimitBytes = ImageCache::kDefaultLimitBytes);
    // Drops what is still loading; views keep what they show.
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // A null view is ignored.
    void setImage(const std::shared_ptr<ui::ImageView>& view, std::string_view url,
                  std::shared_ptr<const ui::Image> placeholder = nullptr);
    void setImage(const std::shared_ptr<ui::ImageView>& view, const core::Url& url,
                  std::shared_ptr<const ui::Image> placeholder = nullptr);
    // The view stops asking; what it shows stays. A reused cell calls this (or setImage) so that an
    // earlier item's image never lands on it.
    void cancelImageLoad(const std::shared_ptr<ui::ImageView>& view);

    ImageCache& cache();
    // Addresses being downloaded or decoded for at least one view.
    std::size_t loadsInFlight() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace kit
