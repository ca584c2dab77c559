#pragma once

namespace ui {

// The platform's line-break modes, with its values. Every mode wraps lines at word boundaries (a word wider
// than the line breaks between characters) except CharacterWrap, which wraps at any character; they differ in
// how the last permitted line ends when text remains: the wrap modes and Clip drop the rest, the truncation
// modes end that line with an ellipsis at its head, tail or middle. A single permitted line is not wrapped
// under Clip and the truncation modes: it is the first paragraph, clipped at the edge or truncated.
enum class LineBreakMode {
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    HeadTruncation = 3,
    TailTruncation = 4,
    MiddleTruncation = 5,
};

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

// A label centres its text block vertically in its bounds; Top is for drawing that starts at the top edge.
enum class VerticalAlignment { Center, Top };

}  // namespace ui
