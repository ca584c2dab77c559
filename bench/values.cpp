// Decoding costs against the bare libraries underneath, measured in the same run:
// Json::decode against nlohmann::json::parse, PropertyList::decode against libplist alone.
#include "platform/core/Json.h"
#include "platform/core/PropertyList.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

using core::Array;
using core::Dictionary;
using core::Value;

namespace {

constexpr int rounds = 7;

Value videoItem(int i) {
    return Dictionary{{"VID", std::to_string(100000 + i)},
                      {"img", "http://127.0.0.1:8081/thumbs/" + std::to_string(i) + ".jpg"},
                      {"title", "A video with a caption long enough to wrap onto a second line " + std::to_string(i)},
                      {"viewnumber", 1000 + i * 37},
                      {"duration", "3:" + std::to_string(10 + i % 50)},
                      {"rating", 3.5 + (i % 3) * 0.5}};
}

// Best of `rounds`, each running `fn` `repeat` times.
double best(int repeat, const std::function<void()>& fn) {
    double result = 1e30;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeat; ++i) fn();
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
    Array content;
    for (int i = 0; i < 35; ++i) content.push_back(videoItem(i));
    std::string page = core::Json::encode(Value(Dictionary{{"data", Dictionary{{"content", content}, {"total", 700}}}}));
    std::size_t sink = 0;
    report("JSON feed page (35 items) x 200",
           best(200, [&] { sink += core::Json::decode(page)->size(); }), "nlohmann",
           best(200, [&] { sink += nlohmann::json::parse(page).size(); }));

    Dictionary favorites;
    for (int i = 0; i < 1000; ++i) favorites.set(std::to_string(100000 + i), videoItem(i));
    Value stored = Dictionary{{"favorites", favorites}, {"accepted_permissions", true}};
    for (auto [name, format] : {std::pair{"XML", core::PropertyList::Format::Xml},
                                std::pair{"binary", core::PropertyList::Format::Binary}}) {
        std::string bytes = *core::PropertyList::encode(stored, format);
        std::string what = std::string("user defaults, 1000 favourites, ") + name + " x 10";
        report(what.c_str(), best(10, [&] { sink += core::PropertyList::decode(bytes)->size(); }), "libplist",
               best(10, [&] {
                   plist_t root = nullptr;
                   plist_from_memory(bytes.data(), std::uint32_t(bytes.size()), &root);
                   sink += plist_dict_get_size(root);
                   plist_free(root);
               }));
    }
    return sink == 0;
}
