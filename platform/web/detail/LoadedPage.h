#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Forward.h"
#include "platform/ui/ImageDecodeQueue.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace web::detail {

class PageEngine;
struct PageSnapshot;
class WebFetch;
struct WebFetchResult;
class WebImageStore;

// A page that has arrived, on the main thread: its latest layout, and its images, fetched and decoded
// off the main thread as the layouts ask for them, each arrival laying the page out again (coalesced:
// one layout at a time, the last request wins).
class LoadedPage : public std::enable_shared_from_this<LoadedPage> {
public:
    static constexpr std::size_t kMaxImageBytes = 4 * 1024 * 1024;
    static constexpr core::TimeInterval kImageTimeOutSeconds = 30;
    // Images fetched or waiting to be decoded at once: their bytes are at most this many times kMaxImageBytes.
    static constexpr int kImagesAtOnce = 6;
    // Of those, decoding at once, each holding up to WebImageDecoder::kMaxDecodeBytes.
    static constexpr unsigned kDecodesAtOnce = 2;

    LoadedPage(std::shared_ptr<PageEngine> engine, std::shared_ptr<const PageSnapshot> snapshot,
               std::shared_ptr<WebImageStore> images, std::string url, bool allowFiles, std::string fileRoot);
    // The document goes away on a thread of its own: a large one takes longer than a frame.
    ~LoadedPage();
    LoadedPage(const LoadedPage&) = delete;
    LoadedPage& operator=(const LoadedPage&) = delete;

    const std::shared_ptr<const PageSnapshot>& snapshot() const { return snapshot_; }
    const std::shared_ptr<WebImageStore>& images() const { return images_; }
    const std::string& url() const { return url_; }
    bool allowFiles() const { return allowFiles_; }

    // Called after a new layout or a new image.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }
    // Fetches the images the layouts ask for, a few at a time.
    void start();
    // Lays the page out anew for a viewport of `width` by `height` CSS pixels.
    void layout(int width, int height);
    // layout() when the width differs from the last layout's.
    void resize(int width, int height);
    // Drops the image fetches under way and gives up the layout under way.
    void stop();
    // Images are on their way or a layout runs.
    bool busy() const { return fetching_ > 0 || layingOut_; }

    // Hands the engine to a thread to be destroyed there.
    static void release(std::shared_ptr<PageEngine> engine);

private:
    void fetchImages();
    void imageFetched(const std::string& url, WebFetchResult& result);
    void imageDecoded(const std::string& url, std::shared_ptr<const ui::Image> image);
    void laidOut(std::shared_ptr<const PageSnapshot> snapshot);
    void notify();

    std::shared_ptr<PageEngine> engine_;
    std::shared_ptr<const PageSnapshot> snapshot_;
    std::shared_ptr<WebImageStore> images_;
    std::string url_;
    bool allowFiles_ = false;
    std::string fileRoot_;  // where its images are read; "": anywhere
    std::function<void()> changed_;
    std::vector<std::shared_ptr<WebFetch>> fetches_;
    int fetching_ = 0;  // fetches and decodes under way
    bool stopped_ = false;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);  // of the layouts
    bool layingOut_ = false;
    bool layoutAgain_ = false;
    int width_ = 0, height_ = 0;
    ui::ImageDecodeQueue decodes_{kDecodesAtOnce};
};

}  // namespace web::detail
