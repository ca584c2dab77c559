// Zooming pages inside the viewer: fitting, the zoom limits at screen scales 1 and 2, double and triple taps,
// and reuse.

#include "PhotoViewerTestSupport.h"

#include "downloads/UIViewTap.h"

using namespace phototest;

namespace {

std::shared_ptr<KYPhoto> solidPhoto(int w, int h) {
    return KYPhoto::photoWithImage(ui::Image::fromData(testimages::solidPng(std::uint32_t(w), std::uint32_t(h), 90, 90, 90, 255)));
}

TEST_F(PhotoViewerTest, PagesFitTheirPhotoAndSetTheZoomLimitsByTheScreenScale) {
    struct Case {
        int w, h;
        double screenScale;
        float minimum, maximum;
        ui::Rect frame;  // of the photo at the fitted zoom, centred in the 320 x 480 page
    };
    for (const Case& c : {
             Case{200, 100, 1, 1, 2, {60, 190, 200, 100}},        // small both ways: its own size
             Case{200, 100, 2, 1, 1, {60, 190, 200, 100}},
             Case{640, 200, 1, 0.5f, 2, {0, 190, 320, 100}},      // wider only: fits the width
             Case{4000, 3000, 2, 0.08f, 1, {0, 120, 320, 240}},   // large: fitted whole
             Case{300, 960, 1, 0.5f, 2, {85, 0, 150, 480}},       // taller only: fits the height
         }) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " @" + std::to_string(int(c.screenScale)));
        FreshProcess fresh;
        FreshProcess::useManualClock();
        core::Device::current().setScale(c.screenScale);
        SetUp();
        open({solidPhoto(c.w, c.h)}, 0);
        auto shown = page(0);
        ASSERT_TRUE(shown);
        ui::View::flushPendingLayouts();
        EXPECT_FLOAT_EQ(shown->minimumZoomScale(), c.minimum);
        EXPECT_FLOAT_EQ(shown->maximumZoomScale(), c.maximum);
        EXPECT_FLOAT_EQ(shown->zoomScale(), c.minimum);
        EXPECT_EQ(shown->photoImageView()->frame(), c.frame);
        EXPECT_EQ(shown->photoImageView()->bounds().size, ui::Size(float(c.w), float(c.h)));
        EXPECT_EQ(shown->tapView()->frame(), shown->bounds());
        EXPECT_TRUE(shown->spinner()->isHidden());
        TearDown();
        browser.reset();
    }
}

TEST_F(PhotoViewerTest, ADoubleTapZoomsToTheTappedPointAndTheNextReturnsToTheFittedScale) {
    open({solidPhoto(1280, 960)}, 0);
    auto shown = page(0);
    ui::View::flushPendingLayouts();
    ASSERT_FLOAT_EQ(shown->zoomScale(), 0.25f);

    // The top-left quarter of the photo, in image coordinates.
    driver->doubleTap(shown->photoImageView().get(), {320, 240});
    advance(ZoomingScrollView::kZoomAnimationDuration + 0.05);
    EXPECT_FLOAT_EQ(shown->zoomScale(), 2) << "as far as the maximum allows";
    EXPECT_FALSE(shown->isZooming());
    // The point is brought into the middle of the page: 320 x 2 - 160, 240 x 2 - 240.
    EXPECT_NEAR(shown->contentOffset().x, 480, 2);
    EXPECT_NEAR(shown->contentOffset().y, 240, 2);
    EXPECT_EQ(shown->contentSize(), ui::Size(2560, 1920));
    const ui::Point inWindow = shown->photoImageView()->convertPointTo({320, 240}, nullptr);
    EXPECT_NEAR(inWindow.x, 160, 2);
    EXPECT_NEAR(inWindow.y, 240, 2);

    // A triple tap zooms like a double tap (its second tap) and its third does nothing more.
    driver->tap(shown->photoImageView().get(), {320, 240}, 3);
    advance(ZoomingScrollView::kZoomAnimationDuration + 0.05);
    EXPECT_FLOAT_EQ(shown->zoomScale(), 0.25f);
    ui::View::flushPendingLayouts();
    EXPECT_EQ(shown->photoImageView()->frame(), ui::Rect(0, 120, 320, 240)) << "centred again";
}

TEST_F(PhotoViewerTest, OnAScaleTwoScreenASmallPhotoDoesNotZoomAndOnScaleOneItZoomsToTwoAndBack) {
    for (double screenScale : {2.0, 1.0}) {
        SCOPED_TRACE(screenScale);
        FreshProcess fresh;
        FreshProcess::useManualClock();
        core::Device::current().setScale(screenScale);
        SetUp();
        open({solidPhoto(100, 80)}, 0);
        auto shown = page(0);
        driver->doubleTap(shown->tapView().get(), {160, 240});
        advance(ZoomingScrollView::kZoomAnimationDuration + 0.05);
        EXPECT_FLOAT_EQ(shown->zoomScale(), screenScale == 2 ? 1 : 2);
        driver->doubleTap(shown->tapView().get(), {160, 240});
        advance(ZoomingScrollView::kZoomAnimationDuration + 0.05);
        EXPECT_FLOAT_EQ(shown->zoomScale(), 1);
        TearDown();
        browser.reset();
    }
}

TEST_F(PhotoViewerTest, AReusedPageShowsItsNewPhotoOrTheSpinnerButNeverTheOldOne) {
    auto photos = filePhotos(4);
    open(photos, 0);
    auto first = page(0);
    ASSERT_TRUE(first && first->photoImageView()->image());
    const auto oldImage = first->photoImageView()->image();

    // Photo 3 has not been loaded: the page that showed photo 0 is reused for it and waits.
    browser->jumpToPageAtIndex(3);
    auto reused = page(3);
    ASSERT_EQ(reused, first) << "the recycled page comes back";
    EXPECT_NE(reused->photoImageView()->image(), oldImage);
    EXPECT_TRUE(reused->photoImageView()->isHidden());
    EXPECT_TRUE(reused->spinner()->isAnimating());
    waitForLoads();
    EXPECT_FALSE(reused->spinner()->isAnimating());
    EXPECT_FALSE(reused->photoImageView()->isHidden());
    EXPECT_EQ(reused->photoImageView()->image(), photos[3]->image());

    // Photo 2 is loaded (a neighbour): the page shows it at once.
    browser->jumpToPageAtIndex(2);
    ASSERT_TRUE(page(2));
    EXPECT_EQ(page(2)->photoImageView()->image(), photos[2]->image());
    EXPECT_FALSE(page(2)->spinner()->isAnimating());
}

TEST_F(PhotoViewerTest, PanningAZoomedPhotoHoldsTheControlsUntilItEnds) {
    open({solidPhoto(1280, 960)}, 0);
    auto shown = page(0);
    shown->setZoomScale(1);
    ASSERT_TRUE(browser->controlsArmed());
    shown->beginDrag({200, 200});
    EXPECT_FALSE(browser->controlsArmed());
    shown->dragTo({100, 150});
    shown->endDrag({});
    EXPECT_TRUE(browser->controlsArmed());
    EXPECT_TRUE(controlsShown()) << "a pan inside a page is no swipe";
}

TEST_F(PhotoViewerTest, APinchZoomsThePageAboutTheFingersHoldsTheControlsAndNeverPagesTheViewer) {
    open({solidPhoto(1280, 960), solidPhoto(1280, 960)}, 0);
    auto shown = page(0);
    ui::View::flushPendingLayouts();
    ASSERT_FLOAT_EQ(shown->zoomScale(), 0.25f);
    ASSERT_TRUE(browser->controlsArmed());
    const ui::Point paged = browser->pagingScrollView()->contentOffset();

    // Apart from 60 to 180 points about the middle of the photo; the pinch begins at 66.
    driver->pinch(nullptr, {160, 240}, 60, 180, 0.5);
    ui::View::flushPendingLayouts();
    EXPECT_NEAR(shown->zoomScale(), 0.25f * 180 / 66, 1e-3f);
    const ui::Point under = shown->photoImageView()->convertPointFrom({160, 240}, nullptr);
    EXPECT_NEAR(under.x, 640, 5) << "the middle of the photo stays under the fingers";
    EXPECT_NEAR(under.y, 480, 5);
    EXPECT_FALSE(shown->isZooming());

    EXPECT_FALSE(browser->controlsArmed()) << "the pinch cancelled the hiding";
    advance(ZoomingScrollView::kSingleTapDelay + 0.1);
    EXPECT_TRUE(controlsShown()) << "the fingers were no tap";
    EXPECT_EQ(browser->pagingScrollView()->contentOffset(), paged);
    EXPECT_FALSE(browser->pagingScrollView()->isDragging());
    EXPECT_FALSE(browser->pagingScrollView()->isDecelerating());
    EXPECT_EQ(browser->currentPageIndex(), 0u);
}

}  // namespace
