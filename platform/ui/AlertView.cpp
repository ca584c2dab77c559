/*
 * Measures, builds and shows a centred alert box, and reports the chosen button to a delegate held
 * weakly. The labels are made in the constructor so that boxHeight() can measure them before
 * anything is shown; the buttons wait for build() at the first show(). Each showing puts a new
 * backdrop in the key window with the box inside it, so fading the backdrop fades both. Taps and
 * direct calls meet in dismissWithClickedButtonIndex, where visible_ lets one showing be dismissed
 * only once.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

const Color kBackdrop = Color::white(0, 0.4f);
const Color kBoxColor = Color::rgba(0.05f, 0.12f, 0.33f, 0.9f);
const Color kButtonColor = Color::white(1, 0.22f);
const Color kCancelButtonColor = Color::white(1, 0.12f);
constexpr float kTopMargin = 16;
constexpr float kBottomMargin = 15;

std::shared_ptr<Label> makeLabel(const std::string& text, const Font& font) {
    auto label = Label::create();
    label->setText(text);
    label->setFont(font);
    label->setBackgroundColor(Color::clear());
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    // Zero sets no limit on the lines, so long text wraps and textHeight reports its full height.
    label->setNumberOfLines(0);
    return label;
}

}  // namespace

AlertView::AlertView(std::optional<std::string> title, std::optional<std::string> message,
                     std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    if (cancelButtonTitle) {
        // Cancel takes index 0 whenever there is one; without it the index stays -1 and the other
        // buttons start at 0.
        cancelIndex_ = 0;
        titles_.push_back(std::move(*cancelButtonTitle));
    }
    for (auto& other : otherButtonTitles) titles_.push_back(std::move(other));
    setBackgroundColor(kBoxColor);
    layer().setCornerRadius(10);
    layer().setBorderWidth(2);
    layer().setBorderColor(Color::white(1, 0.85f));
    if (title_) titleLabel_ = makeLabel(*title_, Font::boldSystemFont(18));
    if (message_) messageLabel_ = makeLabel(*message_, Font::systemFont(16));
}

AlertView::~AlertView() = default;

std::string AlertView::buttonTitleAtIndex(int buttonIndex) const {
    if (buttonIndex < 0 || buttonIndex >= numberOfButtons()) return {};
    return titles_[std::size_t(buttonIndex)];
}

int AlertView::firstOtherButtonIndex() const {
    // With a cancel button this is 1, without one -1 + 1 = 0. An alert with only a cancel button
    // has no index 1, so the answer is -1.
    int first = cancelIndex_ + 1;
    return first < numberOfButtons() ? first : -1;
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int buttonIndex) const {
    // Empty until build() has run, so every index gives nullptr before the first showing.
    if (buttonIndex < 0 || buttonIndex >= int(buttons_.size())) return nullptr;
    return buttons_[std::size_t(buttonIndex)];
}

float AlertView::textHeight(const std::shared_ptr<Label>& label) const {
    if (!label) return 0;
    // Measured at 284 - 2 * 12 = 260, the same width layoutSubviews gives the labels; a different
    // width would wrap the text differently and the frames would not fit.
    return label->sizeThatFits({kWidth - 2 * kMargin, Font::unbounded}).height;
}

// Has to agree with layoutSubviews. Three buttons and no text give 16 + 3 * 51 - 8 + 15 = 176; two
// buttons share one row and give 74.
float AlertView::boxHeight() const {
    float height = kTopMargin;
    if (titleLabel_) height += textHeight(titleLabel_) + kSpacing;
    if (messageLabel_) height += textHeight(messageLabel_) + kSpacing;
    int rows = numberOfButtons() == 2 ? 1 : numberOfButtons();
    height += float(rows) * (kButtonHeight + kSpacing);
    // The last row needs no spacing after it, only the bottom margin. Without buttons nothing is
    // taken off.
    return height - (rows > 0 ? kSpacing : 0) + kBottomMargin;
}

void AlertView::build() {
    // Showing the alert again reuses its views; a second pass would add every button twice.
    if (built_) return;
    built_ = true;
    // Below whatever the caller added (a text field laid over the message's blank lines).
    std::size_t position = 0;
    // Inserting at counted positions from 0 puts the alert's own views first, in order, and pushes
    // the caller's views after them.
    if (titleLabel_) insertSubview(titleLabel_, position++);
    if (messageLabel_) insertSubview(messageLabel_, position++);
    // The alert owns its buttons, so their handlers hold it weakly to avoid a cycle.
    // shared_from_this needs an alert that is already owned by a shared_ptr, as create() makes it.
    std::weak_ptr<AlertView> weak = std::static_pointer_cast<AlertView>(shared_from_this());
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = Button::create();
        button->setTitle(titles_[std::size_t(i)], ControlState::Normal);
        button->titleLabel()->setFont(i == cancelIndex_ ? Font::systemFont(18) : Font::boldSystemFont(18));
        button->setBackgroundColor(i == cancelIndex_ ? kCancelButtonColor : kButtonColor);
        button->layer().setCornerRadius(6);
        button->addTarget(weak, [weak, i](Control&) {
            if (auto alert = weak.lock()) alert->buttonTapped(i);
        }, ControlEvent::TouchUpInside);
        insertSubview(button, position++);
        buttons_.push_back(std::move(button));
    }
}

void AlertView::layoutSubviews() {
    const float width = kWidth - 2 * kMargin;
    float y = kTopMargin;
    for (auto* label : {&titleLabel_, &messageLabel_}) {
        if (!*label) continue;
        float height = textHeight(*label);
        (*label)->setFrame(Rect(kMargin, y, width, height));
        y += height + kSpacing;
    }
    const float buttonsWidth = kWidth - 2 * kButtonMargin;
    if (buttons_.size() == 2) {
        // Side by side, the cancel button at the left as the platform puts it.
        float half = (buttonsWidth - kSpacing) / 2;
        buttons_[0]->setFrame(Rect(kButtonMargin, y, half, kButtonHeight));
        buttons_[1]->setFrame(Rect(kButtonMargin + half + kSpacing, y, half, kButtonHeight));
        return;
    }
    // One under the other, the cancel button at the bottom.
    for (int i = 0; i < int(buttons_.size()); ++i) {
        // Cancel is index 0 but belongs below the rest, so it is skipped here and placed at the y
        // that is left after the loop.
        if (i == cancelIndex_) continue;
        buttons_[std::size_t(i)]->setFrame(Rect(kButtonMargin, y, buttonsWidth, kButtonHeight));
        y += kButtonHeight + kSpacing;
    }
    if (cancelIndex_ >= 0 && cancelIndex_ < int(buttons_.size())) {
        buttons_[std::size_t(cancelIndex_)]->setFrame(Rect(kButtonMargin, y, buttonsWidth, kButtonHeight));
    }
}

void AlertView::show() {
    auto window = Application::sharedApplication()->keyWindow();
    // Checked before build(), so a refused call changes nothing.
    if (!window || visible_) return;
    build();
    visible_ = true;
    auto backdrop = View::create(window->bounds());
    backdrop->setBackgroundColor(kBackdrop);
    backdrop->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    const Rect b = backdrop->bounds();
    const float height = boxHeight();
    // Rounded down to whole coordinates: in a window 375 wide, 45.5 becomes 45.
    setFrame(Rect(std::floor((b.width() - kWidth) / 2), std::floor((b.height() - height) / 2), kWidth, height));
    // With all four margins flexible, the box stays in the middle when the backdrop is resized
    // with the window.
    setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin |
                        Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
    backdrop->addSubview(shared_from_this());
    // Kept weakly, because the backdrop already holds the alert as a subview and the window holds
    // the backdrop.
    backdrop_ = backdrop;
    window->addSubview(backdrop);
    setNeedsLayout();
    layoutIfNeeded();
    backdrop->setAlpha(0);
    View::animate(kAnimationDuration, [backdrop] { backdrop->setAlpha(1); });
}

void AlertView::buttonTapped(int buttonIndex) {
    // The delegate may let go of the alert during its callback, and members are still used
    // afterwards.
    auto keepAlive = shared_from_this();
    if (!visible_) return;
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, buttonIndex);
    // Returns at once if the delegate dismissed the alert itself in the click callback.
    dismissWithClickedButtonIndex(buttonIndex, true);
}

void AlertView::releaseKeyboard() {
    // The this-> is needed, as the new local variable hides the method of the same name.
    auto window = this->window();
    if (!window) return;
    auto view = std::dynamic_pointer_cast<View>(window->firstResponder());
    // Only a first responder inside the alert is cleared; a text field elsewhere in the window
    // keeps the keyboard.
    if (view && view->isDescendantOf(this)) window->setFirstResponder({});
}

void AlertView::dismissWithClickedButtonIndex(int buttonIndex, bool animated) {
    if (!visible_) return;
    auto keepAlive = std::static_pointer_cast<AlertView>(shared_from_this());
    // Cleared before the delegate hears of it, so a nested dismissal from the callback does
    // nothing.
    visible_ = false;
    // Runs while the alert is still in its window, since releaseKeyboard finds the first responder
    // through it.
    releaseKeyboard();
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, buttonIndex);
    auto backdrop = backdrop_.lock();
    // Keeps the alert and its backdrop alive until the fade is over. Both are out of the view tree
    // before the delegate gets its last call.
    auto finish = [keepAlive, backdrop, buttonIndex](bool) {
        keepAlive->removeFromSuperview();
        if (backdrop) backdrop->removeFromSuperview();
        if (auto d = keepAlive->delegate()) d->didDismissWithButtonIndex(*keepAlive, buttonIndex);
    };
    // If the backdrop is already gone there is nothing to fade, so the alert finishes at once and
    // the delegate is still told.
    if (!animated || !backdrop) {
        finish(true);
        return;
    }
    View::animate(kAnimationDuration, [backdrop] { backdrop->setAlpha(0); }, finish);
}

}  // namespace ui
