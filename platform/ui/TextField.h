#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TextStyle.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

// One line of editable text. A tap on the field (or becomeFirstResponder) makes it the window's first
// responder, and the keyboard's text and backspace then edit it at its end; the targets hear
// EditingDidBegin, EditingChanged for every edit the user makes (not for setText), EditingDidEnd when
// the field lets the keyboard go, and EditingDidEndOnExit for the Return key. Line breaks and other
// control characters are never part of the text.
class TextField : public Control {
public:
    // The platform's values.
    enum class BorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
    enum class ViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

    // Typing stops at this many bytes (cut at a character's start): a file name is far shorter, and no
    // line of a field shows more.
    static constexpr std::size_t kMaxLength = 1024;
    static constexpr float kClearButtonSize = 19;
    static constexpr float kTextInset = 7;  // from a border's edge to the text

    explicit TextField(const Rect& frame = {});
    static std::shared_ptr<TextField> create(const Rect& frame = {}) { return std::make_shared<TextField>(frame); }
    ~TextField() override;
    std::string_view className() const override { return "TextField"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    // Shows a bullet for every character; the text itself is kept as typed.
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    const Font& font() const { return style_.font; }  // the system font of 17 points
    void setFont(const Font& font);
    Color textColor() const { return style_.color; }  // black
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(TextAlignment alignment);
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);
    // When the clear button shows; it never shows while the text is empty, and a tap on it empties the
    // text as an edit would.
    ViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(ViewMode mode);
    // The clear button while it shows, else nullptr.
    std::shared_ptr<Button> clearButton() const;

    // A field outside any window takes the focus once it is put into one (an alert's field before the
    // alert shows). Answers false for a disabled field.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    bool isEditing() const { return editing_; }

    // What the field shows: the text, or bullets for a secure field.
    std::string displayedText() const;

    void insertText(std::string_view text) override;
    void deleteBackward() override;
    void didResignFirstResponder() override;
    void draw(GraphicsContext& context, const Rect& rect) override;

protected:
    void describeContent(std::string& out) const override;  // text, placeholder, secure, editing
    void layoutSubviews() override;
    void didMoveToWindow() override;
    void willMoveToWindow(Window* newWindow) override;
    void endTracking(const Touch& touch) override;

private:
    Rect textRect() const;
    bool clearButtonShows() const;
    void updateClearButton();
    void clearTapped();
    void beginEditing();
    void endEditing();
    void edited();

    std::string text_;
    std::string placeholder_;
    TextStyle style_;
    BorderStyle borderStyle_ = BorderStyle::None;
    ViewMode clearButtonMode_ = ViewMode::Never;
    std::shared_ptr<Button> clearButton_;
    bool secure_ = false;
    bool editing_ = false;
    bool focusWhenInWindow_ = false;
};

}  // namespace ui
