/*
 * Builds a search bar from a background, a text field and a Cancel button, and turns their control
 * events into delegate calls. The text and the editing state live in the field, to which the bar's
 * methods forward. The bar keeps the flag that tells whether the button shows; the frames follow
 * from it both in setShowsCancelButton() and at layout, so the two agree.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace ui {

namespace {

const Color kDefaultTint = Color::rgba(0.43f, 0.52f, 0.62f);
// Stays as it is when setTintColor() changes the bar's tint.
const Color kCancelBackground = Color::rgba(0.36f, 0.45f, 0.56f);

}  // namespace

std::shared_ptr<SearchBar> SearchBar::create(const Rect& frame) {
    auto bar = std::make_shared<SearchBar>(Key{}, frame);
    bar->build();
    return bar;
}

SearchBar::SearchBar(Key, const Rect& frame) : View(frame), tintColor_(kDefaultTint) {}

SearchBar::~SearchBar() = default;

void SearchBar::build() {
    backgroundView_ = ImageView::create(bounds());
    backgroundView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    backgroundView_->setBackgroundColor(tintColor_);
    addSubview(backgroundView_);

    field_ = TextField::create(fieldFrame(false));
    field_->setBorderStyle(TextField::BorderStyle::RoundedRect);
    field_->setFont(Font::systemFont(14));
    field_->setBackgroundColor(Color::whiteColor());
    field_->layer().setCornerRadius(kFieldHeight / 2);
    // The handlers hold a bare this, which alive_ as their target covers; a shared_ptr to the bar
    // in them would let the field keep its own owner alive.
    for (const ControlEvent event : {ControlEvent::EditingDidBegin, ControlEvent::EditingChanged,
                                     ControlEvent::EditingDidEnd, ControlEvent::EditingDidEndOnExit})
        field_->addTarget(alive_, [this, event](Control&) { fieldEvent(event); }, event);
    addSubview(field_);

    cancelButton_ = Button::create(cancelButtonFrame());
    cancelButton_->setTitle(kCancelTitle, ControlState::Normal);
    cancelButton_->titleLabel()->setFont(Font::boldSystemFont(12));
    cancelButton_->setBackgroundColor(kCancelBackground);
    cancelButton_->layer().setCornerRadius(5);
    cancelButton_->setHidden(true);
    cancelButton_->addTarget(alive_, [this](Control&) { cancelTapped(); }, ControlEvent::TouchUpInside);
    addSubview(cancelButton_);
}

const std::string& SearchBar::text() const { return field_->text(); }

void SearchBar::setText(std::string text) { field_->setText(std::move(text)); }

const std::string& SearchBar::placeholder() const { return field_->placeholder(); }

void SearchBar::setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }

void SearchBar::setTintColor(const Color& color) {
    tintColor_ = color;
    backgroundView_->setBackgroundColor(color);
}

// The field takes the width between the insets, less the button and one more inset when the button
// shows. In a bar 320 wide that is 310 without the button; with it 245, from 5 to 250, and the
// button starts at 255. A bar too narrow gives a width of 0, not a negative one.
Rect SearchBar::fieldFrame(bool withCancelButton) const {
    const float room = withCancelButton ? kCancelButtonWidth + kFieldInset : 0;
    const float width = std::max(0.0f, bounds().width() - 2 * kFieldInset - room);
    return Rect(kFieldInset, (bounds().height() - kFieldHeight) / 2, width, kFieldHeight);
}

Rect SearchBar::cancelButtonFrame() const {
    return Rect(bounds().width() - kFieldInset - kCancelButtonWidth, (bounds().height() - kFieldHeight) / 2,
                kCancelButtonWidth, kFieldHeight);
}

void SearchBar::setShowsCancelButton(bool shows, bool animated) {
    // Set before anything moves, as layoutSubviews() and the end of a fade read it.
    showsCancelButton_ = shows;
    const auto place = [this, shows] {
        field_->setFrame(fieldFrame(shows));
        cancelButton_->setFrame(cancelButtonFrame());
        cancelButton_->setAlpha(shows ? 1 : 0);
    };
    if (shows) {
        cancelButton_->setHidden(false);
        // A fade in needs somewhere to start from: at 1 already, the alpha would not change.
        if (animated && cancelButton_->alpha() == 1) cancelButton_->setAlpha(0);
    }
    if (!animated) {
        place();
        cancelButton_->setHidden(!shows);
        return;
    }
    // Weak, so that the completion does not keep the bar alive. The button is hidden there and not
    // sooner, or a fade out would not be seen.
    std::weak_ptr<View> weakBar = shared_from_this();
    View::animate(kAnimationDuration, place, [weakBar](bool) {
        // A show that came meanwhile keeps the button.
        auto bar = std::static_pointer_cast<SearchBar>(weakBar.lock());
        if (bar && !bar->showsCancelButton()) bar->cancelButton()->setHidden(true);
    });
}

void SearchBar::layoutSubviews() {
    field_->setFrame(fieldFrame(showsCancelButton_));
    cancelButton_->setFrame(cancelButtonFrame());
}

// --- editing

bool SearchBar::isFirstResponder() const { return field_->isFirstResponder(); }

bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }

bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }

bool SearchBar::endEditing(bool) { return resignFirstResponder(); }

void SearchBar::fieldEvent(ControlEvent event) {
    // The delegate may drop the last reference to the bar during the call; this one holds it until
    // the method returns.
    auto self = shared_from_this();
    auto d = delegate();
    if (!d) return;
    switch (event) {
    case ControlEvent::EditingDidBegin: d->searchBarTextDidBeginEditing(*this); break;
    case ControlEvent::EditingChanged: d->textDidChange(*this, field_->text()); break;
    case ControlEvent::EditingDidEnd: d->searchBarTextDidEndEditing(*this); break;
    case ControlEvent::EditingDidEndOnExit: d->searchBarSearchButtonClicked(*this); break;
    default: break;
    }
}

bool SearchBar::cancelOperation() {
    // The flag changes as a fade out begins, so from then on the base class handles the key.
    if (!showsCancelButton_) return View::cancelOperation();
    cancelTapped();
    return true;
}

void SearchBar::cancelTapped() {
    auto self = shared_from_this();
    // Text, focus and button stay as they are: what cancelling means is left to the delegate.
    if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
}

}  // namespace ui
