// A memory-cache hit against a bare hash-map lookup of the same addresses, in the same run: the cache alone
// (its lock and recency bookkeeping on top of the lookup), and a whole ImageLoader::setImage that the cache
// answers, against the same lookup followed by ImageView::setImage.
#include "bench/support/Compare.h"
#include "bench/support/Timing.h"

#include "platform/core/RunLoop.h"
#include "platform/kit/ImageCache.h"
#include "platform/kit/ImageLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t kAddresses = 300;  // thumbnails of 160 x 140 that fit the default cache
constexpr long kLookups = 200'000;       // in a round
constexpr int kRounds = 11;
constexpr double kLimit = 2;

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
    const std::string& at(long i) const { return addresses[std::size_t(i) * 7919 % kAddresses]; }
    const std::shared_ptr<const ui::Image>& lookUp(long i) const { return map.find(std::string_view(at(i)))->second; }
};

}  // namespace

int main() {
    Thumbnails t;
    bench::compare("image_loader.cache_hit", kLimit, kRounds,
                   {"ImageCache::imageForKey", [&] {
                        return bench::secondsEach(kLookups, [&](long i) {
                            benchmark::DoNotOptimize(t.loader.cache().imageForKey(t.at(i)));
                        });
                    }},
                   {"unordered_map lookup", [&] {
                        return bench::secondsEach(kLookups, [&](long i) {
                            std::shared_ptr<const ui::Image> image = t.lookUp(i);
                            benchmark::DoNotOptimize(image);
                        });
                    }});

    auto view = ui::ImageView::create();
    bench::compare("image_loader.set_image_from_cache", kLimit, kRounds,
                   {"ImageLoader::setImage",
                    [&] { return bench::secondsEach(kLookups, [&](long i) { t.loader.setImage(view, t.at(i)); }); }},
                   {"lookup and ImageView::setImage",
                    [&] { return bench::secondsEach(kLookups, [&](long i) { view->setImage(t.lookUp(i)); }); }});

    // Either would make the figures those of something else.
    if (t.loader.cache().count() != kAddresses || t.loader.loadsInFlight() != 0) {
        std::fprintf(stderr, "image_loader: a lookup missed the cache; the figures above do not hold\n");
        return 1;
    }
    return bench::exitStatus();
}
