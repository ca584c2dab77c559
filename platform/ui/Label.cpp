/*
 * Keeps a text with its style and draws it, over an optional shadow. The setters record a value
 * and ask for a redraw where the look may change; the view's frame is left alone, so a caller
 * wanting a new size must ask for it. Drawing takes its style from textStyle(), which puts in the
 * highlighted colour, while measuring uses the stored style, as colour has no part in it.
 */
#include "platform/ui/Label.h"

#include "platform/ui/GraphicsContext.h"

namespace ui {

Label::Label(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::whiteColor());
    setUserInteractionEnabled(false);
}

void Label::describeContent(std::string& out) const {
    if (!text_.empty()) out += " text=\"" + text_ + '"';
}

void Label::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(const Font& font) {
    if (font == style_.font) return;
    style_.font = font;
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
    if (color == style_.color) return;
    style_.color = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    if (alignment == style_.alignment) return;
    style_.alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // Clamped before the comparison, so going from 0 to -3 counts as no change.
    if (lines < 0) lines = 0;
    if (lines == style_.numberOfLines) return;
    style_.numberOfLines = lines;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    if (mode == style_.lineBreakMode) return;
    style_.lineBreakMode = mode;
    setNeedsDisplay();
}

void Label::setShadowColor(const Color& color) {
    if (color == shadowColor_) return;
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
    if (offset == shadowOffset_) return;
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<Color> color) {
    highlightedTextColor_ = std::move(color);
    // There is no comparison here: while highlighted, setting an equal colour redraws too.
    if (highlighted_) setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    if (highlightedTextColor_) setNeedsDisplay();
}

TextStyle Label::textStyle() const {
    TextStyle style = style_;
    // Works on a copy, so the normal colour returns when the highlight ends.
    if (highlighted_ && highlightedTextColor_) style.color = *highlightedTextColor_;
    return style;
}

Size Label::sizeThatFits(Size size) const {
    // With three lines allowed, a width of 200 wraps at 200 while a width of 0 measures unwrapped.
    float width = style_.numberOfLines == 1 || size.width <= 0 ? Font::unbounded : size.width;
    return style_.font.measure(text_, {width, Font::unbounded}, style_.lineBreakMode, style_.numberOfLines);
}

void Label::draw(GraphicsContext& context, const Rect&) {
    if (text_.empty()) return;
    TextStyle style = textStyle();
    Rect box = bounds();
    if (!shadowColor_.isClear()) {
        // Differs from the text in colour alone, so both break into the same lines. It is drawn
        // first to lie underneath.
        TextStyle shadow = style;
        shadow.color = shadowColor_;
        context.drawText(text_, box.offsetBy(shadowOffset_.width, shadowOffset_.height), shadow);
    }
    context.drawText(text_, box, style);
}

}  // namespace ui
