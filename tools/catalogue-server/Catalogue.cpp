/*
 * Makes the demo catalogue from one random sequence and looks things up in it. The constructor
 * draws the categories first and then the videos from the same generator, so an added, removed or
 * moved draw changes everything made after it for a given seed. Each record keeps plain fields for
 * the server's own use beside a JSON item that is sent to clients; for some positions the two
 * differ on purpose. The lookups return pointers into the vectors, which are filled only during
 * construction.
 */
#include "tools/catalogue-server/Catalogue.h"

#include "tools/catalogue-server/Random.h"
#include "tools/catalogue-server/Text.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace catalogue_server {

namespace {

using nlohmann::json;

// The table order matters: it is the order of the category list, and makeVideos walks the weights
// in it.
struct CategorySeed {
    const char* id;
    const char* title;  // mixed case on purpose: the program sorts them case-insensitively
    const char* cat;
    unsigned weight;    // share of the videos
};

// Uneven weights give categories longer and shorter than one page of 35.
constexpr std::array<CategorySeed, 12> kCategories{{
    {"1", "Animals", "animals", 6},      {"2", "cooking", "cooking", 3},
    {"3", "City Life", "city", 2},        {"4", "documentaries", "docs", 2},
    {"5", "Music", "music", 1},           {"6", "nature", "nature", 1},
    {"7", "Ocean & Coast", "ocean", 1},   {"8", "Science", "science", 1},
    {"9", "sports", "sports", 1},         {"10", "Travel", "travel", 1},
    {"11", "Comedy", "comedy", 1},        {"12", "Éclairs & Desserts", "desserts", 1},
}};
constexpr const char* kUnopenableId = "99";

// A word is picked by a number below the list's size, so adding or removing one changes the titles
// a seed gives.
constexpr std::array kAdjectives{"Quiet",  "Golden", "Hidden",   "Wild",   "Electric", "Frozen", "Ancient",
                                 "Lazy",   "Bright", "Midnight", "Secret", "Tiny",     "Giant",  "Rusty",
                                 "Silver", "Crimson", "Gentle",  "Stormy", "Lost",     "Sunny"};
constexpr std::array kNouns{"Harbour", "Forest",  "Kitchen",  "Train",  "Garden",   "Market",  "River",
                            "Mountain", "Lighthouse", "Bicycle", "Orchestra", "Robot", "Desert", "Island",
                            "Library", "Carnival", "Glacier", "Workshop", "Bakery",  "Canyon"};
constexpr std::array kTails{"at Dawn",     "in the Rain",  "After Dark", "Revisited",       "from Above",
                            "in Slow Motion", "Take Two",  "Live",       "for Beginners",   "in Four Minutes"};
constexpr std::array kShortTitles{"Rain", "Hello", "Jump!", "Fog", "Oops", "Zoom", "Tide", "Echo", "Wow", "Dusk"};
// Each appears once, at 40, 63, 86, ... so searches for accented and non-Latin text find something.
constexpr std::array kUnicodeTitles{"Crème Brûlée in Five Minutes", "Ωραία Θάλασσα",
                                    "Ночной Город",                 "Über den Wolken",
                                    "Café Olé – Straßenmusik",      "東京の夜 (Tokyo at Night)",
                                    "Smörgåsbord Speedrun",         "Ça Va? Très Bien!",
                                    "Żółć i Łódź",                  "Día de Playa en Málaga"};
// The tenth and last title lands at 40 + 9 * 23 = 247, inside the 300 videos. A longer list or a
// wider step must still fit below kVideoCount.
constexpr std::size_t kFirstUnicodeTitle = 40, kUnicodeTitleStep = 23;

constexpr const char* kLongestTitle =
    "The Longest Caption in the Catalogue: a Slow Walk Through the Old Harbour at Dawn, Past the Fish "
    "Market, the Lighthouse and the Rusty Cranes, With Gulls, Fog Horns and a Surprise at the Very End";

// Turns hue, saturation and value, each from 0 to 1, into 0xRRGGBB. The hue is split into six
// sectors: c goes to the strongest channel, x to the middle one, and m is added to all three. With
// saturation 0.55 and value 0.9, c is 0.495 and m is 0.405, so the weakest channel is 0.405 * 255,
// rounded to 103.
std::uint32_t colourFromHue(double hue, double saturation, double value) {
    double c = value * saturation, h = hue * 6.0, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = value - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    auto channel = [m](double v) { return static_cast<std::uint32_t>(std::lround((v + m) * 255)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Only the hue varies, in whole degrees, so the colours share one strength and brightness. Takes
// one draw.
std::uint32_t randomColour(Random& random) {
    return colourFromHue(static_cast<double>(random.below(360)) / 360.0, 0.55, 0.9);
}

// The list must not be empty, as the index is drawn below its size.
template <typename List>
const char* pick(Random& random, const List& list) {
    return list[random.below(list.size())];
}

std::string phrase(Random& random) {
    return std::string(pick(random, kAdjectives)) + " " + pick(random, kNouns) + " " + pick(random, kTails);
}

// The fixed titles return before a draw is made, so those positions use up no random numbers here.
// For the rest, a draw from 0 to 9 picks the kind: 0 and 1 a short title, 2 to 7 one phrase, 8 and
// 9 several phrases joined by commas.
std::string makeTitle(Random& random, std::size_t position) {
    if (position == 0) return "Welcome to Tovix";
    if (position == 1) return kLongestTitle;
    // The first test keeps the unsigned subtraction from wrapping below 40, and the last keeps the
    // index inside the list: position 270 fits the step but would be entry 10 of 10.
    if (position >= kFirstUnicodeTitle && (position - kFirstUnicodeTitle) % kUnicodeTitleStep == 0 &&
        (position - kFirstUnicodeTitle) / kUnicodeTitleStep < kUnicodeTitles.size())
        return kUnicodeTitles[(position - kFirstUnicodeTitle) / kUnicodeTitleStep];
    std::uint64_t kind = random.below(10);
    if (kind < 2) return pick(random, kShortTitles);
    if (kind < 8) return phrase(random);
    // Long enough to wrap over several lines of a 140-point caption at 10 points.
    std::string title = phrase(random);
    for (std::uint64_t n = random.between(2, 3); n > 0; --n) title += ", " + phrase(random);
    return title;
}

std::string makeDuration(Random& random) {
    // About one video in ten runs for an hour or more, so both forms of the text occur.
    std::uint64_t seconds = random.below(10) == 0 ? random.between(3600, 7200) : random.between(15, 1800);
    char text[16];
    // 3725 seconds become "1:02:05" and 75 become "1:15"; the leading part is not padded.
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%u:%02u:%02u", unsigned(seconds / 3600), unsigned(seconds / 60 % 60),
                      unsigned(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%u:%02u", unsigned(seconds / 60), unsigned(seconds % 60));
    return text;
}

std::string thumbnailPath(std::string_view name) { return "/thumbs/" + std::string(name) + ".jpg"; }

}  // namespace

Catalogue::Catalogue(std::uint64_t seed) {
    Random random(seed);
    makeCategories(random);
    makeVideos(random);
}

void Catalogue::makeCategories(Random& random) {
    for (const CategorySeed& seed : kCategories) {
        // One colour is drawn for each category, before any video is made, so a new table row also
        // shifts the draws of the videos.
        Category category{seed.id, seed.title, {}, randomColour(random)};
        category.item = {{"title", seed.title},
                         {"img", thumbnailPath(std::string("cat-") + seed.id)},
                         {"cat", seed.cat},
                         {"VID", seed.id}};
        categories_.push_back(std::move(category));
    }
    Category unopenable{kUnopenableId, "Coming Soon", {}, 0x808080};
    // Leaves out "cat" and takes no draw. No video gets this id as its category, so selecting it
    // as a genre gives an empty feed.
    unopenable.item = {{"title", "Coming Soon"}, {"img", thumbnailPath("cat-missing")}, {"VID", kUnopenableId}};
    categories_.push_back(std::move(unopenable));
}

void Catalogue::makeVideos(Random& random) {
    unsigned totalWeight = 0;
    // The sum is 21, so "Animals" with weight 6 gets about 86 of the 300 videos and a category of
    // weight 1 about 14.
    for (const CategorySeed& seed : kCategories) totalWeight += seed.weight;

    for (std::size_t position = 0; position < kVideoCount; ++position) {
        Video video;
        video.key = std::to_string(1001 + position);
        // The named keys replace the counted ones, so 1003, 1006 and 1010 are no video's key.
        if (position == 2) video.key = "0042";
        if (position == 5) video.key = "0007";
        if (position == 9) video.key = "tvx-intro";
        video.title = makeTitle(random, position);
        std::uint64_t draw = random.below(totalWeight);
        // Takes the weights off the draw until it falls inside one. A draw of 7 passes "Animals"
        // (7 - 6 = 1) and stops at "cooking", as 1 is less than 3. The draw is below the sum of
        // the weights, so a category is always found.
        for (const CategorySeed& seed : kCategories) {
            if (draw < seed.weight) {
                video.categoryId = seed.id;
                break;
            }
            draw -= seed.weight;
        }
        video.thumbnailHeight = static_cast<int>(random.between(90, 240));
        video.colour = randomColour(random);
        std::string views = std::to_string(random.between(3, 2'400'000));
        video.item = {{"VID", video.key},           {"img", thumbnailPath(video.key)}, {"title", video.title},
                      {"viewnumber", views},        {"duration", makeDuration(random)},
                      {"genre", video.categoryId}};
        // Spoils the item only after all the draws, so these cases do not disturb the videos that
        // follow. The key stays as it was, so lookups by key still find the video at position 27,
        // whose "VID" is an object.
        switch (position) {
        case 12: video.item.erase("title"), video.title.clear(); break;
        case 16: video.item["title"] = 2048, video.title = "2048"; break;
        case 20: video.item["img"] = nullptr; break;
        case 27: video.item["VID"] = json{{"id", 1028}}; break;
        case 33: video.item["viewnumber"] = std::stoll(views); break;
        default: break;
        }
        videos_.push_back(std::move(video));
    }
}

// Keys are compared as text, so "42" does not find "0042". Gives null when there is no such video.
const Video* Catalogue::video(std::string_view key) const {
    for (const Video& video : videos_)
        if (video.key == key) return &video;
    return nullptr;
}

const Category* Catalogue::category(std::string_view id) const {
    for (const Category& category : categories_)
        if (category.id == id) return &category;
    return nullptr;
}

// Both filters apply when both are given. Keeping the order of videos_ makes the pages of a feed
// follow on from each other.
std::vector<const Video*> Catalogue::select(const std::optional<std::string>& genre,
                                            const std::optional<std::string>& search) const {
    std::string needle = search ? Text::foldCase(*search) : std::string();
    std::vector<const Video*> selected;
    for (const Video& video : videos_) {
        if (genre && video.categoryId != *genre) continue;
        if (search) {
            // The title as sent is searched, not video.title, so searching for "2048" does not
            // find the video whose title is a number. Asking contains first matters because [] on
            // a const object must not be given a missing key.
            const json& title = video.item.contains("title") ? video.item["title"] : json();
            // An empty search text is found in every text title, so it leaves out only positions
            // 12 and 16, which have none.
            if (!title.is_string() || Text::foldCase(title.get<std::string>()).find(needle) == std::string::npos)
                continue;
        }
        selected.push_back(&video);
    }
    return selected;
}

}  // namespace catalogue_server
