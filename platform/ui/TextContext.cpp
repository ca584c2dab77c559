/*
 * Creates a Pango context on a thread's first request and returns the same one on its later calls.
 * The thread's holder owns it, so callers must neither unref it nor keep it past the end of the
 * thread.
 */
#include "platform/ui/TextContext.h"

#include "platform/ui/FontConfiguration.h"

#include <pango/pangocairo.h>

namespace ui {

namespace {

struct ThreadContext {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;

    ThreadContext() {
        fontMap = FontConfiguration::createFontMap();
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        // Pango keeps its own copy of the options, so these can be destroyed here.
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 72);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~ThreadContext() {
        g_object_unref(context);
        g_object_unref(fontMap);
    }
};

}  // namespace

PangoContext* TextContext::forThisThread() {
    thread_local ThreadContext holder;
    return holder.context;
}

}  // namespace ui
