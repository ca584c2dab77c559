/*
 * Builds a sheet of buttons on first showing, slides it in, and reports the chosen button to a
 * delegate held weakly. The sheet itself is the backdrop and covers the whole view; the buttons
 * sit in panel_, a child placed at its bottom edge. The constructor only records titles and
 * indices, and the views come from build(). Taps and direct calls both end in
 * dismissWithClickedButtonIndex, where visible_ lets one showing be dismissed only once.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

const Color kBackdrop = Color::white(0, 0.4f);
constexpr float kTitleHeight = 24;
constexpr float kCancelGap = 8;  // the cancel button stands a little apart

Color panelColor(ActionSheet::Style style) {
    switch (style) {
        case ActionSheet::Style::BlackTranslucent: return Color::white(0, 0.8f);
        case ActionSheet::Style::BlackOpaque: return Color::blackColor();
        // Automatic and Default share this colour.
        default: return Color::rgba(0.38f, 0.43f, 0.52f, 0.95f);
    }
}

}  // namespace

ActionSheet::ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    if (destructiveButtonTitle) {
        // The size before the push is the index the title gets. Delete, Copy, Share and Cancel
        // become 0, 1, 2 and 3; an absent button leaves its index at -1, which no loop index
        // matches.
        destructiveIndex_ = int(titles_.size());
        titles_.push_back(std::move(*destructiveButtonTitle));
    }
    for (auto& other : otherButtonTitles) titles_.push_back(std::move(other));
    if (cancelButtonTitle) {
        cancelIndex_ = int(titles_.size());
        titles_.push_back(std::move(*cancelButtonTitle));
    }
    setBackgroundColor(kBackdrop);
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::setActionSheetStyle(Style style) {
    style_ = style;
    // Before the first showing there is no panel, and build() picks up the stored style.
    if (panel_) panel_->setBackgroundColor(panelColor(style_));
}

std::string ActionSheet::buttonTitleAtIndex(int buttonIndex) const {
    if (buttonIndex < 0 || buttonIndex >= numberOfButtons()) return {};
    return titles_[std::size_t(buttonIndex)];
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int buttonIndex) const {
    // Checked against the views, not the titles, because buttons_ stays empty until build() has
    // run.
    if (buttonIndex < 0 || buttonIndex >= int(buttons_.size())) return nullptr;
    return buttons_[std::size_t(buttonIndex)];
}

// Has to add up the same steps as layoutSubviews. A title and three buttons, one of them cancel,
// give 8 + 32 + 3 * 52 + 8 + 8 = 212.
float ActionSheet::panelHeight() const {
    float height = kSpacing + (title_ ? kTitleHeight + kSpacing : 0);
    height += float(titles_.size()) * (kButtonHeight + kSpacing);
    if (cancelIndex_ >= 0 && titles_.size() > 1) height += kCancelGap;
    return height + kSpacing;
}

void ActionSheet::build() {
    // A sheet shown a second time keeps its panel and buttons; building again would double them.
    if (panel_) return;
    panel_ = View::create();
    panel_->setBackgroundColor(panelColor(style_));
    addSubview(panel_);
    if (title_) {
        titleLabel_ = Label::create();
        titleLabel_->setText(*title_);
        titleLabel_->setBackgroundColor(Color::clear());
        titleLabel_->setTextColor(Color::whiteColor());
        titleLabel_->setFont(Font::systemFont(13));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        panel_->addSubview(titleLabel_);
    }
    auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    // The sheet owns its buttons, so a strong pointer in their handlers would form a cycle and the
    // sheet would never be freed.
    std::weak_ptr<ActionSheet> weak = self;
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = Button::create();
        button->setTitle(titles_[std::size_t(i)], ControlState::Normal);
        button->titleLabel()->setFont(Font::boldSystemFont(19));
        button->layer().setCornerRadius(8);
        if (i == destructiveIndex_) {
            button->setBackgroundColor(Color::rgba(0.8f, 0.1f, 0.1f));
        } else if (i == cancelIndex_) {
            button->setBackgroundColor(Color::white(0.36f));
        } else {
            button->setBackgroundColor(Color::whiteColor());
            button->setTitleColor(Color::blackColor(), ControlState::Normal);
        }
        button->addTarget(weak, [weak, i](Control&) {
            if (auto sheet = weak.lock()) sheet->buttonTapped(i);
        }, ControlEvent::TouchUpInside);
        panel_->addSubview(button);
        buttons_.push_back(std::move(button));
    }
}

void ActionSheet::layoutSubviews() {
    // A sheet on its way out keeps its panel where the animation takes it.
    if (!panel_ || !visible_) return;
    const Rect b = bounds();
    const float height = panelHeight();
    panel_->setFrame(Rect(0, b.height() - height, b.width(), height));
    // A view narrower than both margins gives width 0 instead of a negative one.
    const float width = std::max(0.0f, b.width() - 2 * kMargin);
    float y = kSpacing;
    if (titleLabel_) {
        titleLabel_->setFrame(Rect(kMargin, y, width, kTitleHeight));
        y += kTitleHeight + kSpacing;
    }
    for (int i = 0; i < int(buttons_.size()); ++i) {
        // Cancel is the last button, so i > 0 is the same test as the titles_.size() > 1 in
        // panelHeight.
        if (i == cancelIndex_ && i > 0) y += kCancelGap;
        buttons_[std::size_t(i)]->setFrame(Rect(kMargin, y, width, kButtonHeight));
        y += kButtonHeight + kSpacing;
    }
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
    if (!view || visible_) return;
    build();
    visible_ = true;
    setFrame(view->bounds());
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    view->addSubview(shared_from_this());
    setNeedsLayout();
    // layoutSubviews does nothing without a panel or while visible_ is false, so both are set by
    // now. The layout has to run here because the panel's resting frame is read next.
    layoutIfNeeded();
    // Slides up from below the view's bottom edge while the backdrop darkens.
    Rect shown = panel_->frame();
    // In a view 480 high, a panel of 212 rests at 268 and starts from 480, just out of sight.
    panel_->setFrame(shown.offsetBy(0, shown.height()));
    setAlpha(0);
    View::animate(kAnimationDuration, [this, shown] {
        panel_->setFrame(shown);
        setAlpha(1);
    });
}

void ActionSheet::buttonTapped(int buttonIndex) {
    // The delegate may drop the last outside reference to the sheet during its callback.
    auto keepAlive = shared_from_this();
    if (!visible_) return;
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, buttonIndex);
    // Does nothing if the delegate has already dismissed the sheet in its click callback.
    dismissWithClickedButtonIndex(buttonIndex, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int buttonIndex, bool animated) {
    if (!visible_) return;
    auto keepAlive = std::static_pointer_cast<ActionSheet>(shared_from_this());
    // Cleared before the delegate is told, so that a dismissal from within the callback returns at
    // once, and so that layoutSubviews leaves the sliding panel alone.
    visible_ = false;
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, buttonIndex);
    // Holds the sheet through the animation and past its removal from the superview, so the
    // delegate still gets a live sheet. The delegate is looked up again, since it may have gone
    // meanwhile.
    auto finish = [keepAlive, buttonIndex](bool) {
        keepAlive->removeFromSuperview();
        if (auto d = keepAlive->delegate()) d->didDismissWithButtonIndex(*keepAlive, buttonIndex);
    };
    if (!animated) {
        finish(true);
        return;
    }
    Rect hidden = panel_->frame().offsetBy(0, panel_->frame().height());
    View::animate(kAnimationDuration, [this, hidden] {
        panel_->setFrame(hidden);
        setAlpha(0);
    }, finish);
}

}  // namespace ui
