/*
 * Shows photos side by side in a paging scroll view, with page views only for what is on screen.
 * Scrolling drives it: scrollViewDidScroll() tiles the pages, works out currentPageIndex_ and,
 * when that changes, has the neighbouring photos loaded and the distant ones released. Loads
 * report back on the main thread, and the page is redrawn if it is still shown. While
 * performingLayout_ or rotating_ is set, scroll calls are ignored, so that changing geometry
 * cannot change the current index.
 */
#include "downloads/KYPhotoBrowser.h"

#include "downloads/KYPhoto.h"
#include "downloads/ZoomingScrollView.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toolbar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace ui::Autoresizing;

// The shorter side is the thickness whichever way the frame is turned: 320 x 20 and 20 x 480 both
// give 20.
float statusBarThickness() {
    const ui::Rect frame = ui::Application::sharedApplication()->statusBarFrame();
    return std::min(frame.width(), frame.height());
}

}  // namespace

std::shared_ptr<KYPhotoBrowser> KYPhotoBrowser::create(std::vector<std::shared_ptr<KYPhoto>> photos) {
    return std::make_shared<KYPhotoBrowser>(std::move(photos));
}

KYPhotoBrowser::KYPhotoBrowser(std::vector<std::shared_ptr<KYPhoto>> photos) : photos_(std::move(photos)) {
    setWantsFullScreenLayout(true);
}

KYPhotoBrowser::~KYPhotoBrowser() = default;

// Needs a shared_ptr that already owns the viewer, so it cannot be used in the constructor or the
// destructor.
std::shared_ptr<KYPhotoBrowser> KYPhotoBrowser::self() {
    return std::static_pointer_cast<KYPhotoBrowser>(shared_from_this());
}

// --- memory and the view

void KYPhotoBrowser::didReceiveMemoryWarning() {
    auto keepAlive = self();
    // The current photo is asked too. Photos made from a bare image keep it, because
    // releasePhoto() drops only what a path or an address can bring back.
    for (auto& photo : photos_) photo->releasePhoto();
    recycledPages_.clear();
    ui::ViewController::didReceiveMemoryWarning();
}

// Lets go of the views that viewDidLoad() builds, so that it can build them anew. The index
// returns to 0, so a view loaded again opens on the first photo.
void KYPhotoBrowser::viewDidUnload() {
    currentPageIndex_ = 0;
    pagingScrollView_.reset();
    visiblePages_.clear();
    recycledPages_.clear();
    toolbar_.reset();
    previousButton_.reset();
    nextButton_.reset();
}

void KYPhotoBrowser::viewDidLoad() {
    auto me = self();
    view()->setBackgroundColor(ui::Color::blackColor());

    pagingScrollView_ = std::make_shared<ui::ScrollView>(frameForPagingScrollView());
    pagingScrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    pagingScrollView_->setPagingEnabled(true);
    pagingScrollView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(me));
    pagingScrollView_->setShowsHorizontalScrollIndicator(false);
    pagingScrollView_->setShowsVerticalScrollIndicator(false);
    pagingScrollView_->setBackgroundColor(ui::Color::blackColor());
    pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
    // An index chosen by setInitialPageIndex() takes effect here: with pages 340 wide, index 3
    // starts at x 1020. The content size is set first so that this offset lies inside the content.
    pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(currentPageIndex_));
    view()->addSubview(pagingScrollView_);

    visiblePages_.clear();
    recycledPages_.clear();
    tilePages();

    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setTintColor(std::nullopt);
        navigation->navigationBar()->setBarStyle(ui::BarStyle::BlackTranslucent);
    }

    // With fewer than two photos the toolbar and both buttons stay null, which is why other
    // methods test them before use.
    if (photos_.size() >= 2) {
        toolbar_ = std::make_shared<ui::Toolbar>(frameForToolbarAtOrientation(interfaceOrientation()));
        toolbar_->setTintColor(std::nullopt);
        toolbar_->setBarStyle(ui::BarStyle::BlackTranslucent);
        toolbar_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
        view()->addSubview(toolbar_);
        previousButton_ = ui::BarButtonItem::withImage(ui::Image::named("UIBarButtonItemArrowLeft.png"),
                                                       ui::BarButtonItem::Style::Plain);
        previousButton_->setTarget(me, &KYPhotoBrowser::gotoPreviousPage);
        nextButton_ = ui::BarButtonItem::withImage(ui::Image::named("UIBarButtonItemArrowRight.png"),
                                                   ui::BarButtonItem::Style::Plain);
        nextButton_->setTarget(me, &KYPhotoBrowser::gotoNextPage);
        // The one flexible space stands in three places and shares the free width out evenly
        // around the two buttons.
        auto space = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::FlexibleSpace);
        toolbar_->setItems({space, previousButton_, space, nextButton_, space});
    }

    auto action = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Action);
    action->setTarget(me, &KYPhotoBrowser::addToRoll);
    navigationItem()->setRightBarButtonItem(action);
    auto done = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done);
    // The viewer holds this button through its navigation item, so a strong reference in the
    // handler would form a cycle.
    std::weak_ptr<KYPhotoBrowser> weak = me;
    done->setTarget(weak, [weak](ui::BarButtonItem&) {
        if (auto browser = weak.lock()) browser->dismissModalViewControllerAnimated(true);
    });
    navigationItem()->setLeftBarButtonItem(done);

    ui::ViewController::viewDidLoad();
}

// --- saving

void KYPhotoBrowser::addToRoll() {
    // Also covers an empty list, where the index 0 equals the size. image() never loads, so
    // nothing is saved while the photo is still on its way.
    if (currentPageIndex_ >= photos_.size()) return;
    auto image = photos_[currentPageIndex_]->image();
    if (!image) return;
    // The completion target is kept until the save answers, as the album's completion target is.
    media::PhotoLibrary::writeImageToSavedPhotosAlbum(
        std::move(image), [keepAlive = self()](const std::optional<std::string>& error) {
            keepAlive->didFinishSaving(error);
        });
}

void KYPhotoBrowser::didFinishSaving(const std::optional<std::string>& error) {
    if (error) return;
    // The viewer is the alert's delegate, and answers none of its calls.
    ui::AlertView::create("Success!", "The Photo has ben added to the camera roll",
                          std::weak_ptr<ui::AlertViewDelegate>(self()), "OK", {})
        ->show();
}

// --- appearance and layout

void KYPhotoBrowser::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto keepAlive = self();
    performLayout();
    ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::BlackTranslucent, true);
    updateNavigation();
    hideControlsAfterDelay();
    // Called directly because scrollViewDidScroll() reports only a change of index, and opening on
    // the initial page is none. Without it the neighbours would not be loaded ahead until the
    // first page change.
    didStartViewingPageAtIndex(currentPageIndex_);
}

void KYPhotoBrowser::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The armed timer holds the viewer and would otherwise hide the status bar after the viewer
    // has left the screen.
    cancelControlHiding();
}

void KYPhotoBrowser::performLayout() {
    if (!pagingScrollView_) return;
    // New frames, sizes and offsets can set off scroll calls; the flag keeps them from tiling or
    // changing the index halfway through.
    performingLayout_ = true;
    if (toolbar_) toolbar_->setFrame(frameForToolbarAtOrientation(interfaceOrientation()));
    const std::size_t index = currentPageIndex_;
    pagingScrollView_->setFrame(frameForPagingScrollView());
    pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
    for (auto& page : visiblePages_) {
        page->setFrame(frameForPageAtIndex(page->index()));
        page->setMaxMinZoomScalesForCurrentBounds();
    }
    // The offset is worked out again from the index because the page width may have changed: for
    // index 2, going from 340 to 500 moves it from 680 to 1000.
    pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(index));
    currentPageIndex_ = index;
    performingLayout_ = false;
}

// --- images

std::shared_ptr<const ui::Image> KYPhotoBrowser::imageAtIndex(std::size_t index) {
    if (photos_.empty() || index >= photos_.size()) return nullptr;
    auto& photo = photos_[index];
    if (photo->isImageAvailable()) return photo->image();
    // The null returned below means "not yet": the photo ignores the request if a load is already
    // under way, and the outcome arrives through the two delegate methods that follow.
    photo->obtainImageInBackgroundAndNotify(self());
    return nullptr;
}

void KYPhotoBrowser::photoDidFinishLoading(KYPhoto& photo) {
    // The report carries no index, so the photo is found by its address. Its page may have
    // scrolled away in the meantime; then nothing is drawn, and the photo keeps its image for
    // later.
    auto it = std::find_if(photos_.begin(), photos_.end(), [&](auto& p) { return p.get() == &photo; });
    if (it == photos_.end()) return;
    if (auto page = pageDisplayedAtIndex(std::size_t(it - photos_.begin()))) page->displayImage();
}

void KYPhotoBrowser::photoDidFailToLoad(KYPhoto& photo) {
    auto it = std::find_if(photos_.begin(), photos_.end(), [&](auto& p) { return p.get() == &photo; });
    if (it == photos_.end()) return;
    // The photo still has no image after a failure, so a later request for it starts another load.
    if (auto page = pageDisplayedAtIndex(std::size_t(it - photos_.begin()))) page->displayImageFailure();
}

// --- pages

std::size_t KYPhotoBrowser::clampedIndex(double value) const {
    // The empty case is apart because size() - 1 would wrap round to a huge number.
    const double last = photos_.empty() ? 0 : double(photos_.size() - 1);
    // Clamped while still a double, since converting a negative value to size_t is undefined. With
    // three photos, -0.3 gives 0 and 3.2 gives 2.
    return std::size_t(std::clamp(std::floor(value), 0.0, last));
}

void KYPhotoBrowser::tilePages() {
    if (!pagingScrollView_ || photos_.empty()) return;
    auto keepAlive = self();
    const ui::Rect b = pagingScrollView_->bounds();
    if (b.width() <= 0) return;
    // The gap terms leave out pages of which only the gap shows. Take a gap of 20 and a width of
    // 340: at offset 340 both ends give page 1, since 360 / 340 and 659 / 340 round down to 1. At
    // offset 370 the right end is 689 / 340, so page 2 is tiled as well.
    const std::size_t first = clampedIndex((b.minX() + kPageGap) / b.width());
    const std::size_t last = clampedIndex((b.maxX() - kPageGap - 1) / b.width());

    for (auto& page : visiblePages_) {
        if (page->index() >= first && page->index() <= last) continue;
        recycledPages_.insert(page);
        // Without this a recycled page could still be found under its old index by
        // pageDisplayedAtIndex().
        page->setIndex(ZoomingScrollView::kNoIndex);
        page->removeFromSuperview();
    }
    // Erased in a second pass, because removing entries inside the loop above would invalidate its
    // iterator.
    for (auto& page : recycledPages_) visiblePages_.erase(page);

    for (std::size_t i = first; i <= last; ++i) {
        if (isDisplayingPageForIndex(i)) continue;
        auto page = dequeueRecycledPage();
        if (!page) {
            page = ZoomingScrollView::create();
            page->setPhotoBrowser(keepAlive);
        }
        // New and recycled pages both pass through here, and a recycled one still has the frame of
        // its former photo.
        configurePage(*page, i);
        visiblePages_.insert(page);
        pagingScrollView_->addSubview(page);
    }
}

bool KYPhotoBrowser::isDisplayingPageForIndex(std::size_t index) const { return pageDisplayedAtIndex(index) != nullptr; }

std::shared_ptr<ZoomingScrollView> KYPhotoBrowser::pageDisplayedAtIndex(std::size_t index) const {
    for (auto& page : visiblePages_) {
        if (page->index() == index) return page;
    }
    return nullptr;
}

void KYPhotoBrowser::configurePage(ZoomingScrollView& page, std::size_t index) {
    page.setFrame(frameForPageAtIndex(index));
    page.setIndex(index);
}

std::shared_ptr<ZoomingScrollView> KYPhotoBrowser::dequeueRecycledPage() {
    if (recycledPages_.empty()) return nullptr;
    // The copy keeps the page alive once its entry in the set is erased.
    auto page = *recycledPages_.begin();
    recycledPages_.erase(recycledPages_.begin());
    return page;
}

// Keeps a window of three photos. At index 5 of 10 it releases 0 to 3 and 7 to 9 and requests 4
// and 6; photo 5 itself is left alone.
void KYPhotoBrowser::didStartViewingPageAtIndex(std::size_t index) {
    const std::size_t n = photos_.size();
    if (index >= n) return;
    auto me = self();
    if (index > 0) {
        // Written as i + 2 <= index because index - 2 would wrap round for index 1.
        for (std::size_t i = 0; i + 2 <= index; ++i) photos_[i]->releasePhoto();
        photos_[index - 1]->obtainImageInBackgroundAndNotify(me);
    }
    if (index + 1 < n) {
        for (std::size_t i = index + 2; i < n; ++i) photos_[i]->releasePhoto();
        photos_[index + 1]->obtainImageInBackgroundAndNotify(me);
    }
}

// --- geometry

ui::Rect KYPhotoBrowser::frameForPagingScrollView() const {
    // Half a gap wider than the view on each side, so the gaps between photos lie off screen when
    // a page is at rest. A view 320 wide with a gap of 20 gives x -10 and width 340.
    const ui::Rect v = const_cast<KYPhotoBrowser*>(this)->view()->bounds();
    return {v.x() - kPageGap / 2, v.y(), v.width() + kPageGap, v.height()};
}

ui::Rect KYPhotoBrowser::frameForPageAtIndex(std::size_t index) const {
    // The x of a scroll view's bounds is its scroll offset, so only the width is used to place a
    // page. With a width of 340 and a gap of 20, page 2 starts at 690 and is 320 wide.
    const ui::Rect p = pagingScrollView_ ? pagingScrollView_->bounds() : frameForPagingScrollView();
    const float w = p.width();
    return {w * float(index) + kPageGap / 2, p.y(), w - kPageGap, p.height()};
}

ui::Size KYPhotoBrowser::contentSizeForPagingScrollView() const {
    const ui::Rect p = pagingScrollView_ ? pagingScrollView_->bounds() : frameForPagingScrollView();
    return {p.width() * float(photos_.size()), p.height()};
}

ui::Point KYPhotoBrowser::contentOffsetForPageAtIndex(std::size_t index) const {
    const ui::Rect p = pagingScrollView_ ? pagingScrollView_->bounds() : frameForPagingScrollView();
    return {p.width() * float(index), 0};
}

ui::Rect KYPhotoBrowser::frameForToolbarAtOrientation(ui::InterfaceOrientation orientation) const {
    const ui::Rect v = const_cast<KYPhotoBrowser*>(this)->view()->bounds();
    const float h = core::Device::isPortrait(orientation) ? kToolbarHeightPortrait : kToolbarHeightLandscape;
    return {0, v.height() - h, v.width(), h};
}

// --- paging

void KYPhotoBrowser::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Calls from any other scroll view are dropped too, since the index must follow the paging
    // view alone.
    if (performingLayout_ || rotating_ || &scrollView != pagingScrollView_.get()) return;
    auto keepAlive = self();
    tilePages();
    const ui::Rect b = pagingScrollView_->bounds();
    if (b.width() <= 0) return;
    // The middle of the visible area decides, so the index changes halfway: at width 340, offset
    // 169 is still page 0 and offset 170 is page 1.
    const std::size_t index = clampedIndex(b.midX() / b.width());
    const std::size_t previous = currentPageIndex_;
    currentPageIndex_ = index;
    // One swipe brings many scroll calls; without this test each would walk the whole list and
    // start loads again.
    if (index != previous) didStartViewingPageAtIndex(index);
}

void KYPhotoBrowser::scrollViewWillBeginDragging(ui::ScrollView&) { setControlsHidden(true); }

// The index has been following the scroll all along; the title and the buttons catch up once the
// movement stops.
void KYPhotoBrowser::scrollViewDidEndDecelerating(ui::ScrollView&) { updateNavigation(); }

// --- navigation

void KYPhotoBrowser::updateNavigation() {
    const std::size_t n = photos_.size();
    if (n >= 2) {
        char title[64];
        // The index counts from 0 and the title from 1, so index 0 of 5 reads "1 of 5".
        std::snprintf(title, sizeof title, "%i of %i", int(currentPageIndex_ + 1), int(n));
        setTitle(title);
    } else {
        setTitle({});
    }
    if (previousButton_) previousButton_->setEnabled(currentPageIndex_ > 0);
    if (nextButton_) nextButton_->setEnabled(currentPageIndex_ + 1 < n);
}

void KYPhotoBrowser::jumpToPageAtIndex(std::size_t index) {
    auto keepAlive = self();
    if (index < photos_.size() && pagingScrollView_) {
        const ui::Rect frame = frameForPageAtIndex(index);
        // Taking half the gap off undoes the inset of the page's frame: 690 becomes 680, which is
        // 2 x 340. currentPageIndex_ is not set here; scrollViewDidScroll() does that, and
        // updateNavigation() reads it straight afterwards.
        pagingScrollView_->setContentOffset({frame.x() - kPageGap / 2, 0}, false);
        updateNavigation();
    }
    hideControlsAfterDelay();
}

// From the first photo the index wraps past the end, which jumps nowhere.
void KYPhotoBrowser::gotoPreviousPage() { jumpToPageAtIndex(currentPageIndex_ - 1); }

// From the last photo the index equals the count, so no jump is made and only the hiding delay
// starts again.
void KYPhotoBrowser::gotoNextPage() { jumpToPageAtIndex(currentPageIndex_ + 1); }

// --- controls

void KYPhotoBrowser::setControlsHidden(bool hidden) {
    auto keepAlive = self();
    auto application = ui::Application::sharedApplication();
    // The thickness is measured while the status bar shows: here, before it is hidden, or below,
    // once it has come back. If it is hidden both times, the navigation bar goes to 0.
    float top = application->isStatusBarHidden() ? 0 : statusBarThickness();
    application->setStatusBarHidden(hidden, ui::StatusBarAnimation::Fade);
    if (!application->isStatusBarHidden()) top = statusBarThickness();
    auto navigation = navigationController();
    std::shared_ptr<ui::NavigationBar> bar = navigation ? navigation->navigationBar() : nullptr;
    if (bar) {
        const ui::Rect frame = bar->frame();
        bar->setFrame({frame.x(), top, frame.width(), frame.height()});
    }
    const float alpha = hidden ? 0 : 1;
    // A local copy lets the animation hold the toolbar itself and not the viewer.
    auto toolbar = toolbar_;
    ui::View::animate(kControlFadeDuration, [bar, toolbar, alpha] {
        if (bar) bar->setAlpha(alpha);
        if (toolbar) toolbar->setAlpha(alpha);
    });
    // After showing, this arms a new timer; after hiding, it only cancels the old one, because it
    // stops at a hidden status bar.
    hideControlsAfterDelay();
}

void KYPhotoBrowser::cancelControlHiding() {
    if (!controlVisibilityTimer_) return;
    // Invalidating also ends the timer's hold on the viewer, which clearing the pointer alone
    // might not do.
    controlVisibilityTimer_->invalidate();
    controlVisibilityTimer_.reset();
}

void KYPhotoBrowser::hideControlsAfterDelay() {
    // Cancelling first means that at most one timer is armed and that each call starts the delay
    // afresh.
    cancelControlHiding();
    if (ui::Application::sharedApplication()->isStatusBarHidden()) return;
    // The armed timer keeps the viewer until it fires or is invalidated.
    controlVisibilityTimer_ = core::RunLoop::main().scheduleTimer(
        kControlHidingDelay, false, [me = self()](core::Timer&) { me->hideControls(); });
}

void KYPhotoBrowser::hideControls() { setControlsHidden(true); }

void KYPhotoBrowser::toggleControls() {
    // The viewer has no flag of its own for this: the status bar's state tells whether the
    // controls are showing.
    setControlsHidden(!ui::Application::sharedApplication()->isStatusBarHidden());
}

// --- rotation

bool KYPhotoBrowser::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const { return true; }

void KYPhotoBrowser::willRotateToInterfaceOrientation(ui::InterfaceOrientation, core::TimeInterval) {
    // Saved before the bounds change, so that the same photo can be put in front again after the
    // turn.
    pageIndexBeforeRotation_ = currentPageIndex_;
    rotating_ = true;
}

void KYPhotoBrowser::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation, core::TimeInterval) {
    // Must come before performLayout(), which places the content by this index.
    currentPageIndex_ = pageIndexBeforeRotation_;
    performLayout();
    hideControlsAfterDelay();
}

// Paging by scroll works again only from here; while the flag stays set, no new pages are tiled.
void KYPhotoBrowser::didRotateFromInterfaceOrientation(ui::InterfaceOrientation) { rotating_ = false; }

void KYPhotoBrowser::setInitialPageIndex(std::size_t index) {
    // Ignored once the view is loaded, because viewDidLoad() has already used the index for its
    // first offset. An index past the end falls back to the first photo.
    if (isViewLoaded()) return;
    currentPageIndex_ = index < photos_.size() ? index : 0;
}
