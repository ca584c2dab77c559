// A memory-cache hit against a bare hash-map lookup of the same addresses, measured in the same run: the
// cache alone (its lock and recency bookkeeping), and a whole ImageLoader::setImage that the cache answers
// (against the same lookup followed by ImageView::setImage).
#include "platform/core/RunLoop.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kRounds = 7;
constexpr int kAddresses = 300;  // thumbnails of 160 x 140 that fit the default cache
constexpr int kLookups = 200000;

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using PeerMap = std::unordered_map<std::string, std::shared_ptr<const ui::Image>, Hash, std::equal_to<>>;

// Best of kRounds, each running `fn` `repeat` times.
double best(int repeat, const std::function<void(int)>& fn) {
    double result = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeat; ++i) fn(i);
        result = std::min(result, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return result;
}

void report(const char* what, double ours, const char* peerName, double peer) {
    std::printf("%-44s ours %8.2f ms   %s %8.2f ms   ratio %.2f\n", what, ours * 1e3, peerName, peer * 1e3,
                ours / peer);
}

}  // namespace

int main() {
    core::RunLoop::main();
    std::vector<std::string> addresses;
    const std::vector<std::uint32_t> pixels(160 * 140, 0xff336699u);
    const auto image = ui::Image::fromPixels(pixels.data(), 160, 140, 160 * 4);
    net::ImageLoader loader;
    PeerMap peer;
    for (int i = 0; i < kAddresses; ++i) {
        addresses.push_back("http://127.0.0.1:8081/thumbs/" + std::to_string(100000 + i) + ".jpg");
        loader.cache().storeImage(addresses.back(), image);
        peer.emplace(addresses.back(), image);
    }
    if (loader.cache().count() != kAddresses) {
        std::fprintf(stderr, "the thumbnails do not fit the cache: a hit would be a download\n");
        return 1;
    }
    std::size_t sink = 0;
    auto at = [&](int i) -> const std::string& { return addresses[static_cast<std::size_t>(i * 7919) % kAddresses]; };

    report("cache hit x 200000", best(kLookups, [&](int i) { sink += loader.cache().imageForKey(at(i)) != nullptr; }),
           "unordered_map", best(kLookups, [&](int i) {
               auto found = peer.find(std::string_view(at(i)));
               std::shared_ptr<const ui::Image> copy = found->second;
               sink += copy != nullptr;
           }));

    auto view = ui::ImageView::create();
    report("setImage from the cache x 200000", best(kLookups, [&](int i) { loader.setImage(view, at(i)); }),
           "map + setImage", best(kLookups, [&](int i) { view->setImage(peer.find(std::string_view(at(i)))->second); }));
    return sink == 0;
}
