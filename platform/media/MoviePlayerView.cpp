/*
 * Stacks the layers of a movie player's view and decides when its controls show. Taps, the
 * player's reports and direct calls all end in scheduleHide(), which alone starts and replaces the
 * hide timer. The view must be owned by a shared pointer before it is built, since the tap target
 * and the timer both need one.
 */
#include "platform/media/MoviePlayerView.h"

#include "platform/core/RunLoop.h"
#include "platform/media/MovieControlsOverlay.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Color.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace media {

namespace {
constexpr auto kFlexibleSize = ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight;
}

MoviePlayerView::MoviePlayerView(const ui::Rect& frame) : ui::View(frame) {}

// build() calls shared_from_this(), which would throw inside the constructor, so it runs once the
// view is owned.
std::shared_ptr<MoviePlayerView> MoviePlayerView::create(const ui::Rect& frame) {
    auto view = std::make_shared<MoviePlayerView>(frame);
    view->build();
    return view;
}

MoviePlayerView::~MoviePlayerView() {
    if (hideTimer_) hideTimer_->invalidate();
}

void MoviePlayerView::build() {
    setBackgroundColor(ui::Color::blackColor());
    const ui::Rect whole = bounds();
    content_ = ui::View::create(whole);
    content_->setAutoresizingMask(kFlexibleSize);
    background_ = ui::View::create(whole);
    background_->setAutoresizingMask(kFlexibleSize);
    video_ = ui::ImageView::create(whole);
    video_->setAutoresizingMask(kFlexibleSize);
    // Keeps the movie's proportions: 1920 by 1080 in a view of 480 by 320 is drawn 480 by 270,
    // with 25 left free above and below.
    video_->setContentMode(ui::ContentMode::ScaleAspectFit);
    overlay_ = MovieControlsOverlay::create(whole);
    content_->addSubview(background_);
    content_->addSubview(video_);
    content_->addSubview(overlay_);
    addSubview(content_);

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    auto self = std::static_pointer_cast<MoviePlayerView>(shared_from_this());
    tap->addTarget(self, &MoviePlayerView::toggleControls);
    tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
    content_->addGestureRecognizer(tap);
}

bool MoviePlayerView::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    // Only a tap on the picture itself, not on a button or on anything laid into the controls.
    const auto view = touch.view();
    // The overlay itself counts as picture: while shown it lies over the video and takes the
    // touch, so without it a tap could not hide the controls again.
    return view == content_ || view == background_ || view == video_ || view == overlay_;
}

bool MoviePlayerView::controlsVisible() const { return !overlay_->isHidden(); }

void MoviePlayerView::setControlsVisible(bool visible) {
    overlay_->setHidden(!visible);
    scheduleHide();
}

void MoviePlayerView::setPlaying(bool playing) {
    playing_ = playing;
    overlay_->showPlaying(playing);
    scheduleHide();
}

void MoviePlayerView::toggleControls(ui::GestureRecognizer&) { setControlsVisible(!controlsVisible()); }

// Cancels the old timer first, so at most one is pending, and starts a new one only while playing
// with the controls shown; paused controls stay. With a delay of 5, controls shown at 0 and a
// setPlaying(true) at 3 hide at 8, not 5.
void MoviePlayerView::scheduleHide() {
    if (hideTimer_) hideTimer_->invalidate();
    hideTimer_.reset();
    if (!playing_ || !controlsVisible()) return;
    std::weak_ptr<MoviePlayerView> weak = std::static_pointer_cast<MoviePlayerView>(shared_from_this());
    hideTimer_ = core::RunLoop::main().scheduleTimer(kControlsHideDelay, false, [weak](core::Timer&) {
        if (auto view = weak.lock()) view->overlay_->setHidden(true);
    });
}

}  // namespace media
