#include "platform/ui/detail/TextLayout.h"

#include "platform/ui/Font.h"
#include "platform/ui/TextContext.h"
#include "platform/ui/detail/FontData.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace ui::detail {

namespace {

// Each thread lays out through one layout of its own, on its own text context.
struct ThreadEngine {
    PangoLayout* layout = nullptr;

    ThreadEngine() {
        layout = pango_layout_new(TextContext::forThisThread());
        // Tab stops every 28 points as the phone sets them, not Pango's eight spaces.
        PangoTabArray* tabs = pango_tab_array_new_with_positions(1, TRUE, PANGO_TAB_LEFT, kTabInterval);
        pango_layout_set_tabs(layout, tabs);
        pango_tab_array_free(tabs);
    }
    static constexpr int kTabInterval = 28;
    ~ThreadEngine() { g_object_unref(layout); }
};

ThreadEngine& engine() {
    thread_local ThreadEngine e;
    return e;
}

constexpr float unboundedFrom = 1e6f;

bool bounded(float v) { return std::isfinite(v) && v < unboundedFrom; }

int toUnits(float points) { return static_cast<int>(std::floor(static_cast<double>(points) * PANGO_SCALE)); }

int ceilPoints(int units) { return (std::max(units, 0) + PANGO_SCALE - 1) / PANGO_SCALE; }

bool truncates(LineBreakMode m) {
    return m == LineBreakMode::HeadTruncation || m == LineBreakMode::TailTruncation ||
           m == LineBreakMode::MiddleTruncation;
}

PangoEllipsizeMode ellipsis(LineBreakMode m) {
    switch (m) {
    case LineBreakMode::HeadTruncation: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::MiddleTruncation: return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::TailTruncation: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
    }
}

// Pango ellipsizes only inside a paragraph: when the last line shown ends its paragraph and more paragraphs
// follow, nothing would say that text is missing. Those lines join into one paragraph, which the last line
// then truncates, as the platform shows it.
void endWithEllipsis(PangoLayout* layout, std::string_view text) {
    if (pango_layout_is_ellipsized(layout)) return;
    int count = pango_layout_get_line_count(layout);
    PangoLayoutLine* last = pango_layout_get_line_readonly(layout, count - 1);
    std::size_t start = static_cast<std::size_t>(last->start_index);
    std::size_t end = start + static_cast<std::size_t>(last->length);
    if (end >= text.size() || text.find_first_not_of(" \t\r\n", end) == std::string_view::npos) return;
    std::string joined(text);
    for (std::size_t i = start; i < joined.size(); ++i)
        if (joined[i] == '\n' || joined[i] == '\r') joined[i] = ' ';
    pango_layout_set_text(layout, joined.data(), static_cast<int>(joined.size()));
}

}  // namespace

Size TextLayout::roundedSize(float maxWidth) const {
    if (lines == 0) return {0, 0};
    float width = static_cast<float>(ceilPoints(widthUnits));
    // Never wider than the box: the label that gets this width must wrap the text the same way.
    if (bounded(maxWidth)) width = std::min(width, std::max(maxWidth, 0.0f));
    return {width, static_cast<float>(ceilPoints(lines * lineHeightUnits))};
}

TextLayout layoutText(const FontData& font, std::string_view text, Size box, LineBreakMode mode, int numberOfLines) {
    const FontData::Metrics& metrics = font.metrics();
    TextLayout result;
    result.layout = engine().layout;
    result.lineHeightUnits = metrics.lineHeightUnits;
    if (text.empty()) return result;

    PangoLayout* layout = result.layout;
    // The lines that fit: the label's limit and whole lines of the box's height, but always one.
    int maxLines = numberOfLines > 0 ? numberOfLines : INT_MAX;
    if (bounded(box.height) && metrics.lineHeight > 0) {
        int fit = static_cast<int>(std::floor(box.height / metrics.lineHeight + 1e-4f));
        maxLines = std::min(maxLines, std::max(fit, 1));
    }
    bool widthBounded = bounded(box.width);
    bool single = maxLines == 1 && (mode == LineBreakMode::Clip || truncates(mode));

    pango_layout_set_font_description(layout, font.description);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_wrap(layout, mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, widthBounded && !(single && mode == LineBreakMode::Clip)
                                       ? std::max(toUnits(box.width), 0)
                                       : -1);
    if (truncates(mode) && maxLines != INT_MAX && widthBounded) {
        pango_layout_set_ellipsize(layout, ellipsis(mode));
        // A height in units (not a negative line count, which Pango counts per paragraph) limits all lines;
        // half a line of slack so that rounding never drops the last one.
        pango_layout_set_height(layout, static_cast<int>((maxLines + 0.5) * metrics.lineHeightUnits));
    } else {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        pango_layout_set_height(layout, -1);
    }
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    if (pango_layout_get_ellipsize(layout) != PANGO_ELLIPSIZE_NONE) endWithEllipsis(layout, text);

    result.lines = std::min(pango_layout_get_line_count(layout), maxLines);
    result.clipWidth = single && mode == LineBreakMode::Clip;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    for (int i = 0; i < result.lines; ++i) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        result.widthUnits = std::max(result.widthUnits, logical.width);
        if (!pango_layout_iter_next_line(it)) break;
    }
    pango_layout_iter_free(it);
    return result;
}

}  // namespace ui::detail
