// The grid against itself at two feed sizes, in one run: what a scroll step, an appended page and a full
// layout cost at a small and a large feed, and how many tiles live while scrolling.
//   Scroll:  one visibility pass per 7-point step through the same stretch of content (items 100 to 900),
//            in a feed of 1,000 and of 100,000 items. Tiles are plain (no drawing, no text) so that the
//            figure is the grid's own.
//   Append:  a 35-item page appended item by item at the end of a feed of 100 and of 100,000 items, the
//            grid scrolled to the end, each height from the video tile's rule.
//   Layout:  reloadData of 1,000 and of 100,000 items, every title new (nothing in the measure cache), the
//            heights from the video tile's rule; per-item time and the share spent in the rule.
//   Memory:  the most tiles alive at once while scrolling the 100,000-item feed from top to bottom with a
//            reload and a rotation on the way, against the most in view plus the one pooled.

#include "catalogue/JXBroView.h"
#include "catalogue/JXCollectionView.h"
#include "catalogue/JXCollectionViewCell.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class CountedCell : public JXCollectionViewCell {
public:
    using JXCollectionViewCell::JXCollectionViewCell;
    static std::shared_ptr<CountedCell> create() {
        auto cell = make<CountedCell>({});
        peak = std::max(peak, ++alive);
        return cell;
    }
    ~CountedCell() override { --alive; }
    static inline long alive = 0, peak = 0;
};

core::Value makeItem(long i, long generation) {
    static const char* const words[] = {"Sunset", "over", "the", "harbour", "how", "to", "fold", "a", "paper",
                                        "crane", "in", "under", "two", "minutes", "live:", "complete", "final",
                                        "regional", "championship,", "with", "commentary", "and", "interviews"};
    std::string title = std::to_string(generation) + "." + std::to_string(i);
    unsigned seed = unsigned(i * 2654435761u + generation);
    for (long w = 0, n = 2 + i % 14; w < n; ++w) {
        seed = seed * 1103515245u + 12345u;
        title += ' ';
        title += words[(seed >> 16) % std::size(words)];
    }
    return core::Dictionary{{"VID", std::to_string(1000 + i)},
                            {"title", std::move(title)},
                            {"img", "http://127.0.0.1:8080/thumbs/" + std::to_string(i) + ".jpg"},
                            {"viewnumber", i * 37},
                            {"duration", "12:34"}};
}

// A feed screen's data source with plain counted tiles and heights from the tile's rule. A feed filled
// with quick heights gets heights of the same spread without measuring, for its first items, so that a
// large feed is quick to set up where measuring is not what is timed.
class Feed : public JXCollectionViewDataSource {
public:
    enum class Heights { Measured, Quick };
    std::vector<core::Value> items;
    long quickHeights = 0;  // items below this index
    JXCollectionView* grid = nullptr;
    double measuring = 0;  // seconds spent in the height rule

    void fill(long count, Heights kind, long generation = 0) {
        items.clear();
        for (long i = 0; i < count; ++i) items.push_back(makeItem(i, generation));
        quickHeights = kind == Heights::Quick ? count : 0;
    }
    long numberOfViewsInCollectionView(JXCollectionView&) override { return long(items.size()); }
    std::shared_ptr<JXCollectionViewCell> viewAtIndex(JXCollectionView& g, long index) override {
        auto cell = g.dequeueReusableViewWithIdentifier("MyCell");
        if (!cell) {
            cell = CountedCell::create();
            cell->setReuseIdentifier("MyCell");
        }
        cell->fillViewWithObject(items[std::size_t(index)]);
        return cell;
    }
    float heightForViewAtIndex(long index) override {
        if (index < quickHeights) return 164.0f + 12.0f * float(index % 4);
        auto start = std::chrono::steady_clock::now();
        float h = JXBroView::heightForViewWithObject(items[std::size_t(index)], grid->colWidth());
        measuring += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return h;
    }
};

// Writes more than the last-level cache holds, so that what follows starts cold whatever came before.
void evictCaches() {
    static std::vector<char> buffer(64u << 20);
    static char round = 0;
    ++round;
    for (std::size_t i = 0; i < buffer.size(); i += 64) buffer[i] = round;
    benchmark::ClobberMemory();
}

struct Setup {
    std::shared_ptr<Feed> feed = std::make_shared<Feed>();
    std::shared_ptr<JXCollectionView> grid = std::make_shared<JXCollectionView>(ui::Rect(0, 0, 320, 480));

    explicit Setup(long count, Feed::Heights kind = Feed::Heights::Quick) {
        core::RunLoop::main().useManualClock();
        core::Device::current().reset();
        grid->setNumColsPortrait(2);
        grid->setNumColsLandscape(4);
        grid->setAnimateFirstCellAppearance(false);
        grid->setCollectionViewDataSource(feed);
        feed->grid = grid.get();
        feed->fill(count, kind);
        grid->reloadData();
    }
    void scrollTo(float y) {
        grid->setContentOffset({0, y});
        grid->layoutIfNeeded();
    }
    void scrollToEnd() { scrollTo(std::max(0.0f, grid->contentSize().height - 480)); }
};

void BM_Scroll(benchmark::State& state) {
    Setup s(state.range(0));
    float from = s.grid->rectForIndex(100).y(), to = s.grid->rectForIndex(900).y();
    float y = from;
    s.scrollTo(y);
    for (auto _ : state) {
        y += 7;
        if (y > to) y = from;
        s.scrollTo(y);
    }
}

void BM_Append(benchmark::State& state) {
    long count = state.range(0);
    Setup s(count);
    std::vector<core::Value> page;
    for (long i = 0; i < 35; ++i) page.push_back(makeItem(count + i, 1));
    for (auto _ : state) {
        state.PauseTiming();
        s.feed->items.resize(std::size_t(count));
        s.grid->reloadData();
        s.scrollToEnd();
        evictCaches();  // as cold after the large reset as after the small one
        state.ResumeTiming();
        for (auto& item : page) {
            s.feed->items.push_back(item);
            s.grid->appendView();
        }
    }
}

void BM_Layout(benchmark::State& state) {
    long count = state.range(0);
    Setup s(1);
    long generation = 1;
    double measuring = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.feed->fill(count, Feed::Heights::Measured, ++generation);
        s.feed->measuring = 0;
        state.ResumeTiming();
        s.grid->reloadData();
        measuring += s.feed->measuring;
    }
    state.counters["measuring_s"] = benchmark::Counter(measuring, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * count);
}

// Scrolls the large feed top to bottom in 37-point steps, reloading and rotating on the way.
void memoryRun(long& peakAlive, long& peakAllowed, long& violations) {
    Setup s(100000);
    CountedCell::peak = CountedCell::alive;
    peakAllowed = violations = 0;
    auto check = [&] {
        long allowed = long(s.grid->visibleViews().size()) + 1;  // in view, plus one pooled "MyCell"
        peakAllowed = std::max(peakAllowed, allowed);
        if (CountedCell::alive > allowed) ++violations;
    };
    float end = s.grid->contentSize().height - 480;
    int step = 0;
    for (float y = 0; y < end; y += 37, ++step) {
        s.scrollTo(y);
        check();
        if (step == 5000) s.grid->reloadData(), check();
        if (step == 10000) {
            core::Device::current().setStatusBarOrientation(core::Device::Orientation::LandscapeLeft);
            s.grid->setNeedsLayout();
            s.grid->layoutIfNeeded();
            check();
            end = s.grid->contentSize().height - 480;
        }
    }
    peakAlive = CountedCell::peak;
    core::Device::current().reset();
}

}  // namespace

BENCHMARK(BM_Scroll)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Append)->Arg(100)->Arg(100000)->Iterations(300);
BENCHMARK(BM_Layout)->Arg(1000)->Iterations(30);
BENCHMARK(BM_Layout)->Arg(100000)->Iterations(2);

// After the usual table: the ratios between the two sizes of each benchmark, from this run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter {
        std::map<std::string, double> ns, measuring;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs) {
                if (r.run_type != Run::RT_Iteration) continue;
                std::string name = r.benchmark_name().substr(0, r.benchmark_name().find("/iterations"));
                ns[name] = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                           benchmark::GetTimeUnitMultiplier(r.time_unit);
                if (auto it = r.counters.find("measuring_s"); it != r.counters.end()) measuring[name] = it->second;
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto ratio = [&](const char* what, const std::string& small, const std::string& large, double perSmall,
                     double perLarge, double limit) {
        double a = reporter.ns[small], b = reporter.ns[large];
        if (a <= 0 || b <= 0) return;
        double r = (b / perLarge) / (a / perSmall);
        std::printf("grid %s: %.3f us vs %.3f us per unit, %.2fx (target within %.1fx: %s)\n", what,
                    a / perSmall / 1000, b / perLarge / 1000, r, limit, r <= limit ? "met" : "MISSED");
    };
    ratio("scroll pass 100,000 vs 1,000 items", "BM_Scroll/1000", "BM_Scroll/100000", 1, 1, 1.2);
    ratio("35-item append at 100,000 vs 100 items", "BM_Append/100", "BM_Append/100000", 1, 1, 1.2);
    ratio("full layout per item 100,000 vs 1,000", "BM_Layout/1000", "BM_Layout/100000", 1000, 100000, 1.5);
    for (long items : {1000L, 100000L}) {
        std::string name = "BM_Layout/" + std::to_string(items);
        double total = reporter.ns[name] / 1e9, measuring = reporter.measuring[name];
        if (total > 0)
            std::printf("grid full layout of %ld items: %.1f us per item, text measuring %.1f%% of it\n", items,
                        total / double(items) * 1e6, 100 * measuring / total);
    }

    long peakAlive = 0, peakAllowed = 0, violations = 0;
    memoryRun(peakAlive, peakAllowed, violations);
    std::printf("grid tiles alive: at most %ld, in view plus one pooled at most %ld, steps over it %ld (%s)\n",
                peakAlive, peakAllowed, violations, violations == 0 && peakAlive <= peakAllowed ? "met" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
