/*
 * Holds a single line of UTF-8 text, edits it at its end and draws it with its border, placeholder
 * and caret. The window decides who has the focus; beginEditing and endEditing follow it, and tell
 * the targets only when editing_ really changes. Typing, deleting and clearing meet in edited,
 * which refreshes the clear button before the targets hear of the change. A target may let go of
 * the field, so the methods that lead to an action first hold a shared pointer to it, which
 * requires the field to be owned by a shared_ptr.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

const Color kPlaceholderColor = Color::white(0.7f);
const Color kCaretColor = Color::rgba(0.26f, 0.42f, 0.95f);
const Color kBorderColor = Color::white(0.55f);
constexpr float kCaretWidth = 2;
constexpr float kClearGap = 4;

// UTF-8 continuation bytes have the form 10xxxxxx. In "é", the bytes c3 a9, only a9 is one.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The text without line breaks and other control characters, which a single line cannot hold.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below,
        // which would drop every non-ASCII character.
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) out += c;
    }
    return out;
}

// At most `limit` bytes, never ending inside a character.
void cutTo(std::string& text, std::size_t limit) {
    if (text.size() <= limit) return;
    // text[end] is the first byte to go. If it continues a character, the cut moves back to that
    // character's start: "aé" (61 c3 a9) with a limit of 2 becomes "a".
    std::size_t end = limit;
    while (end > 0 && isContinuationByte(text[end])) --end;
    text.resize(end);
}

}  // namespace

TextField::TextField(const Rect& frame) : Control(frame) {}

TextField::~TextField() = default;

void TextField::describeContent(std::string& out) const {
    // Uses the displayed text, so the description of a secure field holds bullets.
    if (!text_.empty()) out += " text=\"" + displayedText() + '"';
    if (!placeholder_.empty()) out += " placeholder=\"" + placeholder_ + '"';
    if (secure_) out += " secure";
    if (editing_) out += " editing";
    Control::describeContent(out);
}

void TextField::setText(std::string text) {
    text = printable(text);
    cutTo(text, kMaxLength);
    // Compared after filtering and cutting, so setting "ab\n" over "ab" changes nothing.
    if (text == text_) return;
    text_ = std::move(text);
    updateClearButton();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = printable(placeholder);
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    style_.font = font;
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
    style_.color = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    style_.alignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(BorderStyle style) {
    borderStyle_ = style;
    // White is filled in only where no background was set; a colour chosen earlier stays.
    if (style == BorderStyle::RoundedRect && backgroundColor().isClear()) setBackgroundColor(Color::whiteColor());
    layer().setCornerRadius(style == BorderStyle::RoundedRect ? 6 : 0);
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setClearButtonMode(ViewMode mode) {
    clearButtonMode_ = mode;
    updateClearButton();
}

std::shared_ptr<Button> TextField::clearButton() const { return clearButtonShows() ? clearButton_ : nullptr; }

// The answer depends on text_, clearButtonMode_ and editing_, so code that changes one of them
// must call updateClearButton afterwards.
bool TextField::clearButtonShows() const {
    if (text_.empty()) return false;
    switch (clearButtonMode_) {
        case ViewMode::Never: return false;
        case ViewMode::WhileEditing: return editing_;
        case ViewMode::UnlessEditing: return !editing_;
        case ViewMode::Always: return true;
    }
    return false;
}

void TextField::updateClearButton() {
    bool shows = clearButtonShows();
    // The button is made the first time it has to show; after that it is kept and only hidden or
    // shown.
    if (shows && !clearButton_) {
        clearButton_ = Button::create();
        clearButton_->setTitle("\u00d7", ControlState::Normal);
        clearButton_->titleLabel()->setFont(Font::boldSystemFont(15));
        clearButton_->setBackgroundColor(Color::white(0.62f));
        clearButton_->layer().setCornerRadius(kClearButtonSize / 2);
        // The field owns the button and the button owns this action, so a strong pointer here
        // would form a cycle and neither would be freed.
        std::weak_ptr<TextField> weak = std::static_pointer_cast<TextField>(shared_from_this());
        clearButton_->addTarget(weak, [weak](Control&) {
            if (auto field = weak.lock()) field->clearTapped();
        }, ControlEvent::TouchUpInside);
        addSubview(clearButton_);
    }
    if (clearButton_) clearButton_->setHidden(!shows);
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::clearTapped() {
    auto keepAlive = shared_from_this();
    if (text_.empty()) return;
    text_.clear();
    edited();
}

void TextField::layoutSubviews() {
    if (!clearButton_) return;
    Rect b = bounds();
    // With a border the button sits 5 from the right edge: in a field 200 wide and 30 high its
    // frame starts at x 176, y 5.5.
    float right = borderStyle_ == BorderStyle::None ? 0 : kTextInset - 2;
    clearButton_->setFrame(Rect(b.maxX() - right - kClearButtonSize, b.midY() - kClearButtonSize / 2,
                                kClearButtonSize, kClearButtonSize));
}

Rect TextField::textRect() const {
    float inset = borderStyle_ == BorderStyle::None ? 0 : kTextInset;
    // Room for the button is taken only while it shows. In a bordered field 200 wide the right
    // inset is 7 + 19 + 4 = 30, so the text ends at 170, before the button at 176.
    float right = inset + (clearButtonShows() ? kClearButtonSize + kClearGap : 0);
    Rect b = bounds();
    return b.inset({0, inset, 0, right});
}

std::string TextField::displayedText() const {
    if (!secure_) return text_;
    std::string bullets;
    for (char c : text_) {
        // Counting the bytes that start a character gives one bullet for each code point, not for
        // each byte.
        if (!isContinuationByte(c)) bullets += "\u2022";
    }
    return bullets;
}

// --- focus

bool TextField::isFirstResponder() const {
    auto w = window();
    return w && w->firstResponder().get() == this;
}

bool TextField::becomeFirstResponder() {
    if (!isEnabled()) return false;
    auto w = window();
    if (!w) {
        // The wish is remembered until didMoveToWindow, so true here does not yet mean that the
        // field is editing.
        focusWhenInWindow_ = true;
        return true;
    }
    if (w->firstResponder().get() != this) w->setFirstResponder(std::static_pointer_cast<TextField>(shared_from_this()));
    // Does nothing if the field is already editing, so a repeated call sends no second
    // EditingDidBegin.
    beginEditing();
    return true;
}

bool TextField::resignFirstResponder() {
    // Also withdraws a focus asked for outside a window, so the field will not take it when it is
    // added to one.
    focusWhenInWindow_ = false;
    auto w = window();
    if (w && w->firstResponder().get() == this) {
        w->setFirstResponder({});  // ends the editing through didResignFirstResponder
    } else {
        endEditing();
    }
    return true;
}

void TextField::didResignFirstResponder() { endEditing(); }

void TextField::didMoveToWindow() {
    if (focusWhenInWindow_ && window()) {
        // Cleared before the attempt, so a field that is disabled by now does not try again at a
        // later move.
        focusWhenInWindow_ = false;
        becomeFirstResponder();
    }
}

void TextField::willMoveToWindow(Window* newWindow) {
    // Leaving the window lets its keyboard go; a field that is only moving within it keeps the focus.
    auto old = window();
    if (old && old.get() != newWindow && old->firstResponder().get() == this) old->setFirstResponder({});
}

void TextField::beginEditing() {
    if (editing_) return;
    auto keepAlive = shared_from_this();
    // Set before the action is sent, so a target that calls becomeFirstResponder again does not
    // start a second round.
    editing_ = true;
    updateClearButton();
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
}

void TextField::endEditing() {
    if (!editing_) return;
    auto keepAlive = shared_from_this();
    // Cleared first for the same reason: a target that resigns the field again causes no second
    // EditingDidEnd.
    editing_ = false;
    updateClearButton();
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

void TextField::endTracking(const Touch& touch) {
    // The focus is taken on lift-off, and only if the finger is still within the tracking area.
    if (isInsideForTracking(touch.locationInView(this))) becomeFirstResponder();
}

// --- typing

void TextField::insertText(std::string_view text) {
    auto keepAlive = shared_from_this();
    // Return is recognised only when it arrives alone; it leaves the text and the focus as they
    // are. A break inside longer text is filtered out instead, so "a\nb" adds "ab".
    if (text == "\n" || text == "\r") {
        sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
        return;
    }
    std::string added = printable(text);
    if (added.empty() || text_.size() >= kMaxLength) return;
    text_ += added;
    // Text that only partly fits is added up to the limit, without splitting its last character.
    cutTo(text_, kMaxLength);
    edited();
}

void TextField::deleteBackward() {
    if (text_.empty()) return;
    auto keepAlive = shared_from_this();
    // Walks back from the last byte to the start of its character, so one backspace on "aé"
    // removes both c3 and a9 and leaves "a".
    std::size_t end = text_.size() - 1;
    while (end > 0 && isContinuationByte(text_[end])) --end;
    text_.resize(end);
    edited();
}

void TextField::edited() {
    updateClearButton();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
}

// --- drawing

void TextField::draw(GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    if (borderStyle_ == BorderStyle::RoundedRect) {
        context.strokeRoundedInside(b, layer().cornerRadius(), 1, kBorderColor);
    } else if (borderStyle_ == BorderStyle::Line || borderStyle_ == BorderStyle::Bezel) {
        context.strokeRect(b, 1, kBorderColor);
    }
    Rect box = textRect();
    // A copy, so that the placeholder's colour does not reach style_.
    TextStyle style = style_;
    std::string shown = displayedText();
    if (shown.empty()) {
        style.color = kPlaceholderColor;
        shown = placeholder_;
    }
    if (!shown.empty()) context.drawText(shown, box, style);
    if (!editing_) return;
    // The caret stands after the text: typing only ever adds at the end.
    float textWidth = text_.empty() ? 0 : std::min(box.width(), style_.font.measure(displayedText()).width);
    float x = box.x();
    // Centred text reaches half its width past the middle: with the middle at 100 and a width of
    // 40 the caret stands at 120.
    if (style_.alignment == TextAlignment::Center) x = box.midX() + textWidth / 2;
    else if (style_.alignment == TextAlignment::Right) x = box.maxX();
    else x = box.x() + textWidth;
    float height = style_.font.lineHeight();
    // Kept wholly inside the box: if the text fills a box that ends at 193, the caret starts at
    // 191.
    context.fill(Rect(std::min(x, box.maxX() - kCaretWidth), box.midY() - height / 2, kCaretWidth, height), kCaretColor);
}

}  // namespace ui
