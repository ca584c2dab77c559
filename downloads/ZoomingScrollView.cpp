/*
 * A page asks its viewer for the image at its index, shows it or a spinner, and derives the zoom
 * range from the page and image sizes. setIndex() leads to displayImage(), which sets the scales
 * and requests a layout; layoutSubviews() then centres a photo smaller than the page. Drags, zooms
 * and taps are passed on to the viewer, which is held weakly, so the handlers check that it still
 * exists.
 */
#include "downloads/ZoomingScrollView.h"

#include "downloads/KYPhotoBrowser.h"
#include "downloads/UIImageViewTap.h"
#include "downloads/UIViewTap.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Touch.h"

#include <cmath>

namespace {

using namespace ui::Autoresizing;

}  // namespace

// The constructor alone leaves the subviews null, and build() needs shared_from_this(), which
// works only once a shared_ptr owns the page.
std::shared_ptr<ZoomingScrollView> ZoomingScrollView::create(const ui::Rect& frame) {
    auto page = std::make_shared<ZoomingScrollView>(frame);
    page->build();
    return page;
}

ZoomingScrollView::ZoomingScrollView(const ui::Rect& frame) : ui::ScrollView(frame) {}

// The delegates are weak references to the page, so the subviews are wired once it lives in a shared_ptr.
void ZoomingScrollView::build() {
    auto self = std::static_pointer_cast<ZoomingScrollView>(shared_from_this());

    tapView_ = std::make_shared<UIViewTap>(frame());
    tapView_->setTapDelegate(std::weak_ptr<UIViewTapDelegate>(self));
    tapView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    tapView_->setBackgroundColor(ui::Color::blackColor());
    // Added first, so it lies behind the photo and gets the taps that fall beside it.
    addSubview(tapView_);

    photoImageView_ = std::make_shared<UIImageViewTap>(ui::Rect{});
    photoImageView_->setTapDelegate(std::weak_ptr<UIImageViewTapDelegate>(self));
    photoImageView_->setContentMode(ui::ContentMode::Center);
    photoImageView_->setBackgroundColor(ui::Color::blackColor());
    addSubview(photoImageView_);

    spinner_ = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::WhiteLarge);
    spinner_->setHidesWhenStopped(true);
    spinner_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    addSubview(spinner_);

    setBackgroundColor(ui::Color::blackColor());
    setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setDecelerationRate(kDecelerationRateFast);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

void ZoomingScrollView::setIndex(std::size_t index) {
    // index_ keeps its old value here; clearing the image is what lets displayImage() run again.
    if (index == kNoIndex) {
        photoImageView_->setImage(nullptr);
        return;
    }
    index_ = index;
    displayImage();
}

void ZoomingScrollView::displayImage() {
    // A page that already shows a photo keeps it, so a repeated call matters only while the image
    // is still missing.
    if (index_ == kNoIndex || photoImageView_->image()) return;
    auto self = shared_from_this();
    setMaximumZoomScale(1);
    setMinimumZoomScale(1);
    setZoomScale(1);
    setContentSize({0, 0});
    auto browser = photoBrowser();
    auto image = browser ? browser->imageAtIndex(index_) : nullptr;
    if (image) {
        spinner_->stopAnimating();
        photoImageView_->setImage(image);
        photoImageView_->setHidden(false);
        const ui::Size size = image->size();
        photoImageView_->setFrame({0, 0, size.width, size.height});
        setContentSize(size);
        setMaxMinZoomScalesForCurrentBounds();
    } else {
        // No image yet, or no viewer: the page spins until displayImage() finds an image or
        // displayImageFailure() stops it.
        photoImageView_->setHidden(true);
        spinner_->startAnimating();
    }
    setNeedsLayout();
}

// The spinner hides itself once stopped; the photo view stays as displayImage() left it.
void ZoomingScrollView::displayImageFailure() { spinner_->stopAnimating(); }

void ZoomingScrollView::setMaxMinZoomScalesForCurrentBounds() {
    // Back to scale 1 first, so that the frame read below is the unzoomed image size.
    setMaximumZoomScale(1);
    setMinimumZoomScale(1);
    setZoomScale(1);
    if (!photoImageView_->image()) return;
    const ui::Size image = photoImageView_->frame().size;
    // A 640 by 480 image on a 320 by 480 page gives 0.5 and 1, so the minimum is 0.5; a 100 by 100
    // image gives 3.2 and 4.8, and the minimum stays 1.
    const float xs = bounds().width() / image.width, ys = bounds().height() / image.height;
    // Never enlarged when smaller than the page both ways; else the whole image fits.
    const float minimum = xs > 1 && ys > 1 ? 1 : std::min(xs, ys);
    // At the largest zoom every image pixel covers 2 by 2 device pixels.
    const double screenScale = core::Device::current().mainScreenScale();
    // A screen scale of 2 gives 1 and a scale of 1 gives 2; a scale of 0 counts as 1.
    const float maximum = float(2 / (screenScale > 0 ? screenScale : 1));
    setMaximumZoomScale(maximum);
    setMinimumZoomScale(minimum);
    setZoomScale(minimum);
    // The origin goes back to zero; the layout requested below centres the photo again.
    const ui::Rect frame = photoImageView_->frame();
    photoImageView_->setFrame({0, 0, frame.width(), frame.height()});
    setNeedsLayout();
}

void ZoomingScrollView::layoutSubviews() {
    // The bounds move with the scroll offset, so the tap view is put back under the visible part
    // on each layout.
    tapView_->setFrame(bounds());
    if (!spinner_->isHidden()) {
        spinner_->setCenter({std::floor(bounds().width() / 2), std::floor(bounds().height() / 2)});
    }
    ui::ScrollView::layoutSubviews();
    const ui::Size boundsSize = bounds().size;
    ui::Rect centred = photoImageView_->frame();
    // A photo 101 wide on a page 320 wide starts at floor(109.5) = 109; one at least as wide as
    // the page starts at 0.
    const float x = centred.width() < boundsSize.width ? std::floor((boundsSize.width - centred.width()) / 2) : 0;
    const float y = centred.height() < boundsSize.height ? std::floor((boundsSize.height - centred.height()) / 2) : 0;
    centred = {x, y, centred.width(), centred.height()};
    if (centred != photoImageView_->frame()) photoImageView_->setFrame(centred);
}

std::shared_ptr<ui::View> ZoomingScrollView::viewForZoomingInScrollView(ui::ScrollView&) { return photoImageView_; }

// Cancels the pending hiding of the controls for the length of the drag;
// scrollViewDidEndDragging() asks for it again.
void ZoomingScrollView::scrollViewWillBeginDragging(ui::ScrollView&) {
    if (auto browser = photoBrowser()) browser->cancelControlHiding();
}

void ZoomingScrollView::scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) {
    if (auto browser = photoBrowser()) browser->cancelControlHiding();
}

void ZoomingScrollView::scrollViewDidEndDragging(ui::ScrollView&, bool) {
    if (auto browser = photoBrowser()) browser->hideControlsAfterDelay();
}

void ZoomingScrollView::handleSingleTap(ui::Point) {
    auto browser = photoBrowser();
    if (!browser) return;
    // Like a delayed call on the platform, the request keeps the viewer until it runs or is cancelled.
    core::RunLoop::main().performAfter(kSingleTapDelay, std::weak_ptr<const KYPhotoBrowser>(browser),
                                       [browser] { browser->toggleControls(); });
}

void ZoomingScrollView::handleDoubleTap(ui::Point point) {
    auto browser = photoBrowser();
    // The first touch of the double tap has already queued toggleControls() under the viewer as
    // its key, so this drops it if it has not run yet.
    if (browser) core::RunLoop::main().cancelPerforms(static_cast<const KYPhotoBrowser*>(browser.get()));
    auto self = shared_from_this();
    if (zoomScale() == maximumZoomScale()) {
        setZoomScale(minimumZoomScale(), true);
    } else {
        zoomToRect({point.x, point.y, 1, 1}, true);
    }
    if (browser) browser->hideControlsAfterDelay();
}

void ZoomingScrollView::singleTapDetected(UIImageViewTap& imageView, const ui::Touch& touch) {
    handleSingleTap(touch.locationInView(&imageView));
}

void ZoomingScrollView::doubleTapDetected(UIImageViewTap& imageView, const ui::Touch& touch) {
    handleDoubleTap(touch.locationInView(&imageView));
}

void ZoomingScrollView::singleTapDetected(UIViewTap& view, const ui::Touch& touch) {
    handleSingleTap(touch.locationInView(&view));
}

void ZoomingScrollView::doubleTapDetected(UIViewTap& view, const ui::Touch& touch) {
    handleDoubleTap(touch.locationInView(&view));
}
