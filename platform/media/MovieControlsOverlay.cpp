/*
 * Builds the controls laid over a movie: a bar at the top with the Done button and one at the
 * bottom with the play button. create() is the way in, since the constructor makes no bars and
 * showPlaying() needs the button that build() makes. From then on the autoresizing masks keep the
 * bars in place as the overlay changes size.
 */
#include "platform/media/MovieControlsOverlay.h"

#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace media {

namespace {

constexpr float kButtonWidth = 60;
constexpr float kButtonHeight = 30;

std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const char* title) {
    auto button = ui::Button::create(frame);
    button->setTitle(std::string(title), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
    button->setBackgroundColor(ui::Color::white(1, 0.2f));
    return button;
}

}  // namespace

MovieControlsOverlay::MovieControlsOverlay(const ui::Rect& frame) : ui::View(frame) {
    setTag(kTag);
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
}

std::shared_ptr<MovieControlsOverlay> MovieControlsOverlay::create(const ui::Rect& frame) {
    auto overlay = std::make_shared<MovieControlsOverlay>(frame);
    overlay->build();
    return overlay;
}

void MovieControlsOverlay::build() {
    using namespace ui::Autoresizing;
    const float width = bounds().width(), height = bounds().height();
    const ui::Color barColor = ui::Color::white(0, 0.6f);

    topBar_ = ui::View::create({0, 0, width, kBarHeight});
    topBar_->setBackgroundColor(barColor);
    // The spare height goes below, which keeps the bar at the top with its height fixed while its
    // width follows the overlay.
    topBar_->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    done_ = barButton({6, (kBarHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight}, kDoneTitle);
    topBar_->addSubview(done_);
    addSubview(topBar_);

    bottomBar_ = ui::View::create({0, height - kBarHeight, width, kBarHeight});
    bottomBar_->setBackgroundColor(barColor);
    bottomBar_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    // Centred in the bar: a width of 320 puts it at (320 - 60) / 2 = 130, and the two flexible
    // side margins keep it centred.
    playPause_ = barButton({(width - kButtonWidth) / 2, (kBarHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight}, "Play");
    playPause_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    bottomBar_->addSubview(playPause_);
    addSubview(bottomBar_);
}

void MovieControlsOverlay::showPlaying(bool playing) {
    // The title names the next action, not the current state: a playing movie shows Pause.
    playPause_->setTitle(std::string(playing ? "Pause" : "Play"), ui::ControlState::Normal);
}

}  // namespace media
