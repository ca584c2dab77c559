// Text measuring as the tile height rule uses it: one title per item in "HelveticaNeue" 10, word wrap,
// 140 points wide, unbounded height. Font::measure against the peer: a Pango context and layout made afresh
// for every measurement from one font map with the program's fonts, with the same font options.
//   Distinct: every title new (a first layout of many items); Font::measure's cache never hits.
//   Repeated: one page of 35 titles measured again and again (a reload or rotation lays every tile out again).

#include "platform/ui/Font.h"
#include "platform/ui/FontConfiguration.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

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

const std::vector<std::string>& distinctTitles() {
    static const auto t = makeTitles(8192);  // far more than Font::measure keeps
    return t;
}

const std::vector<std::string>& pageTitles() {
    static const auto t = makeTitles(35);
    return t;
}

void measureOurs(benchmark::State& state, const std::vector<std::string>& titles) {
    ui::Font font = ui::Font::named("HelveticaNeue", 10);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            font.measure(titles[i++ % titles.size()], {140, ui::Font::unbounded}, ui::LineBreakMode::WordWrap));
}

void measureFresh(benchmark::State& state, const std::vector<std::string>& titles) {
    // One map for the process, as Pango's default one would be, so that its font caches stay warm as ours do.
    static PangoFontMap* const map = ui::FontConfiguration::createFontMap();
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, "HelveticaNeue");
    pango_font_description_set_absolute_size(desc, 10 * PANGO_SCALE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& title = titles[i++ % titles.size()];
        PangoContext* context = pango_font_map_create_context(map);
        pango_cairo_context_set_font_options(context, options);
        pango_context_set_round_glyph_positions(context, FALSE);
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, desc);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_width(layout, 140 * PANGO_SCALE);
        pango_layout_set_text(layout, title.data(), static_cast<int>(title.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        benchmark::DoNotOptimize(std::ceil(logical.height / double(PANGO_SCALE)));
        g_object_unref(layout);
        g_object_unref(context);
    }
    cairo_font_options_destroy(options);
    pango_font_description_free(desc);
}

void BM_Measure_Distinct(benchmark::State& s) { measureOurs(s, distinctTitles()); }
void BM_FreshLayout_Distinct(benchmark::State& s) { measureFresh(s, distinctTitles()); }
void BM_Measure_Repeated(benchmark::State& s) { measureOurs(s, pageTitles()); }
void BM_FreshLayout_Repeated(benchmark::State& s) { measureFresh(s, pageTitles()); }

}  // namespace

BENCHMARK(BM_Measure_Distinct);
BENCHMARK(BM_FreshLayout_Distinct);
BENCHMARK(BM_Measure_Repeated);
BENCHMARK(BM_FreshLayout_Repeated);

// After the usual table: microseconds per measurement and the ratio to the peer, both from this run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter {
        std::map<std::string, double> ns;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs)
                if (r.run_type == Run::RT_Iteration) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* kind : {"Distinct", "Repeated"}) {
        double ours = reporter.ns[std::string("BM_Measure_") + kind];
        double peer = reporter.ns[std::string("BM_FreshLayout_") + kind];
        if (ours > 0 && peer > 0)
            std::printf("text_measure %s: Font::measure %.2f us, fresh layout %.2f us, %.2fx as fast\n", kind,
                        ours / 1000, peer / 1000, peer / ours);
    }
    benchmark::Shutdown();
    return 0;
}
