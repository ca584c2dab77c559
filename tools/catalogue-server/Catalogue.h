#pragma once

#include "tools/catalogue-server/Category.h"
#include "tools/catalogue-server/Video.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue_server {

class Random;

// The demo catalogue, generated from a seed: the same seed always gives the same videos.
//
// Videos whose items are odd on purpose, so the program's tolerance can be tested; all of them
// lie on the first page of the main feed (position counted from 0):
//   2   "VID" "0042"  (leading zeros)          5   "VID" "0007"  (leading zeros)
//   9   "VID" "tvx-intro"  (not a number)      12  "VID" "1013", no "title"
//   16  "VID" "1017", "title" the number 2048  20  "VID" "1021", "img" null
//   27  "VID" an object {"id": 1028}; its page, thumbnail and media go by "1028"
//   33  "VID" "1034", "viewnumber" a number, not a text
// Every other video has the "VID" 1001 + its position, as text.
// Category "99" ("Coming Soon") has no "cat" and an "img" that answers 404; the twelve others
// can be opened.
class Catalogue {
public:
    static constexpr std::uint64_t kDefaultSeed = 20120704;
    static constexpr std::size_t kVideoCount = 300;

    explicit Catalogue(std::uint64_t seed = kDefaultSeed);

    const std::vector<Video>& videos() const { return videos_; }
    const std::vector<Category>& categories() const { return categories_; }
    const Video* video(std::string_view key) const;
    const Category* category(std::string_view id) const;

    // The videos of a feed in feed order: those of one category when `genre` is given, those whose
    // text title holds `search` (case folded) when that is given, all of them otherwise.
    std::vector<const Video*> select(const std::optional<std::string>& genre,
                                     const std::optional<std::string>& search) const;

private:
    void makeCategories(Random& random);
    void makeVideos(Random& random);

    std::vector<Category> categories_;
    std::vector<Video> videos_;
};

}  // namespace catalogue_server
