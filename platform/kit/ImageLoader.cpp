#include "platform/kit/ImageLoader.h"

#include "platform/core/Device.h"
#include "platform/core/Url.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageDecodeQueue.h"
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace kit {

namespace {

using ViewRef = std::weak_ptr<ui::ImageView>;
using ImagePtr = std::shared_ptr<const ui::Image>;

bool sameView(const ViewRef& a, const ViewRef& b) { return !a.owner_before(b) && !b.owner_before(a); }

bool scalesItsImage(ui::ContentMode mode) {
    return mode == ui::ContentMode::ScaleToFill || mode == ui::ContentMode::ScaleAspectFit ||
           mode == ui::ContentMode::ScaleAspectFill || mode == ui::ContentMode::Redraw;
}

// The box in pixels that covers what every waiting view draws. Main thread: it reads the views and the device.
ui::ImageLimits limitsFor(const std::vector<ViewRef>& views) {
    const ui::ImageLimits screen = ui::ImageLimits::screen(ImageLoader::kMaxDecodeBytes);
    const double scale = core::Device::current().mainScreenScale();
    ui::ImageLimits limits{0, 0, ImageLoader::kMaxDecodeBytes};
    bool anyView = false;
    for (const ViewRef& waiting : views) {
        auto view = waiting.lock();
        if (!view) continue;
        anyView = true;
        if (!scalesItsImage(view->contentMode())) return {0, 0, ImageLoader::kMaxDecodeBytes};
        const ui::Size size = view->bounds().size;
        const bool sized = size.width > 0 && size.height > 0;
        limits.drawnWidth = std::max(limits.drawnWidth,
                                     sized ? static_cast<int>(std::ceil(size.width * scale)) : screen.drawnWidth);
        limits.drawnHeight = std::max(limits.drawnHeight,
                                      sized ? static_cast<int>(std::ceil(size.height * scale)) : screen.drawnHeight);
    }
    return anyView ? limits : screen;  // kept for the next view to ask
}

}  // namespace

struct ImageLoader::Impl : std::enable_shared_from_this<Impl> {
    // One address being downloaded, then decoded, for the views that wait for it.
    struct Fetch : net::HttpRequestDelegate {
        std::weak_ptr<Impl> loader;
        std::string url;
        std::uint64_t id = 0;
        std::shared_ptr<net::HttpRequest> request;  // until the download is over
        std::vector<ViewRef> views;

        void requestFinished(net::HttpRequest& finished) override {
            if (auto self = loader.lock()) self->downloaded(*this, finished);
        }
        void requestFailed(net::HttpRequest&) override {
            if (auto self = loader.lock()) self->end(url, id, nullptr);
        }
    };

    explicit Impl(std::size_t cacheLimitBytes) : cache(cacheLimitBytes) {}

    ~Impl() {
        for (auto& [url, fetch] : fetches)
            if (fetch->request) fetch->request->cancel();
    }

    void setImage(const std::shared_ptr<ui::ImageView>& view, std::string_view url,
                  std::shared_ptr<const ui::Image> placeholder) {
        if (!view) return;
        if (auto image = cache.imageForKey(url)) {
            cancel(view);
            view->setImage(std::move(image));
            return;
        }
        view->setImage(std::move(placeholder));
        // Asking again for the address it already waits for keeps the download going.
        if (auto found = wanted.find(view); found != wanted.end() && found->second->url == url) return;
        cancel(view);
        if (!core::Url::parse(url)) return;
        const std::string key(url);
        std::shared_ptr<Fetch>& fetch = fetches[key];
        if (!fetch) fetch = start(key);
        fetch->views.push_back(view);
        wanted.emplace(view, fetch);
    }

    void cancel(const std::shared_ptr<ui::ImageView>& view) {
        auto found = wanted.find(view);
        if (found == wanted.end()) return;
        std::shared_ptr<Fetch> fetch = std::move(found->second);
        wanted.erase(found);
        std::erase_if(fetch->views, [&](const ViewRef& waiting) { return sameView(waiting, view); });
        if (std::any_of(fetch->views.begin(), fetch->views.end(), [](const ViewRef& v) { return !v.expired(); }))
            return;
        // Nobody alive waits any more: stop downloading.
        for (const ViewRef& dead : fetch->views) wanted.erase(dead);
        fetches.erase(fetch->url);
        if (fetch->request) fetch->request->cancel();
    }

    std::shared_ptr<Fetch> start(const std::string& url) {
        auto fetch = std::make_shared<Fetch>();
        fetch->loader = weak_from_this();
        fetch->url = url;
        fetch->id = ++lastFetchId;
        fetch->request = net::HttpRequest::create(url);
        // Not kept alive by the request: a fetch dropped by a cancel hears nothing more.
        fetch->request->setDelegate(fetch);
        fetch->request->startAsynchronous();
        return fetch;
    }

    void downloaded(Fetch& fetch, net::HttpRequest& request) {
        fetch.request.reset();
        const int status = request.responseStatusCode();
        if (status < 200 || status > 299) {
            end(fetch.url, fetch.id, nullptr);
            return;
        }
        // The work touches neither the loader nor the fetch: it only decodes, on the background pool.
        auto decode = [bytes = request.responseData(), limits = limitsFor(fetch.views)] {
            return ui::Image::fromData(bytes, limits);
        };
        decodes.add(std::move(decode), [loader = weak_from_this(), url = fetch.url, id = fetch.id](ImagePtr image) {
            if (auto self = loader.lock()) self->decoded(url, id, image);
        });
    }

    void decoded(const std::string& url, std::uint64_t id, const std::shared_ptr<const ui::Image>& image) {
        // Kept even when its views were cancelled meanwhile: the work is done and the next ask is free.
        if (image) cache.storeImage(url, image);
        end(url, id, image);
    }

    // The fetch is over; a null image is a failure, which leaves every view as it is.
    void end(const std::string& url, std::uint64_t id, const std::shared_ptr<const ui::Image>& image) {
        auto found = fetches.find(url);
        if (found == fetches.end() || found->second->id != id) return;  // cancelled, maybe asked anew
        std::shared_ptr<Fetch> fetch = std::move(found->second);
        fetches.erase(found);
        for (const ViewRef& waiting : fetch->views) {
            wanted.erase(waiting);
            if (auto view = waiting.lock(); view && image) view->setImage(image);
        }
    }

    ImageCache cache;
    ui::ImageDecodeQueue decodes{ImageLoader::kDecodesAtOnce};
    // The fetch each view waits for, keyed by the view's control block so that a dead view never matches
    // a new one made at the same place. Every view here is listed in its fetch's views, and every fetch
    // here is the one `fetches` holds for its address.
    std::map<ViewRef, std::shared_ptr<Fetch>, std::owner_less<>> wanted;
    std::unordered_map<std::string, std::shared_ptr<Fetch>> fetches;
    std::uint64_t lastFetchId = 0;
};

ImageLoader& ImageLoader::shared() {
    // Never destroyed: its ends would run after the HTTP client's, which they need.
    static ImageLoader* const loader = new ImageLoader();
    return *loader;
}

ImageLoader::ImageLoader(std::size_t cacheLimitBytes) : impl_(std::make_shared<Impl>(cacheLimitBytes)) {}

ImageLoader::~ImageLoader() = default;

void ImageLoader::setImage(const std::shared_ptr<ui::ImageView>& view, std::string_view url,
                           std::shared_ptr<const ui::Image> placeholder) {
    impl_->setImage(view, url, std::move(placeholder));
}

void ImageLoader::setImage(const std::shared_ptr<ui::ImageView>& view, const core::Url& url,
                           std::shared_ptr<const ui::Image> placeholder) {
    impl_->setImage(view, url.toString(), std::move(placeholder));
}

void ImageLoader::cancelImageLoad(const std::shared_ptr<ui::ImageView>& view) {
    if (view) impl_->cancel(view);
}

ImageCache& ImageLoader::cache() { return impl_->cache; }

std::size_t ImageLoader::loadsInFlight() const { return impl_->fetches.size(); }

}  // namespace kit
