#include "platform/ui/SearchBar.h"

#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

constexpr float kTextInset = 12;
constexpr float kCaretWidth = 2;
const Color kDefaultTint = Color::rgba(0.43f, 0.52f, 0.62f);
const Color kPlaceholderColor = Color::white(0.6f);
const Color kFieldBorder = Color::white(0.55f);
const Color kCancelBackground = Color::rgba(0.36f, 0.45f, 0.56f);

// The bytes of the last UTF-8 character of `text`.
std::size_t lastCharacterLength(const std::string& text) {
    std::size_t length = 0;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        ++length;
        if ((static_cast<unsigned char>(*it) & 0xC0) != 0x80) break;  // not a continuation byte
    }
    return length;
}

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

std::shared_ptr<SearchBar> SearchBar::create(const Rect& frame) {
    auto bar = std::make_shared<SearchBar>(Key{}, frame);
    bar->build();
    return bar;
}

SearchBar::SearchBar(Key, const Rect& frame) : View(frame), tintColor_(kDefaultTint) {}

void SearchBar::build() {
    backgroundView_ = ImageView::create(bounds());
    backgroundView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    backgroundView_->setBackgroundColor(tintColor_);
    addSubview(backgroundView_);

    field_ = View::create(fieldFrame(false));
    field_->setBackgroundColor(Color::whiteColor());
    field_->layer().setCornerRadius(kFieldHeight / 2);
    field_->layer().setBorderWidth(1);
    field_->layer().setBorderColor(kFieldBorder);
    textLabel_ = Label::create();
    textLabel_->setBackgroundColor(Color::clear());
    textLabel_->setFont(Font::systemFont(14));
    field_->addSubview(textLabel_);
    caret_ = View::create();
    caret_->setBackgroundColor(Color::rgba(0.26f, 0.42f, 0.95f));
    caret_->setHidden(true);
    field_->addSubview(caret_);
    addSubview(field_);

    cancelButton_ = Button::create(cancelButtonFrame());
    cancelButton_->setTitle(kCancelTitle, ControlState::Normal);
    cancelButton_->titleLabel()->setFont(Font::boldSystemFont(12));
    cancelButton_->setBackgroundColor(kCancelBackground);
    cancelButton_->layer().setCornerRadius(5);
    cancelButton_->setHidden(true);
    cancelButton_->addTarget(alive_, [this](Control&) { cancelTapped(); }, ControlEvent::TouchUpInside);
    addSubview(cancelButton_);
    showText();
}

SearchBar::~SearchBar() = default;

void SearchBar::setText(std::string text) {
    text_ = std::move(text);
    showText();
}

void SearchBar::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    showText();
}

void SearchBar::setTintColor(const Color& color) {
    tintColor_ = color;
    backgroundView_->setBackgroundColor(color);
}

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
    showsCancelButton_ = shows;
    std::weak_ptr<View> weakButton = cancelButton_;
    const auto place = [this, shows] {
        field_->setFrame(fieldFrame(shows));
        cancelButton_->setFrame(cancelButtonFrame());
        cancelButton_->setAlpha(shows ? 1 : 0);
        showText();
    };
    if (shows) {
        cancelButton_->setHidden(false);
        if (animated && cancelButton_->alpha() == 1) cancelButton_->setAlpha(0);
    }
    if (!animated) {
        place();
        cancelButton_->setHidden(!shows);
        return;
    }
    View::animate(kAnimationDuration, place, [weakButton, shows](bool) {
        // A show that came meanwhile keeps the button.
        auto button = weakButton.lock();
        auto bar = button ? std::dynamic_pointer_cast<SearchBar>(button->superview()) : nullptr;
        if (button && !shows && bar && !bar->showsCancelButton()) button->setHidden(true);
    });
}

void SearchBar::layoutSubviews() {
    field_->setFrame(fieldFrame(showsCancelButton_));
    cancelButton_->setFrame(cancelButtonFrame());
    showText();
}

void SearchBar::showText() {
    const bool empty = text_.empty();
    textLabel_->setText(empty ? placeholder_ : text_);
    textLabel_->setTextColor(empty ? kPlaceholderColor : Color::blackColor());
    const Rect field = field_->bounds();
    textLabel_->setFrame(Rect(kTextInset, 0, std::max(0.0f, field.width() - 2 * kTextInset), field.height()));
    const float textWidth = empty ? 0 : std::min(textLabel_->sizeThatFits({}).width, textLabel_->frame().width());
    caret_->setFrame(Rect(kTextInset + textWidth, 7, kCaretWidth, field.height() - 14));
}

// --- editing

bool SearchBar::isFirstResponder() const {
    auto shown = window();
    return shown && shown->firstResponder().get() == this;
}

bool SearchBar::becomeFirstResponder() {
    auto shown = window();
    if (!shown) return false;
    if (isFirstResponder()) return true;
    auto self = std::static_pointer_cast<SearchBar>(shared_from_this());
    shown->setFirstResponder(std::weak_ptr<Responder>(self));
    caret_->setHidden(false);
    if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
    return true;
}

bool SearchBar::resignFirstResponder() {
    caret_->setHidden(true);
    if (!isFirstResponder()) return true;
    auto self = shared_from_this();
    window()->setFirstResponder({});
    if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
    return true;
}

bool SearchBar::endEditing(bool) { return resignFirstResponder(); }

void SearchBar::insertText(std::string_view text) {
    auto self = shared_from_this();
    bool changed = false;
    for (char c : text) {
        if (c == '\n') {
            if (changed) textChanged();
            changed = false;
            if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
            continue;
        }
        // One line of text: tabs and other control characters are not part of a search.
        if (isControl(c)) continue;
        text_ += c;
        changed = true;
    }
    if (changed) textChanged();
}

void SearchBar::deleteBackward() {
    if (text_.empty()) return;
    auto self = shared_from_this();
    text_.resize(text_.size() - lastCharacterLength(text_));
    textChanged();
}

void SearchBar::textChanged() {
    showText();
    if (auto d = delegate()) d->textDidChange(*this, text_);
}

void SearchBar::touchesEnded(const TouchSet& touches) {
    if (touches.size() != 1) return;
    if (field_->bounds().contains(touches.front()->locationInView(field_.get()))) becomeFirstResponder();
}

void SearchBar::cancelTapped() {
    auto self = shared_from_this();
    if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
}

}  // namespace ui
