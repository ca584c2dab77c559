#include "catalogue/VQFavorites.h"

#include "shell/Flags.h"
#include "platform/core/Json.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using core::Dictionary;
using core::UserDefaults;
using core::Value;

namespace {

// The tile's favourite button as the store sees it: the tile tags it with the intValue of the item's "VID".
struct FakeButton {
    int tagValue = 0;
    bool selected = false;
    int tag() const { return tagValue; }
    void setSelected(bool s) { selected = s; }

    static FakeButton forItem(const Dictionary& item) { return {item["VID"].intValue()}; }
};

Dictionary video(const std::string& vid, const std::string& title) {
    return {{"VID", vid}, {"img", "http://127.0.0.1/thumbs/" + vid + ".jpg"}, {"title", title},
            {"viewnumber", "1,024"}, {"duration", "3:07"}, {"rating", 4.5}};
}

// How the screens look an item up: "%@" of its "VID".
std::string lookupKey(const Dictionary& item) { return item["VID"].description(); }

// A fresh home, store and flag for every case (FreshProcess), on the manual clock.
class VQFavoritesTest : public ::testing::Test {
protected:
    void SetUp() override { FreshProcess::useManualClock(); }

    static core::RunLoop& loop() { return core::RunLoop::main(); }
    // Exact: the difference of two nearby times is exact, so the loop reaches `t` itself.
    static void advanceTo(core::TimeInterval t) { loop().advance(t - loop().now()); }

    // A process restart as the store sees it: the defaults read again from the file, a new store.
    static VQFavorites& restart() {
        core::SharedInstance<VQFavorites>::resetForTesting();
        UserDefaults::reloadStandard();
        return *VQFavorites::sharedInstance();
    }

    static std::optional<Dictionary> stored() { return UserDefaults::standard().dictionaryForKey("favorites"); }

    std::optional<Value> storedInFile() const {
        std::ifstream in(UserDefaults::standard().path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto root = core::PropertyList::decode(bytes);
        if (!root) return std::nullopt;
        const Value& favorites = (*root)["favorites"];
        if (favorites.isNull()) return std::nullopt;
        return favorites;
    }
};

}  // namespace

TEST_F(VQFavoritesTest, FirstLaunchAndUnusableStoredValuesGiveAnEmptyStore) {
    VQFavorites& fresh = *VQFavorites::sharedInstance();
    EXPECT_TRUE(fresh.favObjects().empty());
    EXPECT_FALSE(fresh.isInFavorites("123"));
    EXPECT_FALSE(fresh.isInFavorites("0"));
    EXPECT_EQ(&fresh, VQFavorites::sharedInstance().get());

    for (const Value& unusable : {Value("123"), Value(core::Array{Value(video("1", "One"))}), Value(7)}) {
        ASSERT_TRUE(UserDefaults::standard().setObject("favorites", unusable));
        ASSERT_TRUE(UserDefaults::standard().synchronize());
        VQFavorites& store = restart();
        EXPECT_TRUE(store.favObjects().empty()) << unusable.description();
        // Loading never writes: the odd value stays until the next save.
        EXPECT_EQ(UserDefaults::standard().objectForKey("favorites"), unusable);
    }
}

TEST_F(VQFavoritesTest, StarringThenUnstarringLeavesTheStoreAsBefore) {
    VQFavorites& store = *VQFavorites::sharedInstance();
    const Dictionary item = video("123", "Kestrel at dawn");
    FakeButton button = FakeButton::forItem(item);

    store.toggleFavoritesFromView(&button, item);
    EXPECT_TRUE(button.selected);
    EXPECT_TRUE(store.isInFavorites(lookupKey(item)));
    ASSERT_EQ(store.favObjects().size(), 1u);
    EXPECT_EQ(store.favObjects()[0], Value(item));  // the whole item, unknown keys included
    EXPECT_EQ(favoritesChanged, 1);

    favoritesChanged = 0;
    store.toggleFavoritesFromView(&button, item);
    EXPECT_FALSE(button.selected);
    EXPECT_FALSE(store.isInFavorites(lookupKey(item)));
    EXPECT_TRUE(store.favObjects().empty());
    EXPECT_EQ(favoritesChanged, 1);

    // No view: nothing happens at all.
    favoritesChanged = 0;
    store.toggleFavoritesFromView(static_cast<FakeButton*>(nullptr), item);
    EXPECT_TRUE(store.favObjects().empty());
    EXPECT_EQ(favoritesChanged, 0);

    // Removing what is not there is no error but still counts as a change.
    store.removeFromFavorites("999");
    EXPECT_EQ(favoritesChanged, 1);
}

TEST_F(VQFavoritesTest, VideosWithTheSameIntegerValueShareOneKey) {
    VQFavorites& store = *VQFavorites::sharedInstance();
    const Dictionary plain = video("123", "Plain"), padded = video("0123", "Padded");
    FakeButton plainStar = FakeButton::forItem(plain), paddedStar = FakeButton::forItem(padded);

    store.toggleFavoritesFromView(&plainStar, plain);
    store.toggleFavoritesFromView(&paddedStar, padded);  // finds "123" present: removes the plain one
    EXPECT_FALSE(paddedStar.selected);
    EXPECT_TRUE(store.favObjects().empty());

    store.toggleFavoritesFromView(&paddedStar, padded);
    EXPECT_TRUE(paddedStar.selected);
    EXPECT_TRUE(store.isInFavorites("123"));
    EXPECT_FALSE(store.isInFavorites(lookupKey(padded)));  // its tile shows unstarred when filled again
    EXPECT_EQ(store.favorites()["123"], Value(padded));

    // A "VID" that does not begin with a number has the integer value 0.
    const Dictionary named = video("abc", "Named"), other = video("x9", "Other");
    FakeButton namedStar = FakeButton::forItem(named), otherStar = FakeButton::forItem(other);
    store.toggleFavoritesFromView(&namedStar, named);
    EXPECT_EQ(store.favorites()["0"], Value(named));
    store.toggleFavoritesFromView(&otherStar, other);
    EXPECT_FALSE(otherStar.selected);
    EXPECT_FALSE(store.isInFavorites("0"));

    // Negative identifiers keep their sign.
    FakeButton negative{-5};
    store.toggleFavoritesFromView(&negative, video("-5", "Negative"));
    EXPECT_TRUE(store.isInFavorites("-5"));
}

TEST_F(VQFavoritesTest, TheTimerSavesThirtySecondsAfterCreationThenEveryMinute) {
    const core::TimeInterval created = loop().now();
    VQFavorites& store = *VQFavorites::sharedInstance();
    store.addToFavorites("1", video("1", "One"));

    advanceTo(created + 29.9);
    EXPECT_FALSE(stored());
    advanceTo(created + 30);
    EXPECT_EQ(stored(), (Dictionary{{"1", video("1", "One")}}));
    EXPECT_EQ(storedInFile(), Value(Dictionary{{"1", video("1", "One")}}));  // synchronised, not only set

    store.addToFavorites("2", video("2", "Two"));
    advanceTo(created + 89.9);
    EXPECT_EQ(stored()->size(), 1u);
    advanceTo(created + 90);
    EXPECT_EQ(stored()->size(), 2u);

    store.removeFromFavorites("1");
    store.removeFromFavorites("2");
    advanceTo(created + 150);
    EXPECT_EQ(storedInFile(), Value(Dictionary{}));  // nothing starred still writes an empty dictionary
}

TEST_F(VQFavoritesTest, AnEmptyStoreSavesAnEmptyDictionary) {
    VQFavorites::sharedInstance()->saveFavorites();
    EXPECT_EQ(storedInFile(), Value(Dictionary{}));
}

TEST_F(VQFavoritesTest, SavedItemsComeBackAfterARestartInTheirOrder) {
    VQFavorites& store = *VQFavorites::sharedInstance();
    store.addToFavorites("30", video("30", "Thirty"));
    store.addToFavorites("4", video("4", "Four"));
    store.addToFavorites("200", video("200", "Two hundred"));
    store.addToFavorites("4", video("4", "Four again"));  // replaced in place
    const core::Array before = store.favObjects();
    EXPECT_EQ(before, store.favObjects());  // stable between calls
    store.saveFavorites();

    VQFavorites& restarted = restart();
    EXPECT_EQ(restarted.favObjects(), before);
    EXPECT_EQ(restarted.favorites().keys(), (std::vector<std::string>{"30", "4", "200"}));
    EXPECT_EQ(restarted.favorites()["4"]["title"], Value("Four again"));
}

TEST_F(VQFavoritesTest, AnItemWithAJsonNullIsSavedWithTheRestOfTheItem) {
    auto decoded = core::Json::decode(
        R"({"VID":"77","title":"Null duration","img":"http://127.0.0.1/77.jpg","duration":null,)"
        R"("tags":["hd",null,"new"],"extra":{"by":null,"site":"kestrune"}})");
    ASSERT_TRUE(decoded && decoded->isDictionary());
    const Dictionary withNull = decoded->dictionary();

    VQFavorites& store = *VQFavorites::sharedInstance();
    store.addToFavorites("77", withNull);
    store.addToFavorites("8", video("8", "Eight"));
    store.saveFavorites();
    EXPECT_EQ(store.favorites()["77"], Value(withNull));  // memory keeps the item as it came

    VQFavorites& restarted = restart();
    ASSERT_EQ(restarted.favObjects().size(), 2u);
    EXPECT_EQ(restarted.favorites()["8"], Value(video("8", "Eight")));
    const Value& saved = restarted.favorites()["77"];
    EXPECT_EQ(saved, Value(withNull).withoutNulls());
    EXPECT_EQ(saved["title"], Value("Null duration"));
    EXPECT_EQ(saved["tags"], Value(core::Array{"hd", "new"}));
    EXPECT_EQ(saved["extra"], Value(Dictionary{{"site", "kestrune"}}));
    EXPECT_FALSE(saved.dictionary().contains("duration"));
}
