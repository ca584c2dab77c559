// The photo viewer presented as the downloads screen presents it: pages, titles and arrows, the controls and
// their timer, swipes, rotation, failed photos and saving.

#include "PhotoViewerTestSupport.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"

#include "platform/core/Sandbox.h"

#include <filesystem>

using namespace phototest;

namespace {

using Orientation = core::Device::Orientation;

// With a single photo there is nowhere to page to, so toolbar and title are absent and only the
// Action and Done buttons remain.
TEST_F(PhotoViewerTest, OnePhotoHasNoToolbarAndNoTitleAndDoneClosesTheViewer) {
    open(filePhotos(1), 0);
    EXPECT_EQ(browser->view()->frame(), ui::Rect(0, 0, 320, 480)) << "the whole screen, under the status bar";
    EXPECT_FALSE(browser->toolbar());
    EXPECT_EQ(browser->title(), "");
    auto item = browser->navigationItem();
    ASSERT_TRUE(item->rightBarButtonItem() && item->leftBarButtonItem());
    EXPECT_EQ(item->rightBarButtonItem()->systemItem(), ui::BarButtonItem::SystemItem::Action);
    EXPECT_EQ(item->leftBarButtonItem()->systemItem(), ui::BarButtonItem::SystemItem::Done);
    EXPECT_EQ(navigation->navigationBar()->barStyle(), ui::BarStyle::BlackTranslucent);
    EXPECT_EQ(application().statusBarStyle(), ui::StatusBarStyle::BlackTranslucent);
    ASSERT_TRUE(page(0));
    EXPECT_TRUE(page(0)->photoImageView()->image());

    item->leftBarButtonItem()->sendAction();
    // The added 0.05 carries the clock just past the end of the transition.
    advance(ui::ViewController::kModalTransitionDuration + 0.05);
    driver->finishAnimations();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(browser->controlsArmed()) << "disappearing disarms the timer";
}

TEST_F(PhotoViewerTest, TitleAndArrowsFollowTheShownPhotoAndAnIndexBeyondTheLastOpensTheFirst) {
    struct Case {
        int photos;
        std::size_t initial;
        std::string title;
        bool previous, next;
    };
    // In the last case 7 is not below the count of 3, so the viewer falls back to the first photo
    // instead of the nearest one.
    for (const Case& c : {Case{2, 1, "2 of 2", true, false}, Case{3, 0, "1 of 3", false, true},
                          Case{3, 1, "2 of 3", true, true}, Case{3, 7, "1 of 3", false, true}}) {
        SCOPED_TRACE(c.title + " from " + std::to_string(c.initial));
        // Each case runs SetUp and TearDown by hand for a viewer of its own. The browser is let go
        // at the end of the pass, before this object goes out of scope.
        FreshProcess fresh;
        FreshProcess::useManualClock();
        SetUp();
        open(filePhotos(c.photos), c.initial);
        EXPECT_EQ(browser->title(), c.title);
        ASSERT_TRUE(browser->toolbar());
        // 44 points high at the bottom of the 480-point screen, so it starts at 436.
        EXPECT_EQ(browser->toolbar()->frame(), ui::Rect(0, 436, 320, 44));
        EXPECT_EQ(browser->toolbar()->items().size(), 5u);
        EXPECT_EQ(browser->previousButton()->isEnabled(), c.previous);
        EXPECT_EQ(browser->nextButton()->isEnabled(), c.next);
        const std::size_t shown = c.initial < std::size_t(c.photos) ? c.initial : 0;
        EXPECT_EQ(browser->currentPageIndex(), shown);
        // The paging view reaches 10 points past the screen on both sides, which makes one page
        // step 320 + 20 = 340 points.
        EXPECT_EQ(browser->pagingScrollView()->frame(), ui::Rect(-10, 0, 340, 480));
        EXPECT_EQ(browser->pagingScrollView()->contentOffset(), ui::Point(340.0f * float(shown), 0));
        ASSERT_EQ(browser->visiblePages().size(), 1u) << "at rest one page is placed";
        // Page 1 starts at 350. With the offset at 340 and the paging view at -10, that is 350 -
        // 340 - 10 = 0 on the screen, so a resting page fills it exactly and the gaps stay
        // outside.
        EXPECT_EQ(page(shown)->frame(), ui::Rect(340.0f * float(shown) + 10, 0, 320, 480));
        TearDown();
        browser.reset();
    }
}

TEST_F(PhotoViewerTest, TheInitialIndexCountsOnlyBeforeTheViewLoadsWhileJumpsStillMove) {
    open(filePhotos(3), 0);
    // The view has loaded by now, so this must leave the shown page alone.
    browser->setInitialPageIndex(2);
    EXPECT_EQ(browser->currentPageIndex(), 0u);
    browser->jumpToPageAtIndex(2);
    EXPECT_EQ(browser->currentPageIndex(), 2u);
    EXPECT_EQ(browser->title(), "3 of 3");
    browser->gotoNextPage();  // out of range: only the timer restarts
    EXPECT_EQ(browser->currentPageIndex(), 2u);
    browser->previousButton()->sendAction();
    EXPECT_EQ(browser->title(), "2 of 3");
}

TEST_F(PhotoViewerTest, OnlyTheShownPhotoAndItsNeighboursKeepImages) {
    open(filePhotos(6), 0);
    browser->jumpToPageAtIndex(3);
    // Images arrive from background loads, so what is held can be judged only when these are done.
    waitForLoads();
    std::vector<bool> held;
    for (auto& photo : browser->photos()) held.push_back(photo->isImageAvailable());
    // Photo 3 is shown, so 2, 3 and 4 hold images and the rest have given theirs up.
    EXPECT_EQ(held, (std::vector<bool>{false, false, true, true, true, false}));

    application().receiveMemoryWarning();
    EXPECT_TRUE(browser->recycledPages().empty());
    // Even the shown photo drops its image. The picture stays on the screen because the page's
    // image view holds it separately.
    for (auto& photo : browser->photos()) EXPECT_FALSE(photo->isImageAvailable());
    EXPECT_TRUE(page(3)->photoImageView()->image()) << "the shown page keeps what its image view holds";
}

TEST_F(PhotoViewerTest, ASwipeHidesTheControlsAtOnceAndTheTitleChangesWhenItSettles) {
    open(filePhotos(3), 0);
    ASSERT_TRUE(controlsShown());
    EXPECT_TRUE(browser->controlsArmed());
    // The finger covers 240 of the 340 points in a page step and lets go while still moving left,
    // which carries the view on to photo 1.
    driver->drag(nullptr, {{300, 240}, {250, 240}, {150, 240}, {60, 240}}, {-600, 0});
    EXPECT_FALSE(controlsShown());
    EXPECT_EQ(application().statusBarAnimation(), ui::StatusBarAnimation::Fade);
    EXPECT_FALSE(browser->controlsArmed()) << "no timer while hidden";
    EXPECT_EQ(browser->title(), "1 of 3") << "not before the swipe has settled";
    // Page index and title are compared only after the paging view has come to rest.
    ASSERT_TRUE(driver->settle(3));
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    EXPECT_EQ(browser->title(), "2 of 3");
    driver->finishAnimations();
    // The bars fade, so their alpha is read after the animations have run to the end.
    EXPECT_EQ(navigation->navigationBar()->alpha(), 0);
    EXPECT_EQ(browser->toolbar()->alpha(), 0);
}

TEST_F(PhotoViewerTest, HalfwayThroughASwipeBothPagesArePlacedWithTwentyBlackPointsBetween) {
    open(filePhotos(3), 1);
    auto& paging = *browser->pagingScrollView();
    paging.beginDrag({300, 240});
    // 170 is half a page step, which puts the offset at 340 + 170 = 510. Page 1 then ends at 670 -
    // 510 - 10 = 150 on the screen and page 2 starts at 690 - 510 - 10 = 170. The drag stays open
    // while this is examined.
    paging.dragTo({300 - 170, 240});
    ASSERT_EQ(browser->visiblePages().size(), 2u);
    ASSERT_TRUE(page(1) && page(2));
    EXPECT_EQ(page(2)->frame().minX() - page(1)->frame().maxX(), 20);
    // Layout comes before the picture, so that the pixels read below show the dragged position.
    ui::View::flushPendingLayouts();
    driver->screenshot(folder / "halfway.png");
    // The middle of the window, at x = 160: the gap lies around it (the pages' edges at 150 and 170).
    EXPECT_EQ(driver->display().frame().pixel(160, 240) & 0xffffffu, 0u);
    // The mask keeps the low 24 bits, so the top byte has no say in whether a pixel counts as
    // black.
    EXPECT_NE(driver->display().frame().pixel(140, 240) & 0xffffffu, 0u) << "photo 1";
    EXPECT_NE(driver->display().frame().pixel(180, 240) & 0xffffffu, 0u) << "photo 2";
    paging.endDrag({});

    // Page i + 1 arrives once the offset has moved 21 points, page i goes once it has moved W - 20.
    struct Step {
        // Distance from page 1's resting offset of 340; negative values go towards page 0.
        float moved;
        std::vector<std::size_t> placed;
    };
    // The steps come in pairs one point apart, on either side of each limit: 20 and 21 for a page
    // arriving, 319 and 320 (340 - 20) for one leaving, and the same again in the other direction.
    for (const Step& s : {Step{20, {1}}, Step{21, {1, 2}}, Step{319, {1, 2}}, Step{320, {2}}, Step{-20, {1}},
                          Step{-21, {0, 1}}, Step{-319, {0, 1}}, Step{-320, {0}}}) {
        SCOPED_TRACE(s.moved);
        paging.setContentOffset({340 + s.moved, 0});
        std::vector<std::size_t> placed;
        for (std::size_t i = 0; i < 3; ++i)
            if (browser->isDisplayingPageForIndex(i)) placed.push_back(i);
        EXPECT_EQ(placed, s.placed);
        // Returns to rest on page 1, so that no step depends on the one before.
        paging.setContentOffset({340, 0});
    }
}

TEST_F(PhotoViewerTest, ASingleTapTogglesTheControlsAfterAFifthOfASecondAndADoubleTapDoesNot) {
    open(filePhotos(2, 200, 150), 0);
    // A bare pointer, so page 0 has to stay in place for as long as the taps use it.
    const ui::View* photoView = page(0)->photoImageView().get();
    browser->setControlsHidden(true);
    ASSERT_FALSE(controlsShown());

    driver->tap(photoView, {100, 75});
    EXPECT_FALSE(controlsShown());
    // The single tap has to wait in case a second one follows. At 0.1 s nothing has happened yet;
    // at 0.25 s the wait of 0.2 s is over.
    advance(0.1);
    EXPECT_FALSE(controlsShown());
    advance(0.15);
    EXPECT_TRUE(controlsShown()) << "0.2 s after the tap";
    // The controls appeared at 0.2 s, so with a delay of 5 s they are due to go at 5.2 s. This
    // step reaches 4.95 s, where they still show, and the next one 5.35 s, which leaves 0.15 s for
    // the fade.
    advance(KYPhotoBrowser::kControlHidingDelay - 0.3);
    EXPECT_TRUE(controlsShown());
    advance(0.4);
    EXPECT_FALSE(controlsShown()) << "faded out 5 s later";

    const float before = page(0)->zoomScale();
    driver->doubleTap(photoView, {100, 75});
    // Half a second is well beyond the 0.2 s wait, so a toggle left over from the first tap would
    // have shown by now.
    advance(0.5);
    driver->finishAnimations();
    EXPECT_FALSE(controlsShown()) << "the double tap's first tap toggles nothing";
    EXPECT_NE(page(0)->zoomScale(), before) << "but it zooms (scale 1 screen: up to 2)";
}

TEST_F(PhotoViewerTest, RotatingWhileZoomedKeepsThePhotoFittedToTheNewSize) {
    open(filePhotos(3), 1);
    auto shown = page(1);
    // Starts from the largest scale, so that one carried over the rotation could not pass for a
    // fresh fit.
    shown->setZoomScale(shown->maximumZoomScale());
    ASSERT_GT(shown->zoomScale(), shown->minimumZoomScale());
    ASSERT_TRUE(application().rotateToDeviceOrientation(Orientation::LandscapeRight));
    advance(ui::Application::kRotationDuration + 0.05);
    driver->finishAnimations();
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    EXPECT_EQ(browser->view()->bounds().size, ui::Size(480, 320));
    // The toolbar is lower in landscape: 320 - 32 = 288.
    EXPECT_EQ(browser->toolbar()->frame(), ui::Rect(0, 288, 480, 32));
    // A page step is now 480 + 20 = 500, so the offset has to be worked out anew for page 1 to
    // stay the shown one; its frame starts 10 points further on, at 510.
    EXPECT_EQ(browser->pagingScrollView()->contentOffset(), ui::Point(500, 0));
    ASSERT_TRUE(page(1));
    EXPECT_EQ(page(1)->frame(), ui::Rect(510, 0, 480, 320));
    // The smaller of 480 / 640 = 0.75 and 320 / 480 = 0.667 wins, so the height decides.
    EXPECT_FLOAT_EQ(page(1)->zoomScale(), 320.0f / 480) << "fitted anew: 640 x 480 into 480 x 320";
    EXPECT_TRUE(browser->controlsArmed());

    ASSERT_TRUE(application().rotateToDeviceOrientation(Orientation::Portrait));
    advance(ui::Application::kRotationDuration + 0.05);
    driver->finishAnimations();
    EXPECT_EQ(browser->toolbar()->frame(), ui::Rect(0, 436, 320, 44));
}

TEST_F(PhotoViewerTest, AFileThatIsNoImageLeavesABlackPageAndIsTriedAgainAfterSwipingBack) {
    auto photos = filePhotos(3);
    // The items are made first and the file is spoilt before the viewer opens, so the first load
    // of photo 1 meets a single byte that is no picture.
    writeFile(folder / "1.png", {'x'});
    open(std::move(photos), 1);
    ASSERT_TRUE(page(1));
    EXPECT_TRUE(page(1)->photoImageView()->isHidden());
    EXPECT_FALSE(page(1)->spinner()->isAnimating());
    EXPECT_TRUE(page(1)->spinner()->isHidden());

    writePng(folder / "1.png", 64, 64);  // mended meanwhile
    browser->jumpToPageAtIndex(0);
    // Photo 1 is a neighbour of photo 0, so its loads are allowed to finish before the page is
    // shown again.
    waitForLoads();
    browser->jumpToPageAtIndex(1);
    waitForLoads();
    ASSERT_TRUE(page(1));
    EXPECT_FALSE(page(1)->photoImageView()->isHidden());
    // The size of 64 x 64 shows that the image comes from the mended file.
    EXPECT_EQ(page(1)->photoImageView()->image()->size(), ui::Size(64, 64));
}

TEST_F(PhotoViewerTest, ActionSavesTheShownPhotoAndConfirms) {
    open(filePhotos(2), 0);
    navigation->navigationItem();
    browser->navigationItem()->rightBarButtonItem()->sendAction();
    const auto album = core::Sandbox::home() / "Media" / "DCIM";
    // Saving finishes later, so the main loop runs until the confirmation's text turns up among
    // the window's views.
    ASSERT_TRUE(loop.runUntil([&] { return window->dumpTree().find("Success!") != std::string::npos; }, 10));
    EXPECT_TRUE(std::filesystem::exists(album / "IMG_1.PNG"));
    EXPECT_NE(window->dumpTree().find("The Photo has ben added to the camera roll"), std::string::npos);

    // A photo that holds no image at that moment saves nothing.
    application().receiveMemoryWarning();
    // Counted just before the call, so that a confirmation put up by mistake would show as an
    // extra view.
    const std::size_t views = window->subviews().size();
    browser->addToRoll();
    // Lets anything the call may have queued run, since otherwise the checks below could pass too
    // early.
    loop.runPending();
    EXPECT_FALSE(std::filesystem::exists(album / "IMG_2.PNG"));
    EXPECT_EQ(window->subviews().size(), views);
}

}  // namespace
