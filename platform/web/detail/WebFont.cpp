/*
 * Builds a font from CSS values and shapes or measures text with it through Pango. Creation fills
 * in the description, reads the metrics from it and then shapes an "x" with the unfinished font to
 * learn its x-height. All fonts share one layout per thread, so measuring also ends the life of a
 * line that shape() returned earlier on that thread.
 */
#include "platform/web/detail/WebFont.h"

#include "platform/ui/TextContext.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

namespace web::detail {

namespace {

// Each thread lays out through its own layout on its own Pango context (see ui::TextContext).
PangoLayout* threadLayout() {
    struct Holder {
        PangoLayout* layout = pango_layout_new(ui::TextContext::forThisThread());
        ~Holder() { g_object_unref(layout); }
    };
    // Made on a thread's first use and released when that thread ends.
    thread_local Holder holder;
    return holder.layout;
}

// "\"Helvetica Neue\", Arial , sans-serif" -> "Helvetica Neue,Arial,sans-serif", as Pango takes a list.
std::string familyList(std::string_view families) {
    std::string list;
    std::size_t start = 0;
    // With "Arial," the second round starts at 6, the size, finds an empty name and skips it;
    // start then becomes 7 and the loop ends.
    while (start <= families.size()) {
        std::size_t comma = families.find(',', start);
        if (comma == std::string_view::npos) comma = families.size();
        std::string_view name = families.substr(start, comma - start);
        while (!name.empty() && (name.front() == ' ' || name.front() == '"' || name.front() == '\'')) name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '"' || name.back() == '\'')) name.remove_suffix(1);
        if (!name.empty()) {
            if (!list.empty()) list += ',';
            list += name;
        }
        start = comma + 1;
    }
    return list.empty() ? std::string("serif") : list;
}

// Pango counts 1024 units to the pixel: 1536 units are 1.5.
double pixels(int units) { return static_cast<double>(units) / PANGO_SCALE; }

}  // namespace

std::shared_ptr<const WebFont> WebFont::create(std::string_view families, int sizePx, int weight, bool italic,
                                               unsigned decoration) {
    // Ids start at 1, so the 0 a thread begins with in shape() matches no font. Unlike an address,
    // an id is not reused after its font is freed.
    static std::atomic<std::uint64_t> lastId = 0;
    std::shared_ptr<WebFont> font(new WebFont);
    font->id_ = ++lastId;
    font->sizePx_ = std::clamp(sizePx, 1, 1000);  // a page may ask for any size
    font->decoration_ = decoration;
    font->description_ = pango_font_description_new();
    pango_font_description_set_family(font->description_, familyList(families).c_str());
    // At the thread contexts' 72 dpi a point is a pixel.
    pango_font_description_set_absolute_size(font->description_, font->sizePx_ * PANGO_SCALE);
    pango_font_description_set_weight(font->description_, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
    pango_font_description_set_style(font->description_, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    PangoFontMetrics* metrics = pango_context_get_metrics(ui::TextContext::forThisThread(), font->description_, nullptr);
    font->ascent_ = static_cast<int>(std::ceil(pixels(pango_font_metrics_get_ascent(metrics))));
    font->descent_ = static_cast<int>(std::ceil(pixels(pango_font_metrics_get_descent(metrics))));
    // Pango counts upwards from the baseline, so the sign is turned. At least one pixel is kept:
    // -1536 units give 1.5, -512 give 1.
    font->underlinePosition_ = std::max(1.0, -pixels(pango_font_metrics_get_underline_position(metrics)));
    font->lineThickness_ = std::max(1.0, pixels(pango_font_metrics_get_underline_thickness(metrics)));
    font->strikethroughPosition_ = pixels(pango_font_metrics_get_strikethrough_position(metrics));
    pango_font_metrics_unref(metrics);

    PangoRectangle ink;
    pango_layout_line_get_pixel_extents(font->shape("x"), &ink, nullptr);
    // An "x" without ink would leave the height at 0, so half the ascent stands in.
    font->xHeight_ = ink.height > 0 ? ink.height : font->ascent_ / 2;
    return font;
}

WebFont::~WebFont() { pango_font_description_free(description_); }

PangoLayoutLine* WebFont::shape(std::string_view text) const {
    PangoLayout* layout = threadLayout();
    // Setting the same description again would drop the layout's shaping caches for nothing.
    thread_local std::uint64_t lastFont = 0;
    if (lastFont != id_) {
        pango_layout_set_font_description(layout, description_);
        lastFont = id_;
    }
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    // The line belongs to the layout: callers must not release or change it.
    return pango_layout_get_line_readonly(layout, 0);
}

int WebFont::measure(std::string_view text) const {
    if (text.empty()) return 0;
    PangoRectangle logical;
    pango_layout_line_get_extents(shape(text), nullptr, &logical);
    // Only the total is rounded, so pieces need not add up: two of 1.4 pixels measure 1 each, but
    // 2.8 together measures 3.
    return static_cast<int>(std::lround(pixels(logical.width)));
}

}  // namespace web::detail
