#pragma once

#include "platform/ui/TextStyle.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace ui {

// One text in one font and colour, laid out and drawn as Font::measure() measures it: wrapped to the
// bounds' width within numberOfLines (1 by default, 0 for no limit), the block centred vertically in the
// bounds. As on the platform of this era a new label is white and opaque-looking (the screens that want
// none set a clear background) and takes no touches.
class Label : public View {
public:
    explicit Label(const Rect& frame = {});
    static std::shared_ptr<Label> create(const Rect& frame = {}) { return std::make_shared<Label>(frame); }
    std::string_view className() const override { return "Label"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return style_.font; }  // the system font of 17 points by default
    void setFont(const Font& font);
    Color textColor() const { return style_.color; }  // black by default
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return style_.numberOfLines; }
    void setNumberOfLines(int lines);  // a negative count means no limit, like 0
    LineBreakMode lineBreakMode() const { return style_.lineBreakMode; }  // tail truncation by default
    void setLineBreakMode(LineBreakMode mode);

    // Drawn under the text at the offset; a clear colour (the default) draws none.
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color);
    Size shadowOffset() const { return shadowOffset_; }  // (0, -1) by default
    void setShadowOffset(Size offset);

    // A highlighted label draws in its highlighted text colour, when it has one (table rows use this).
    std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // What the label lays out and draws with right now.
    TextStyle textStyle() const;

    // The text measured in the label's font, line-break mode and line count. A single-line label measures
    // without a width limit; a multi-line one within `size`'s width (none when it is 0). Whole points.
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

protected:
    void describeContent(std::string& out) const override;  // the text

private:
    std::string text_;
    TextStyle style_;
    Color shadowColor_ = Color::clear();
    Size shadowOffset_{0, -1};
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
};

}  // namespace ui
