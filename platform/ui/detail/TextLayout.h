#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/LineBreakMode.h"

#include <string>
#include <string_view>

typedef struct _PangoLayout PangoLayout;

namespace ui::detail {

struct FontData;

// A text laid out for a box, on the calling thread's own Pango context and layout: measuring and drawing both
// come through here, so they agree by construction. Valid until the thread lays out the next text.
struct TextLayout {
    PangoLayout* layout = nullptr;
    int lines = 0;       // the lines shown
    int widthUnits = 0;  // the widest shown line, Pango units
    int lineHeightUnits = 0;
    bool clipWidth = false;  // an unwrapped line may run past the box

    // Rounded up to whole points as the platform measures: the size of the text block.
    Size roundedSize(float maxWidth) const;
};

// The text as it is laid out: itself up to Font::maxTextLength bytes; a longer one cut to that length where
// `mode` would cut it, with an ellipsis, into `storage`. A shown text is shown whole.
std::string_view shownText(std::string_view text, LineBreakMode mode, std::string& storage);

// The shown text laid out. A width or height of a million points or more (2^31, FLT_MAX, infinity) is unbounded.
TextLayout layoutText(const FontData& font, std::string_view text, Size box, LineBreakMode mode, int numberOfLines);

}  // namespace ui::detail
