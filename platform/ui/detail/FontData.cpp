/*
 * Owns a Pango description from construction to destruction and measures the font on first demand.
 * metrics() loads the font through the calling thread's Pango context; std::call_once makes
 * concurrent first callers wait for one measurement, and later calls return the stored result by
 * reference.
 */
#include "platform/ui/detail/FontData.h"

#include "platform/ui/TextContext.h"

#include <pango/pangocairo.h>

namespace ui::detail {

FontData::FontData(std::string n, float size) : name(std::move(n)), pointSize(size) {
    description = pango_font_description_new();
    pango_font_description_set_family(description, name.c_str());
    // Absolute size: one point is one unit of user space, whatever the resolution.
    pango_font_description_set_absolute_size(description, static_cast<double>(pointSize) * PANGO_SCALE);
}

FontData::~FontData() { pango_font_description_free(description); }

const FontData::Metrics& FontData::metrics() const {
    std::call_once(once_, [this] {
        PangoContext* context = TextContext::forThisThread();
        PangoFont* font = pango_context_load_font(context, description);
        // A font that fails to load leaves the metrics at zero and the family empty, and as the
        // once flag is then spent, it is not tried again.
        if (!font) return;
        PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
        int ascent = pango_font_metrics_get_ascent(m), descent = pango_font_metrics_get_descent(m);
        pango_font_metrics_unref(m);
        metrics_.ascender = static_cast<float>(ascent) / PANGO_SCALE;
        metrics_.descender = static_cast<float>(descent) / PANGO_SCALE;
        // A layout line is as high as the font's ascent and descent, without the line gap.
        metrics_.lineHeightUnits = ascent + descent;
        metrics_.lineHeight = static_cast<float>(ascent + descent) / PANGO_SCALE;
        PangoFontDescription* resolved = pango_font_describe(font);
        if (const char* family = pango_font_description_get_family(resolved)) metrics_.family = family;
        // Read from the font Pango resolved, not from the requested name; semibold and heavier
        // count as bold.
        metrics_.bold = pango_font_description_get_weight(resolved) >= PANGO_WEIGHT_SEMIBOLD;
        pango_font_description_free(resolved);
        g_object_unref(font);
    });
    return metrics_;
}

}  // namespace ui::detail
