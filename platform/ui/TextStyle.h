#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace ui {

// Everything that decides how a text is laid out and drawn, so that a measurement and a drawing agree.
struct TextStyle {
    Font font = Font::systemFont(17);
    Color color = Color::blackColor();
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::TailTruncation;
    int numberOfLines = 1;  // 0: no limit
    VerticalAlignment verticalAlignment = VerticalAlignment::Center;
};

}  // namespace ui
