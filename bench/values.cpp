// Decoding costs against the bare libraries underneath, measured in the same run:
// Json::decode against nlohmann::json::parse, PropertyList::decode against libplist alone.
#include "bench/support/Compare.h"
#include "bench/support/Timing.h"

#include "platform/core/Json.h"
#include "platform/core/PropertyList.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

using core::Array;
using core::Dictionary;
using core::Value;

namespace {

constexpr int kRounds = 7;
constexpr double kLimit = 2;

// Every field follows from i, so each run decodes the same data: i = 7 gives VID "100007",
// viewnumber 1259, duration "3:17" and rating 4.0. Adding 10 to the remainder keeps the seconds at
// two digits, 10 to 59.
Value videoItem(int i) {
    return Dictionary{{"VID", std::to_string(100000 + i)},
                      {"img", "http://127.0.0.1:8081/thumbs/" + std::to_string(i) + ".jpg"},
                      {"title", "A video with a caption long enough to wrap onto a second line " + std::to_string(i)},
                      {"viewnumber", 1000 + i * 37},
                      {"duration", "3:" + std::to_string(10 + i % 50)},
                      {"rating", 3.5 + (i % 3) * 0.5}};
}

// A round decodes `repeat` times; its figure is the time of one decoding.
bench::Side decoding(std::string label, long repeat, std::function<void()> decode) {
    // The closure owns repeat and decode, since the parameters are gone once this returns;
    // whatever decode itself captured by reference must still be alive when the side runs.
    return {std::move(label), [repeat, decode = std::move(decode)] {
                return bench::secondsEach(repeat, [&](long) { decode(); });
            }};
}

}  // namespace

int main() {
    Array content;
    for (int i = 0; i < 35; ++i) content.push_back(videoItem(i));
    std::string page = core::Json::encode(Value(Dictionary{{"data", Dictionary{{"content", content}, {"total", 700}}}}));
    // Adding up the decoded sizes gives the decoding a visible result, so that it can't be
    // optimised away.
    std::size_t sink = 0;
    bench::compare("values.json_feed_page", kLimit, kRounds,
                   decoding("Json::decode", 200, [&] { sink += core::Json::decode(page)->size(); }),
                   decoding("nlohmann", 200, [&] { sink += nlohmann::json::parse(page).size(); }));

    Dictionary favorites;
    for (int i = 0; i < 1000; ++i) favorites.set(std::to_string(100000 + i), videoItem(i));
    Value stored = Dictionary{{"favorites", favorites}, {"accepted_permissions", true}};
    for (auto [name, format] : {std::pair{"values.user_defaults_xml", core::PropertyList::Format::Xml},
                                std::pair{"values.user_defaults_binary", core::PropertyList::Format::Binary}}) {
        // Encoded outside the timed part; both lambdas read these same bytes by reference.
        std::string bytes = *core::PropertyList::encode(stored, format);
        bench::compare(name, kLimit, kRounds,
                       decoding("PropertyList::decode", 10, [&] { sink += core::PropertyList::decode(bytes)->size(); }),
                       decoding("libplist", 10, [&] {
                           plist_t root = nullptr;
                           plist_from_memory(bytes.data(), std::uint32_t(bytes.size()), &root);
                           sink += plist_dict_get_size(root);
                           // Freeing the tree counts in the time, as it does for
                           // PropertyList::decode, whose temporary result is destroyed within each
                           // pass.
                           plist_free(root);
                       }));
    }
    // The feed page's root adds 1 a pass and the stored defaults' root 2, so a sum of zero means
    // that no decoding gave any content.
    return sink == 0 ? 1 : bench::exitStatus();
}
