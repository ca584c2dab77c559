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

// The tile's favourite button as the store sees it: the tile tags it with the intValue of the item's "VID",
// which the store does not go by.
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

TEST_F(VQFavoritesTest, EachVideoIsKeyedByTheTextTheScreensLookItUpUnder) {
    VQFavorites& store = *VQFavorites::sharedInstance();
    struct Case {
        Value vid;
        std::optional<std::string> key;  // none: the star does nothing
    };
    const Case cases[] = {
        {"77", "77"},
        {"123", "123"},
        {"0123", "0123"},  // not the same video as "123"
        {"0042", "0042"},
        {"tvx-intro", "tvx-intro"},
        {"tvx-outro", "tvx-outro"},  // two texts without a leading number share nothing
        {"-5", "-5"},
        {Value(), std::nullopt},
        {"", std::nullopt},
        {true, std::nullopt},
        {Value(core::Array{"7"}), std::nullopt},
    };
    std::vector<std::string> keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vid.description());
        Dictionary item = video("0", "Title");
        item.set("VID", c.vid);
        FakeButton star = FakeButton::forItem(item);
        favoritesChanged = 0;
        store.toggleFavoritesFromView(&star, item);
        EXPECT_EQ(star.selected, bool(c.key));
        EXPECT_EQ(favoritesChanged, bool(c.key));
        if (c.key) {
            keys.push_back(*c.key);
            EXPECT_TRUE(store.isInFavorites(*c.key));
            EXPECT_EQ(store.favorites()[*c.key], Value(item));
        }
        EXPECT_EQ(store.favorites().keys(), keys);
    }

    // A number goes by its decimal text, the key favourites stored before had: the number 77 is the video
    // starred above as "77", and its star takes it away.
    Dictionary number = video("0", "Title");
    number.set("VID", 77);
    FakeButton star = FakeButton::forItem(number);
    store.toggleFavoritesFromView(&star, number);
    EXPECT_FALSE(star.selected);
    EXPECT_FALSE(store.isInFavorites("77"));
    EXPECT_EQ(store.favorites().size(), keys.size() - 1);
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
    // One at a time, the same items in the same order.
    ASSERT_EQ(store.favCount(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(store.favObjectAt(i), before[i]) << i;
    EXPECT_TRUE(store.favObjectAt(before.size()).isNull());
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

TEST_F(VQFavoritesTest, AnUnstorableTextLeavesOutOnlyItselfAndLaterSavesGoThrough) {
    using namespace std::string_literals;
    VQFavorites& store = *VQFavorites::sharedInstance();
    Dictionary bad = video("31", "Zero\0byte title"s);
    bad.set("tags", core::Array{"hd", "nul\0"s, "new"});
    const Dictionary good = video("32", "Fine");
    FakeButton badStar = FakeButton::forItem(bad), goodStar = FakeButton::forItem(good);

    store.toggleFavoritesFromView(&badStar, bad);
    store.saveFavorites();
    store.toggleFavoritesFromView(&goodStar, good);
    advanceTo(loop().now() + VQFavorites::kFirstSaveSeconds);  // the timer's save, after the bad one was stored
    EXPECT_EQ(store.favorites()["31"], Value(bad));  // memory keeps the item as it came

    VQFavorites& restarted = restart();
    EXPECT_EQ(restarted.favorites().keys(), (std::vector<std::string>{"31", "32"}));
    EXPECT_EQ(restarted.favorites()["32"], Value(good));
    Dictionary badAsSaved = bad;
    badAsSaved.erase("title");
    badAsSaved.set("tags", core::Array{"hd", "new"});
    EXPECT_EQ(restarted.favorites()["31"], Value(badAsSaved));

    // Unstarring after it reaches storage too; an identifier that cannot be a stored key keeps only that
    // video out of storage.
    FakeButton again = FakeButton::forItem(good);
    restarted.toggleFavoritesFromView(&again, good);
    const Dictionary badKey = video("33\0"s, "Key with a zero byte");
    FakeButton badKeyStar = FakeButton::forItem(badKey);
    restarted.toggleFavoritesFromView(&badKeyStar, badKey);
    EXPECT_TRUE(badKeyStar.selected);
    restarted.saveFavorites();
    EXPECT_EQ(restart().favorites().keys(), std::vector<std::string>{"31"});
}
