// A memory-cache hit against a bare hash-map lookup of the same addresses, in the same run: the cache alone
// (its lock and recency bookkeeping on top of the lookup), and a whole ImageLoader::setImage that the cache
// answers, against the same lookup followed by ImageView::setImage.
#include "platform/core/RunLoop.h"
#include "platform/kit/ImageCache.h"
#include "platform/kit/ImageLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t kAddresses = 300;  // thumbnails of 160 x 140 that fit the default cache

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// The same thumbnails in the loader's cache and in a plain map.
struct Thumbnails {
    std::vector<std::string> addresses;
    kit::ImageLoader loader;
    std::unordered_map<std::string, std::shared_ptr<const ui::Image>, Hash, std::equal_to<>> map;

    Thumbnails() {
        core::RunLoop::main();
        const std::vector<std::uint32_t> pixels(160 * 140, 0xff336699u);
        const auto image = ui::Image::fromPixels(pixels.data(), 160, 140, 160 * 4);
        for (std::size_t i = 0; i < kAddresses; ++i) {
            addresses.push_back("http://127.0.0.1:8081/thumbs/" + std::to_string(100000 + i) + ".jpg");
            loader.cache().storeImage(addresses.back(), image);
            map.emplace(addresses.back(), image);
        }
    }
    // Addresses in a scattered order, as a scrolling grid asks for them.
    const std::string& at(std::size_t i) const { return addresses[i * 7919 % kAddresses]; }
};

Thumbnails& thumbnails() {
    static Thumbnails made;
    return made;
}

void BM_CacheHit(benchmark::State& state) {
    Thumbnails& t = thumbnails();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(t.loader.cache().imageForKey(t.at(i++)));
    if (t.loader.cache().count() != kAddresses) state.SkipWithError("evicted: a lookup would have missed");
}

void BM_MapLookup(benchmark::State& state) {
    Thumbnails& t = thumbnails();
    std::size_t i = 0;
    for (auto _ : state) {
        std::shared_ptr<const ui::Image> image = t.map.find(std::string_view(t.at(i++)))->second;
        benchmark::DoNotOptimize(image);
    }
}

void BM_SetImageFromCache(benchmark::State& state) {
    Thumbnails& t = thumbnails();
    auto view = ui::ImageView::create();
    std::size_t i = 0;
    for (auto _ : state) t.loader.setImage(view, t.at(i++));
    if (t.loader.loadsInFlight() != 0) state.SkipWithError("a miss started a download");
}

void BM_MapLookupAndSetImage(benchmark::State& state) {
    Thumbnails& t = thumbnails();
    auto view = ui::ImageView::create();
    std::size_t i = 0;
    for (auto _ : state) view->setImage(t.map.find(std::string_view(t.at(i++)))->second);
}

}  // namespace

BENCHMARK(BM_CacheHit);
BENCHMARK(BM_MapLookup);
BENCHMARK(BM_SetImageFromCache);
BENCHMARK(BM_MapLookupAndSetImage);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Keeps each benchmark's time per iteration, to print the pairs' ratios after the table.
    class Collector : public benchmark::ConsoleReporter {
    public:
        std::map<std::string, double> nanoseconds;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& run : runs) nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    } collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const std::pair<const char*, const char*> pairs[] = {{"BM_CacheHit", "BM_MapLookup"},
                                                         {"BM_SetImageFromCache", "BM_MapLookupAndSetImage"}};
    for (const auto& [ours, peer] : pairs)
        if (collector.nanoseconds[ours] > 0 && collector.nanoseconds[peer] > 0)
            std::printf("image_loader %s %.1f ns, %s %.1f ns: ratio %.2f\n", ours, collector.nanoseconds[ours],
                        peer, collector.nanoseconds[peer], collector.nanoseconds[ours] / collector.nanoseconds[peer]);
    benchmark::Shutdown();
    return 0;
}
