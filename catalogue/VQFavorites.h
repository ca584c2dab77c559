#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Forward.h"
#include "platform/core/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What toggling needs of the view it was pressed on (the tile's favourite button): its selected state. A
// template rather than a base class, so that the platform's button serves as it is.
template <typename View>
concept FavoriteToggleView = requires(View& view, bool selected) { view.setSelected(selected); };

// The favourites store: the starred video items by the text of their identifier, kept whole, in the order
// they were starred. A single instance; everything but its creation runs on the main thread.
// It saves to the user defaults under "favorites" when told to and on a repeating timer.
class VQFavorites {
public:
    static constexpr const char* kDefaultsKey = "favorites";
    static constexpr core::TimeInterval kFirstSaveSeconds = 30;
    static constexpr core::TimeInterval kSaveIntervalSeconds = 60;

    static const std::shared_ptr<VQFavorites>& sharedInstance();
    ~VQFavorites();
    VQFavorites(const VQFavorites&) = delete;
    VQFavorites& operator=(const VQFavorites&) = delete;

    // The key of a video item, given its "VID": "%@" of it, the text the screens look the item up under; a
    // number gives its decimal text, as keys stored before have it. None for a "VID" that is missing, empty,
    // or neither a text nor a number: such an item cannot be starred.
    static std::optional<std::string> keyForIdentifier(const core::Value& vid);

    bool isInFavorites(std::string_view key) const;
    // Both set favoritesChanged, whether or not anything changed.
    void addToFavorites(std::string key, core::Dictionary item);
    void removeFromFavorites(std::string_view key);

    // Flips the membership of the item under its key and shows the new state on the view. No view, or an
    // item without a key: nothing done.
    template <FavoriteToggleView View>
    void toggleFavoritesFromView(View* view, const core::Dictionary& item) {
        if (!view) return;
        const std::optional<std::string> key = keyForIdentifier(item["VID"]);
        if (!key) return;
        const bool starred = toggleFavorites(*key, item);
        view->setSelected(starred);
    }

    // Every stored item, in the order of the dictionary (stable while the store is unchanged).
    core::Array favObjects() const;
    // What favObjects() holds, one item at a time and without copying the rest: a screen asking for every
    // tile and height would otherwise copy the whole store per question. The shared null past the end.
    std::size_t favCount() const { return favorites_.size(); }
    const core::Value& favObjectAt(std::size_t index) const {
        return index < favorites_.size() ? favorites_.entries()[index].second : core::Value::null();
    }

    void handleTimer(core::Timer& timer);
    // Replaces the stored "favorites" with the whole dictionary (an empty store too), then synchronises. A
    // value the user defaults cannot hold (a null, a text with a NUL character) is left out of its item, and
    // an item whose key holds a NUL character is left out; everything else is stored.
    void saveFavorites();

    const core::Dictionary& favorites() const { return favorites_; }
    void setFavorites(core::Dictionary favorites) { favorites_ = std::move(favorites); }

private:
    friend class core::SharedInstance<VQFavorites>;
    VQFavorites();  // init: loads, then starts the save timer

    // Returns whether the key is starred afterwards.
    bool toggleFavorites(const std::string& key, const core::Dictionary& item);

    core::Dictionary favorites_;
    std::shared_ptr<core::Timer> saveTimer_;
};
