#include "platform/ui/detail/TextLayout.h"

#include "platform/ui/Font.h"
#include "platform/ui/TextContext.h"
#include "platform/ui/detail/FontData.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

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

constexpr std::string_view ellipsisMark = "\u2026";

// Word wrap looks along the rest of a word for a place to break on every line it fills, so a word that fills
// many lines costs the square of its length. A text with a longer run than this between two places where a line
// may break wraps at any character instead: for the run itself that is the same, and only such texts differ.
constexpr int longestRunForWordWrap = 64;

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

bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The start of the character at `at`, or of the next one.
std::size_t characterStartBefore(std::string_view text, std::size_t at) {
    for (int i = 0; i < 3 && at > 0 && at < text.size() && continuesCharacter(text[at]); ++i) --at;
    return at;
}
std::size_t characterStartAfter(std::string_view text, std::size_t at) {
    for (int i = 0; i < 3 && at < text.size() && continuesCharacter(text[at]); ++i) ++at;
    return at;
}

// Pango takes only valid UTF-8 (it warns of anything else and shows its bytes as boxes): each byte that is no
// part of a character, and each NUL, becomes U+FFFD.
std::string validText(std::string_view text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string copy(valid);
    g_free(valid);
    return copy;
}

bool isAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The quick look that clears most texts: a line may always break before the second letter or digit of "a b"
// (spaces between, ASCII letters or digits on each side), so runs between such places are at most this long.
bool breaksEvery(std::string_view text, std::size_t longest) {
    std::size_t lastBreak = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i - 1] == ' ' && isAsciiLetterOrDigit(text[i])) {
            std::size_t before = i - 1;
            while (before > 0 && text[before] == ' ') --before;
            if (isAsciiLetterOrDigit(text[before])) lastBreak = i;
        }
        if (i - lastBreak > longest) return false;
    }
    return text.size() - lastBreak <= longest;
}

// `text` is valid UTF-8.
bool hasLongUnbrokenRun(std::string_view text) {
    if (breaksEvery(text, longestRunForWordWrap)) return false;
    int count = static_cast<int>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
    std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(count) + 1);
    pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(), attrs.data(),
                        count + 1);
    int run = 0;
    for (int i = 0; i < count; ++i) {
        run = attrs[static_cast<std::size_t>(i)].is_line_break ? 1 : run + 1;
        if (run > longestRunForWordWrap) return true;
    }
    return false;
}

}  // namespace

std::string_view shownText(std::string_view text, LineBreakMode mode, std::string& storage) {
    constexpr std::size_t most = Font::maxTextLength;
    if (text.size() <= most && g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    // Only the ends that may show are made valid, then cut: a whole text of megabytes is never copied.
    std::string head = validText(text.substr(0, characterStartBefore(text, std::min(text.size(), most))));
    if (text.size() <= most && head.size() <= most) {
        storage = std::move(head);
        return storage;
    }
    std::string tail = validText(text.substr(characterStartAfter(text, text.size() - std::min(text.size(), most))));
    const std::size_t keep = most - ellipsisMark.size();
    auto lastBytes = [&](std::size_t count) {
        return std::string_view(tail).substr(characterStartAfter(tail, tail.size() - std::min(count, tail.size())));
    };
    storage.clear();
    if (mode == LineBreakMode::HeadTruncation) {
        storage += ellipsisMark;
        storage += lastBytes(keep);
    } else if (mode == LineBreakMode::MiddleTruncation) {
        std::size_t first = characterStartBefore(head, keep / 2);
        storage += std::string_view(head).substr(0, first);
        storage += ellipsisMark;
        storage += lastBytes(keep - first);
    } else {
        storage += std::string_view(head).substr(0, characterStartBefore(head, keep));
        storage += ellipsisMark;
    }
    return storage;
}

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
    std::string cut;
    text = shownText(text, mode, cut);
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
    bool wraps = widthBounded && !(single && mode == LineBreakMode::Clip);

    pango_layout_set_font_description(layout, font.description);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    bool byCharacter = mode == LineBreakMode::CharacterWrap || (wraps && hasLongUnbrokenRun(text));
    pango_layout_set_wrap(layout, byCharacter ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, wraps ? std::max(toUnits(box.width), 0) : -1);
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
