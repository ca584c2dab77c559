// Text measuring as the tile height rule uses it: one title per item in "HelveticaNeue" 10, word wrap,
// 140 points wide, unbounded height. Font::measure against the peer: Pango alone laying out the title on one
// context and layout kept for every measurement, as Font::measure keeps its own, with the same font options.
//   new titles:  every title new (a first layout of many items); Font::measure's cache never hits.
//   page again:  one page of 35 titles measured again and again (a reload or rotation lays every tile out
//                again), where Font::measure answers from its cache and Pango lays each out anew.

#include "bench/support/Compare.h"
#include "bench/support/Timing.h"

#include "platform/ui/Font.h"
#include "platform/ui/FontConfiguration.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr long kMeasurements = 1000;  // in a round
constexpr int kRounds = 11;
constexpr double kLimit = 2;

std::vector<std::string> makeTitles(std::size_t count) {
    static const char* const words[] = {"Sunset", "over", "the", "harbour", "how", "to", "fold", "a", "paper",
                                        "crane", "in", "under", "two", "minutes", "live:", "complete", "final",
                                        "regional", "championship,", "with", "commentary", "and", "interviews"};
    std::vector<std::string> titles;
    unsigned seed = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        std::string t = "#" + std::to_string(i);
        int n = 3 + static_cast<int>(i % 12);
        for (int w = 0; w < n; ++w) {
            seed = seed * 1103515245u + 12345u;
            t += ' ';
            t += words[(seed >> 16) % std::size(words)];
        }
        titles.push_back(std::move(t));
    }
    return titles;
}

// Measures titles in turn, carrying on where the last round stopped: with far more titles than Font::measure
// keeps, a title comes back only long after the cache has forgotten it.
class Titles {
public:
    explicit Titles(std::size_t count) : titles_(makeTitles(count)) {}
    template <typename Measure>
    double round(const Measure& measure) {
        return bench::secondsEach(kMeasurements, [&](long) { measure(titles_[next_++ % titles_.size()]); });
    }

private:
    std::vector<std::string> titles_;
    std::size_t next_ = 0;
};

// The peer: a context and layout of its own, set up as Font::measure's thread engine sets up its own.
class PangoAlone {
public:
    PangoAlone() {
        fontMap_ = ui::FontConfiguration::createFontMap();
        context_ = pango_font_map_create_context(fontMap_);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context_, 72);
        pango_context_set_round_glyph_positions(context_, FALSE);
        layout_ = pango_layout_new(context_);
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, "HelveticaNeue");
        pango_font_description_set_absolute_size(description, 10 * PANGO_SCALE);
        pango_layout_set_font_description(layout_, description);
        pango_font_description_free(description);
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_width(layout_, 140 * PANGO_SCALE);
    }
    ~PangoAlone() {
        g_object_unref(layout_);
        g_object_unref(context_);
        g_object_unref(fontMap_);
    }
    PangoAlone(const PangoAlone&) = delete;
    PangoAlone& operator=(const PangoAlone&) = delete;

    double height(const std::string& title) const {
        pango_layout_set_text(layout_, title.data(), static_cast<int>(title.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout_, nullptr, &logical);
        return std::ceil(logical.height / double(PANGO_SCALE));
    }

private:
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
};

void compare(const char* name, std::size_t titleCount) {
    const ui::Font font = ui::Font::named("HelveticaNeue", 10);
    const PangoAlone pango;
    Titles ours(titleCount), peer(titleCount);
    bench::compare(name, kLimit, kRounds,
                   {"Font::measure", [&] {
                        return ours.round([&](const std::string& title) {
                            benchmark::DoNotOptimize(
                                font.measure(title, {140, ui::Font::unbounded}, ui::LineBreakMode::WordWrap));
                        });
                    }},
                   {"Pango alone", [&] {
                        return peer.round(
                            [&](const std::string& title) { benchmark::DoNotOptimize(pango.height(title)); });
                    }});
}

}  // namespace

int main() {
    compare("text_measure.new_titles", 16384);  // far more than Font::measure keeps
    compare("text_measure.page_again", 35);
    return bench::exitStatus();
}
