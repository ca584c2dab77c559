/*
 * Keeps a page's newest snapshot and brings its images in. fetchImages() downloads what the store
 * has been asked for, decodes_ turns the bytes into pictures, and each picture that arrives starts
 * another layout, which may ask for more. Layouts run through PageThread and post their result to
 * the main run loop, where laidOut() takes it. Callbacks hold the page weakly, so one that comes
 * after the page is gone does nothing; the page must therefore be owned by a shared_ptr before
 * start() or layout().
 */
#include "platform/web/detail/LoadedPage.h"

#include "platform/core/Background.h"
#include "platform/core/RunLoop.h"
#include "platform/web/detail/PageBudget.h"
#include "platform/web/detail/PageEngine.h"
#include "platform/web/detail/PageSnapshot.h"
#include "platform/web/detail/PageThread.h"
#include "platform/web/detail/WebFetch.h"
#include "platform/web/detail/WebImageDecoder.h"
#include "platform/web/detail/WebImageStore.h"
#include "platform/ui/Image.h"

#include <algorithm>

namespace web::detail {

LoadedPage::LoadedPage(std::shared_ptr<PageEngine> engine, std::shared_ptr<const PageSnapshot> snapshot,
                       std::shared_ptr<WebImageStore> images, std::string url, bool allowFiles, std::string fileRoot)
    : engine_(std::move(engine)), snapshot_(std::move(snapshot)), images_(std::move(images)), url_(std::move(url)),
      allowFiles_(allowFiles), fileRoot_(std::move(fileRoot)) {
    if (snapshot_) {
        width_ = snapshot_->layoutWidth;
        height_ = snapshot_->viewportHeight;
    }
}

LoadedPage::~LoadedPage() {
    stop();
    // A layout still running holds its own reference, so the engine lives until both that job and
    // this release are done with it.
    release(std::move(engine_));
}

void LoadedPage::release(std::shared_ptr<PageEngine> engine) {
    if (!engine) return;
    PageThread::run([engine = std::move(engine)]() mutable { engine.reset(); });
}

void LoadedPage::start() {
    stopped_ = false;
    fetchImages();
}

void LoadedPage::stop() {
    stopped_ = true;
    // The layout under way ends; a later one runs under a flag of its own.
    *cancelled_ = true;
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    for (auto& fetch : fetches_) fetch->cancel();
    fetches_.clear();
}

void LoadedPage::fetchImages() {
    if (stopped_) return;
    std::weak_ptr<LoadedPage> weak = weak_from_this();
    // fetching_ counts decodes too: with 4 under way, at most 2 more are taken. The clamp at 0
    // keeps a negative difference from becoming a huge size_t.
    for (std::string& url : images_->takeRequests(static_cast<std::size_t>(std::max(kImagesAtOnce - fetching_, 0)))) {
        ++fetching_;
        fetches_.push_back(WebFetch::start(url, {kMaxImageBytes, kImageTimeOutSeconds, true, fileRoot_}, core::RunLoop::main(),
                                           [weak, url](WebFetchResult& result) {
                                               if (auto self = weak.lock()) self->imageFetched(url, result);
                                           }));
    }
}

void LoadedPage::imageFetched(const std::string& url, WebFetchResult& result) {
    if (result.error || result.statusCode >= 400 || stopped_) {
        --fetching_;
        images_->put(url, nullptr);  // a missing image stays missing: the page lays out without it
        fetchImages();
        notify();
        return;
    }
    // The slot stays taken until imageDecoded(), which is what bounds the bytes waiting here. The
    // job shares the image store, so it can finish after the page has gone.
    decodes_.add([bytes = std::move(result.body), images = images_, limits = WebImageDecoder::limits()] {
                     return WebImageDecoder::decode(bytes, limits, *images);
                 },
                 [weak = weak_from_this(), url](std::shared_ptr<const ui::Image> image) {
                     if (auto self = weak.lock()) self->imageDecoded(url, std::move(image));
                 });
}

void LoadedPage::imageDecoded(const std::string& url, std::shared_ptr<const ui::Image> image) {
    --fetching_;
    const bool shown = image != nullptr;
    images_->put(url, std::move(image));
    // Its size may move everything after it.
    if (shown) layout(width_, height_);
    fetchImages();
    notify();
}

void LoadedPage::layout(int width, int height) {
    width_ = width;
    height_ = height;
    if (layingOut_) {
        // Only the newest size is remembered: while 400 is being laid out, requests for 500 and
        // then 600 lead to one more run, at 600.
        layoutAgain_ = true;
        return;
    }
    layingOut_ = true;
    std::weak_ptr<LoadedPage> weak = weak_from_this();
    // The job takes copies and a weak pointer instead of `this`, and locks it only back on the
    // main loop, so the layout thread never holds the page alive.
    PageThread::run([engine = engine_, width, height, weak, cancelled = cancelled_] {
        PageBudget::Scope budget(cancelled);
        auto snapshot = engine->layout(width, height);
        core::RunLoop::main().post([weak, snapshot = std::move(snapshot)]() mutable {
            if (auto self = weak.lock()) self->laidOut(std::move(snapshot));
        });
    });
}

void LoadedPage::resize(int width, int height) {
    // Only the width moves the text about; a taller or shorter view (a bar sliding away) shows more or
    // less of the same layout.
    if (width != width_) layout(width, height);
    else height_ = height;
}

void LoadedPage::laidOut(std::shared_ptr<const PageSnapshot> snapshot) {
    layingOut_ = false;
    // A layout given up or over its budget leaves the page as it was last laid out.
    if (snapshot) snapshot_ = std::move(snapshot);
    if (layoutAgain_) {
        layoutAgain_ = false;
        layout(width_, height_);
    }
    fetchImages();
    notify();
}

void LoadedPage::notify() {
    if (!changed_) return;
    // The callback may drop the last reference to the page or replace changed_, so the page and
    // the function being called are both held until it returns.
    auto keepAlive = shared_from_this();
    auto changed = changed_;
    changed();
}

}  // namespace web::detail
