// The grid against itself at two feed sizes, in one run, the two taking turns: what a scroll step, an
// appended page and a full layout cost at a large feed against a small one, and how many tiles live while
// scrolling.
//   Scroll:  one visibility pass per 7-point step through the same stretch of content (items 100 to 900),
//            in a feed of 1,000 and of 100,000 items. Tiles are plain (no drawing, no text) so that the
//            figure is the grid's own.
//   Append:  a 35-item page of new titles appended item by item at the end of a feed of 100 and of 100,000
//            items, the grid scrolled to the end, each height from the video tile's rule.
//   Layout:  reloadData of 1,000 and of 100,000 items, every title new (nothing in the measure cache), the
//            heights from the video tile's rule; per-item time and the share spent in the rule.
//   Memory:  the most tiles alive at once while scrolling the 100,000-item feed from top to bottom with a
//            reload and a rotation on the way, against those in view plus the one pooled at that step.

#include "bench/support/Compare.h"
#include "bench/support/Timing.h"

#include "catalogue/JXBroView.h"
#include "catalogue/JXCollectionView.h"
#include "catalogue/JXCollectionViewCell.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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
        float h = 0;
        measuring += bench::secondsOf(
            [&] { h = JXBroView::heightForViewWithObject(items[std::size_t(index)], grid->colWidth()); });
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

// A visibility pass per 7-point step through items 100 to 900, carrying on where the last round stopped.
class Scrolling {
public:
    explicit Scrolling(long count) : setup_(count) {
        from_ = setup_.grid->rectForIndex(100).y(), to_ = setup_.grid->rectForIndex(900).y();
        y_ = from_;
        setup_.scrollTo(y_);
    }
    double round() {
        return bench::secondsEach(kScrollSteps, [&](long) {
            y_ += 7;
            if (y_ > to_) y_ = from_;
            setup_.scrollTo(y_);
        });
    }

private:
    static constexpr long kScrollSteps = 2000;
    Setup setup_;
    float from_ = 0, to_ = 0, y_ = 0;
};

// A page of 35 new items (new titles, as a next page brings) appended item by item at the end of the feed,
// the grid scrolled to the end. Both sizes get pages of the same shape.
class Appending {
public:
    Appending(long count, long& generation) : count_(count), generation_(generation), setup_(count) {}
    double round() {
        setup_.feed->items.resize(std::size_t(count_));
        setup_.grid->reloadData();
        setup_.scrollToEnd();
        std::vector<core::Value> page;
        ++generation_;
        for (long i = 0; i < 35; ++i) page.push_back(makeItem(i, generation_));
        evictCaches();  // as cold after the large reset as after the small one
        return bench::secondsOf([&] {
            for (auto& item : page) {
                setup_.feed->items.push_back(std::move(item));
                setup_.grid->appendView();
            }
        });
    }

private:
    long count_;
    long& generation_;
    Setup setup_;
};

// reloadData of a feed whose titles are all new, per item; notes the share of the time spent measuring.
class Layout {
public:
    Layout(long count, long& generation) : count_(count), generation_(generation), setup_(1) {}
    double round() {
        setup_.feed->fill(count_, Feed::Heights::Measured, ++generation_);
        setup_.feed->measuring = 0;
        const double seconds = bench::secondsOf([&] { setup_.grid->reloadData(); });
        measuringShare.push_back(setup_.feed->measuring / seconds);
        return seconds / double(count_);
    }
    std::vector<double> measuringShare;

private:
    long count_;
    long& generation_;
    Setup setup_;
};

// Scrolls the large feed top to bottom in 37-point steps, reloading and rotating on the way, and answers the
// most tiles alive against those allowed at any step.
double tilesAliveAgainstAllowed() {
    Setup s(100000);
    CountedCell::peak = CountedCell::alive;
    long peakAllowed = 0;
    double worst = 0;
    auto check = [&] {
        long allowed = long(s.grid->visibleViews().size()) + 1;  // in view, plus one pooled "MyCell"
        peakAllowed = std::max(peakAllowed, allowed);
        worst = std::max(worst, double(CountedCell::alive) / double(allowed));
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
    core::Device::current().reset();
    std::printf("grid.tiles_alive: at most %ld tiles alive, at most %ld in view plus one pooled\n", CountedCell::peak,
                peakAllowed);
    return worst;
}

}  // namespace

int main() {
    {
        Scrolling small(1000), large(100000);
        bench::compare("grid.scroll_100k", 1.2, 11, {"a step at 100,000 items", [&] { return large.round(); }},
                       {"at 1,000", [&] { return small.round(); }});
    }
    {
        long generation = 1;
        Appending small(100, generation), large(100000, generation);
        bench::compare("grid.append_at_100k", 1.2, 151, {"a page at 100,000 items", [&] { return large.round(); }},
                       {"at 100", [&] { return small.round(); }});
    }
    {
        long generation = 1'000'000;  // past the pages' generations: titles never met before
        Layout small(1000, generation), large(100000, generation);
        bench::compare("grid.layout_100k", 1.5, 3, {"per item at 100,000 items", [&] { return large.round(); }},
                       {"at 1,000", [&] { return small.round(); }});
        std::printf("grid.layout_100k: text measuring %.1f%% of it at 100,000 items, %.1f%% at 1,000\n",
                    100 * bench::median(large.measuringShare), 100 * bench::median(small.measuringShare));
    }
    bench::verdict("grid.tiles_alive", tilesAliveAgainstAllowed(), 1);
    return bench::exitStatus();
}
